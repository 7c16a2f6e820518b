#pragma once
// The country, state and province lists behind the country and state
// drop-down lists, and the look-ups between what the lists show (full names)
// and what the user record stores (a three-letter country code and, for the
// United States and Canada, a two-letter abbreviation).
//
// Entries are numbered from 1 in list order, which is also the order shown
// (the lists are never sorted). Every column ends with an empty text, as the
// combo-box filler expects. Name and abbreviation columns are indexed by
// number - 1; the country code column is indexed by the number itself and its
// entry 0 is the empty text, so that number 0 means "no country".
#include <array>

inline constexpr int kCountryCount = 237;
inline constexpr int kStateCount = 69;
inline constexpr int kProvinceCount = 13;

inline constexpr int kCountryCanada = 38;         // "CAN"
inline constexpr int kCountryUnitedStates = 223;  // "USA", also the default country

// Display names (upper-case English), kCountryNames[number - 1].
extern const std::array<const char*, kCountryCount + 1> kCountryNames;
// Three-letter codes, kCountryCodes[number]; kCountryCodes[0] is "".
extern const std::array<const char*, kCountryCount + 2> kCountryCodes;

// UNITED STATES: states, District of Columbia, Puerto Rico, military postal
// regions and territories. The military abbreviations AE, AA and AP repeat.
extern const std::array<const char*, kStateCount + 1> kStateNames;
extern const std::array<const char*, kStateCount + 1> kStateAbbreviations;

// CANADA.
extern const std::array<const char*, kProvinceCount + 1> kProvinceNames;
extern const std::array<const char*, kProvinceCount + 1> kProvinceAbbreviations;

// The state list of a country that has one.
struct StateTable {
  const char* const* names;          // ended by ""
  const char* const* abbreviations;  // ended by ""
  int count;
};

// The state table of UNITED STATES (223) or the province table of CANADA
// (38); nullptr for every other number.
const StateTable* StateTableForCountry(int countryNumber);

// The number (1 to 237) of the first country whose code equals `code` byte
// for byte (letter case matters). An empty code, a null pointer or one that
// equals no code gives 223, UNITED STATES.
int CountryIndexFromCode(const char* code);

// For UNITED STATES and CANADA: 0 when `state` is empty, else the number of
// the first entry of that country's table whose abbreviation equals `state`
// exactly; when there is none, `state` is emptied and the answer is the
// table's entry count plus one (70 or 14), which selects nothing in the list.
// For every other country: 0, and `state` is left alone.
int StateIndexFromAbbreviation(char* state, int countryNumber);

// The code of country `number`, or "" when the number is out of range
// (0 included, so "no selection" reads back as an empty code).
const char* CountryCodeFromIndex(int number);

// The abbreviation of state `stateNumber` in the table of `countryNumber`,
// or "" when the country has no state table or the number selects nothing.
const char* StateAbbreviationFromIndex(int countryNumber, int stateNumber);
