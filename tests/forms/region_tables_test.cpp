/*
 * Checks the fixed country, United States state and Canadian province tables and the lookups built
 * on them. Each list ends with an empty text. Country numbers start at 1: kCountryCodes keeps an
 * empty text at index 0, so a number indexes codes directly and names at number minus one. The
 * lookup tests pin the fallbacks: an unknown code maps to the United States number, an unknown
 * abbreviation empties the caller's buffer for a country with a table, and reading back an
 * out-of-range selection yields an empty text.
 */
#include "forms/region_tables.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

namespace {

// Number of texts before the empty text that ends a list.
int ListLength(const char* const* list) {
  int count = 0;
  while (list[count][0] != '\0') ++count;
  return count;
}

bool IsUpperLetters(const char* text, size_t length) {
  // True only when the text is exactly length bytes long and each byte is an uppercase letter.
  if (std::strlen(text) != length) return false;
  for (size_t i = 0; i < length; ++i) {
    // The cast keeps bytes above 127 from reaching isupper as negative values.
    if (!std::isupper(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

TEST(RegionTables, ListsHaveTheirCountsAndEndWithAnEmptyText) {
  EXPECT_EQ(ListLength(kCountryNames.data()), 237);
  EXPECT_STREQ(kCountryCodes[0], "");
  // Counting from index 1 skips the leading empty code, so both lists hold 237 countries and share
  // the empty terminator at back().
  EXPECT_EQ(ListLength(kCountryCodes.data() + 1), 237);
  EXPECT_EQ(ListLength(kStateNames.data()), 69);
  EXPECT_EQ(ListLength(kStateAbbreviations.data()), 69);
  EXPECT_EQ(ListLength(kProvinceNames.data()), 13);
  EXPECT_EQ(ListLength(kProvinceAbbreviations.data()), 13);
  EXPECT_STREQ(kCountryNames.back(), "");
  EXPECT_STREQ(kCountryCodes.back(), "");
}

TEST(RegionTables, NamedCountriesAndIrregularEntriesStandAsListed) {
  // Names are read at number minus one and codes at the number itself, for these constants and for
  // every entry below.
  EXPECT_STREQ(kCountryNames[kCountryCanada - 1], "CANADA");
  EXPECT_STREQ(kCountryCodes[kCountryCanada], "CAN");
  EXPECT_STREQ(kCountryNames[kCountryUnitedStates - 1], "UNITED STATES");
  EXPECT_STREQ(kCountryCodes[kCountryUnitedStates], "USA");

  struct Entry {
    int number;
    const char* name;
    const char* code;
  };
  // Spot checks across the list, including spellings with no space after a comma or between words,
  // which must stay byte for byte; number is a country number, not an array index.
  const Entry entries[] = {
      {1, "AFGHANISTAN", "AFG"},
      {61, "EAST TIMOR", "TMP"},
      {69, "FALKLAND ISLANDS(MALVINAS)", "FLK"},
      {74, "FRANCE, METROPOLITAN", "FXX"},
      {81, "GERMANY", "DEU"},
      {133, "MARSHALLISLANDS", "MHL"},
      {175, "ROMANIA", "ROM"},
      {206, "TAIWAN,PROVINCE OF CHINA", "TWN"},
      {234, "YUGOSLAVIA", "YUG"},
      {235, "ZAIRE", "ZAR"},
      {237, "ZIMBABWE", "ZWE"},
  };
  for (const Entry& entry : entries) {
    EXPECT_STREQ(kCountryNames[entry.number - 1], entry.name) << entry.number;
    EXPECT_STREQ(kCountryCodes[entry.number], entry.code) << entry.number;
  }
}

TEST(RegionTables, CountryCodesAreUniqueThreeLetterCodes) {
  std::set<std::string> codes;
  std::set<std::string> names;
  // insert().second is false on a repeat, so any duplicate code or name among countries 1 to
  // kCountryCount fails here.
  for (int number = 1; number <= kCountryCount; ++number) {
    EXPECT_TRUE(IsUpperLetters(kCountryCodes[number], 3)) << number;
    EXPECT_TRUE(codes.insert(kCountryCodes[number]).second) << kCountryCodes[number];
    EXPECT_TRUE(names.insert(kCountryNames[number - 1]).second) << kCountryNames[number - 1];
  }
}

TEST(RegionTables, StateTablesUseTwoLetterAbbreviations) {
  for (int country : {kCountryUnitedStates, kCountryCanada}) {
    // count, names and abbreviations are parallel arrays, and index i of each describes one entry.
    const StateTable* table = StateTableForCountry(country);
    ASSERT_NE(table, nullptr);
    for (int i = 0; i < table->count; ++i) {
      EXPECT_TRUE(IsUpperLetters(table->abbreviations[i], 2)) << table->names[i];
      EXPECT_NE(table->names[i][0], '\0');
    }
  }
  EXPECT_EQ(StateTableForCountry(kCountryUnitedStates)->count, 69);
  EXPECT_EQ(StateTableForCountry(kCountryCanada)->count, 13);
  // Germany (81) and 0 have no table, so callers of StateTableForCountry must handle nullptr.
  EXPECT_EQ(StateTableForCountry(81), nullptr);
  EXPECT_EQ(StateTableForCountry(0), nullptr);
}

TEST(RegionTables, OnlyTheMilitaryAbbreviationsRepeat) {
  std::multiset<std::string> abbreviations(kStateAbbreviations.begin(),
                                           kStateAbbreviations.end() - 1);
  EXPECT_EQ(abbreviations.count("AE"), 5u);
  EXPECT_EQ(abbreviations.count("AA"), 2u);
  EXPECT_EQ(abbreviations.count("AP"), 2u);
  std::set<std::string> distinct(abbreviations.begin(), abbreviations.end());
  // Size minus distinct size counts extra copies: AE five times gives four, AA and AP twice give
  // one each, so 6 means no other abbreviation repeats.
  EXPECT_EQ(abbreviations.size() - distinct.size(), 6u);  // 4 + 1 + 1 repeats

  std::set<std::string> provinces(kProvinceAbbreviations.begin(), kProvinceAbbreviations.end() - 1);
  EXPECT_EQ(provinces.size(), 13u);
  // The lookup tests below depend on PQ being listed once and QC not at all.
  for (const char* listed : {"LB", "NF", "PQ"}) EXPECT_EQ(provinces.count(listed), 1u) << listed;
}

TEST(RegionTables, StateListOrder) {
  EXPECT_STREQ(kStateNames[7], "Delaware");
  // District of Columbia sits in alphabetical order among the states, and the non-state entries
  // follow Wyoming from index 51 through 68.
  EXPECT_STREQ(kStateNames[8], "District of Columbia");
  EXPECT_STREQ(kStateNames[50], "Wyoming");
  EXPECT_STREQ(kStateNames[51], "Puerto Rico");
  EXPECT_STREQ(kStateNames[68], "Virgin Islands");
  EXPECT_STREQ(kProvinceNames[10], "Quebec");
}

TEST(CountryIndexFromCode, TakesTheFirstExactMatchAndDefaultsToUnitedStates) {
  struct Case {
    const char* code;
    int number;
  };
  const Case cases[] = {
      {"AFG", 1},    {"CAN", 38},   {"USA", 223}, {"DEU", 81}, {"ZWE", 237},
      {"FXX", 74},   {"usa", 223},  {"deu", 223}, {"", 223},   {"DE", 223},
      {"DEUX", 223}, {" DEU", 223}, {"XYZ", 223},
  };
  // Matching is exact, case-sensitive and over the whole text. Lowercase text, a prefix, a longer
  // text, a leading space, an empty text and nullptr all fall back to 223, the United States
  // number.
  for (const Case& c : cases) EXPECT_EQ(CountryIndexFromCode(c.code), c.number) << c.code;
  EXPECT_EQ(CountryIndexFromCode(nullptr), 223);

  for (int number = 1; number <= kCountryCount; ++number) {
    // Each stored code maps back to its own number; this holds only because no two codes are
    // equal.
    EXPECT_EQ(CountryIndexFromCode(kCountryCodes[number]), number);
  }
}

TEST(StateIndexFromAbbreviation, FindsTheFirstEntryOrEmptiesTheField) {
  struct Case {
    int country;
    const char* state;
    int number;
    const char* stateAfter;
  };
  // Each row holds the country, the text in the buffer, the expected 1-based index and the buffer
  // afterwards. With a table, a hit returns the first matching entry (AE gives 53), an empty text
  // gives 0, and a miss gives count plus one (70 or 14) and empties the buffer. Countries without
  // a table return 0 and leave the text as it was.
  const Case cases[] = {
      {223, "VA", 47, "VA"}, {223, "VI", 69, "VI"},
      {223, "AL", 1, "AL"},  {223, "AE", 53, "AE"},
      {223, "AA", 54, "AA"}, {223, "AP", 55, "AP"},
      {223, "", 0, ""},      {223, "va", 70, ""},
      {223, "PQ", 70, ""},   {223, "VAX", 70, ""},
      {38, "PQ", 11, "PQ"},  {38, "YT", 13, "YT"},
      {38, "QC", 14, ""},    {38, "VA", 14, ""},
      {38, "", 0, ""},       {81, "Bayern", 0, "Bayern"},
      {0, "VA", 0, "VA"},    {237, "", 0, ""},
  };
  for (const Case& c : cases) {
    char state[64];
    // The function may write into its argument, so each case works on a writable copy rather than
    // the literal.
    std::strcpy(state, c.state);
    EXPECT_EQ(StateIndexFromAbbreviation(state, c.country), c.number)
        << c.country << " " << c.state;
    EXPECT_STREQ(state, c.stateAfter) << c.country << " " << c.state;
  }
}

TEST(StateIndexFromAbbreviation, EveryListedAbbreviationRoundTripsToItsFirstEntry) {
  for (int country : {kCountryUnitedStates, kCountryCanada}) {
    const StateTable* table = StateTableForCountry(country);
    for (int number = 1; number <= table->count; ++number) {
      char state[64];
      std::strcpy(state, StateAbbreviationFromIndex(country, number));
      int found = StateIndexFromAbbreviation(state, country);
      // Abbreviations repeat, so the lookup can return an earlier entry than number, but always
      // one with the same abbreviation, and the buffer keeps the text.
      EXPECT_LE(found, number);
      EXPECT_STREQ(table->abbreviations[found - 1], table->abbreviations[number - 1]);
      EXPECT_STREQ(state, table->abbreviations[number - 1]);
    }
  }
}

TEST(RegionLookups, ReadingBackASelectionIsBounded) {
  // Both read-backs return an empty text outside 1 to count and for a country without a table,
  // rather than indexing past a table.
  EXPECT_STREQ(CountryCodeFromIndex(0), "");
  EXPECT_STREQ(CountryCodeFromIndex(-1), "");
  EXPECT_STREQ(CountryCodeFromIndex(238), "");
  EXPECT_STREQ(CountryCodeFromIndex(38), "CAN");
  // Index 57 reads back AE even though looking AE up returns 53, the first of its five entries.
  EXPECT_STREQ(StateAbbreviationFromIndex(223, 57), "AE");  // AE Military Europe
  EXPECT_STREQ(StateAbbreviationFromIndex(223, 0), "");
  EXPECT_STREQ(StateAbbreviationFromIndex(223, 70), "");
  EXPECT_STREQ(StateAbbreviationFromIndex(38, 11), "PQ");
  EXPECT_STREQ(StateAbbreviationFromIndex(38, 14), "");
  EXPECT_STREQ(StateAbbreviationFromIndex(81, 1), "");
}

}  // namespace
