/*
 * Holds the country, US state and Canadian province lists as rows of name and code, and turns them
 * into columns of text for the dialog lists and lookups, each column ended by an empty text.
 * Country numbers run from 1 in row order; the static asserts fix the Canada and United States
 * numbers to the rows whose codes are "CAN" and "USA", and StateTableForCountry gives a state or
 * province table only for those two numbers. The lookup functions convert between these 1-based
 * numbers and the codes or abbreviations stored in the user record, with defaults for empty or
 * unknown input.
 */
#include "forms/region_tables.h"

#include <cstring>

namespace {

// One list entry: the text shown and the code stored. Both point at string literals, so the
// columns built from them own no memory.
struct Row {
  const char* name;
  const char* code;
};

// Rows in list order; the row comment is the entry's number.
constexpr Row kCountryRows[] = {
    {"AFGHANISTAN", "AFG"},                                   // 1
    {"ALBANIA", "ALB"},                                       // 2
    {"ALGERIA", "DZA"},                                       // 3
    {"AMERICAN SAMOA", "ASM"},                                // 4
    {"ANDORRA", "AND"},                                       // 5
    {"ANGOLA", "AGO"},                                        // 6
    {"ANGUILLA", "AIA"},                                      // 7
    {"ANTARCTICA", "ATA"},                                    // 8
    {"ANTIGUA AND BARBUDA", "ATG"},                           // 9
    {"ARGENTINA", "ARG"},                                     // 10
    {"ARMENIA", "ARM"},                                       // 11
    {"ARUBA", "ABW"},                                         // 12
    {"AUSTRALIA", "AUS"},                                     // 13
    {"AUSTRIA", "AUT"},                                       // 14
    {"AZERBAIJAN", "AZE"},                                    // 15
    {"BAHAMAS", "BHS"},                                       // 16
    {"BAHRAIN", "BHR"},                                       // 17
    {"BANGLADESH", "BGD"},                                    // 18
    {"BARBADOS", "BRB"},                                      // 19
    {"BELARUS", "BLR"},                                       // 20
    {"BELGIUM", "BEL"},                                       // 21
    {"BELIZE", "BLZ"},                                        // 22
    {"BENIN", "BEN"},                                         // 23
    {"BERMUDA", "BMU"},                                       // 24
    {"BHUTAN", "BTN"},                                        // 25
    {"BOLIVIA", "BOL"},                                       // 26
    {"BOSNIA AND HERZEGOWINA", "BIH"},                        // 27
    {"BOTSWANA", "BWA"},                                      // 28
    {"BOUVET ISLAND", "BVT"},                                 // 29
    {"BRAZIL", "BRA"},                                        // 30
    {"BRITISH INDIAN OCEAN TERRITORY", "IOT"},                // 31
    {"BRUNEI DARUSSALAM", "BRN"},                             // 32
    {"BULGARIA", "BGR"},                                      // 33
    {"BURKINA FASO", "BFA"},                                  // 34
    {"BURUNDI", "BDI"},                                       // 35
    {"CAMBODIA", "KHM"},                                      // 36
    {"CAMEROON", "CMR"},                                      // 37
    {"CANADA", "CAN"},                                        // 38
    {"CAPE VERDE", "CPV"},                                    // 39
    {"CAYMAN ISLANDS", "CYM"},                                // 40
    {"CENTRAL AFRICAN REPUBLIC", "CAF"},                      // 41
    {"CHAD", "TCD"},                                          // 42
    {"CHILE", "CHL"},                                         // 43
    {"CHINA", "CHN"},                                         // 44
    {"CHRISTMAS ISLAND", "CXR"},                              // 45
    {"COCOS (KEELING) ISLANDS", "CCK"},                       // 46
    {"COLOMBIA", "COL"},                                      // 47
    {"COMOROS", "COM"},                                       // 48
    {"CONGO", "COG"},                                         // 49
    {"COOK ISLANDS", "COK"},                                  // 50
    {"COSTA RICA", "CRI"},                                    // 51
    {"COTE D'IVOIRE", "CIV"},                                 // 52
    {"CROATIA", "HRV"},                                       // 53
    {"CUBA", "CUB"},                                          // 54
    {"CYPRUS", "CYP"},                                        // 55
    {"CZECH REPUBLIC", "CZE"},                                // 56
    {"DENMARK", "DNK"},                                       // 57
    {"DJIBOUTI", "DJI"},                                      // 58
    {"DOMINICA", "DMA"},                                      // 59
    {"DOMINICAN REPUBLIC", "DOM"},                            // 60
    {"EAST TIMOR", "TMP"},                                    // 61
    {"ECUADOR", "ECU"},                                       // 62
    {"EGYPT", "EGY"},                                         // 63
    {"EL SALVADOR", "SLV"},                                   // 64
    {"EQUATORIAL GUINEA", "GNQ"},                             // 65
    {"ERITREA", "ERI"},                                       // 66
    {"ESTONIA", "EST"},                                       // 67
    {"ETHIOPIA", "ETH"},                                      // 68
    {"FALKLAND ISLANDS(MALVINAS)", "FLK"},                    // 69
    {"FAROE ISLANDS", "FRO"},                                 // 70
    {"FIJI", "FJI"},                                          // 71
    {"FINLAND", "FIN"},                                       // 72
    {"FRANCE", "FRA"},                                        // 73
    {"FRANCE, METROPOLITAN", "FXX"},                          // 74
    {"FRENCH GUIANA", "GUF"},                                 // 75
    {"FRENCH POLYNESIA", "PYF"},                              // 76
    {"FRENCH SOUTHERN TERRITORIES", "ATF"},                   // 77
    {"GABON", "GAB"},                                         // 78
    {"GAMBIA", "GMB"},                                        // 79
    {"GEORGIA", "GEO"},                                       // 80
    {"GERMANY", "DEU"},                                       // 81
    {"GHANA", "GHA"},                                         // 82
    {"GIBRALTAR", "GIB"},                                     // 83
    {"GREECE", "GRC"},                                        // 84
    {"GREENLAND", "GRL"},                                     // 85
    {"GRENADA", "GRD"},                                       // 86
    {"GUADELOUPE", "GLP"},                                    // 87
    {"GUAM", "GUM"},                                          // 88
    {"GUATEMALA", "GTM"},                                     // 89
    {"GUINEA", "GIN"},                                        // 90
    {"GUINEA-BISSAU", "GNB"},                                 // 91
    {"GUYANA", "GUY"},                                        // 92
    {"HAITI", "HTI"},                                         // 93
    {"HEARD AND MCDONALD ISLANDS", "HMD"},                    // 94
    {"HONDURAS", "HND"},                                      // 95
    {"HONG KONG", "HKG"},                                     // 96
    {"HUNGARY", "HUN"},                                       // 97
    {"ICELAND", "ISL"},                                       // 98
    {"INDIA", "IND"},                                         // 99
    {"INDONESIA", "IDN"},                                     // 100
    {"IRAN", "IRN"},                                          // 101
    {"IRAQ", "IRQ"},                                          // 102
    {"IRELAND", "IRL"},                                       // 103
    {"ISRAEL", "ISR"},                                        // 104
    {"ITALY", "ITA"},                                         // 105
    {"JAMAICA", "JAM"},                                       // 106
    {"JAPAN", "JPN"},                                         // 107
    {"JORDAN", "JOR"},                                        // 108
    {"KAZAKHSTAN", "KAZ"},                                    // 109
    {"KENYA", "KEN"},                                         // 110
    {"KIRIBATI", "KIR"},                                      // 111
    {"KOREA, DEMOCRATIC PEOPLE'S REPUBLIC OF", "PRK"},        // 112
    {"KOREA, REPUBLIC OF", "KOR"},                            // 113
    {"KUWAIT", "KWT"},                                        // 114
    {"KYRGYZSTAN", "KGZ"},                                    // 115
    {"LAO PEOPLE'S DEMOCRATIC REPUBLIC", "LAO"},              // 116
    {"LATVIA", "LVA"},                                        // 117
    {"LEBANON", "LBN"},                                       // 118
    {"LESOTHO", "LSO"},                                       // 119
    {"LIBERIA", "LBR"},                                       // 120
    {"LIBYAN ARAB JAMAHIRIYA", "LBY"},                        // 121
    {"LIECHTENSTEIN", "LIE"},                                 // 122
    {"LITHUANIA", "LTU"},                                     // 123
    {"LUXEMBOURG", "LUX"},                                    // 124
    {"MACAU", "MAC"},                                         // 125
    {"MACEDONIA, THE FORMER YUGOSLAV REPUBLIC OF", "MKD"},    // 126
    {"MADAGASCAR", "MDG"},                                    // 127
    {"MALAWI", "MWI"},                                        // 128
    {"MALAYSIA", "MYS"},                                      // 129
    {"MALDIVES", "MDV"},                                      // 130
    {"MALI", "MLI"},                                          // 131
    {"MALTA", "MLT"},                                         // 132
    {"MARSHALLISLANDS", "MHL"},                               // 133
    {"MARTINIQUE", "MTQ"},                                    // 134
    {"MAURITANIA", "MRT"},                                    // 135
    {"MAURITIUS", "MUS"},                                     // 136
    {"MAYOTTE", "MYT"},                                       // 137
    {"MEXICO", "MEX"},                                        // 138
    {"MICRONESIA, FEDERATED STATES OF", "FSM"},               // 139
    {"MOLDOVA, REPUBLIC OF", "MDA"},                          // 140
    {"MONACO", "MCO"},                                        // 141
    {"MONGOLIA", "MNG"},                                      // 142
    {"MONTSERRAT", "MSR"},                                    // 143
    {"MOROCCO", "MAR"},                                       // 144
    {"MOZAMBIQUE", "MOZ"},                                    // 145
    {"MYANMAR", "MMR"},                                       // 146
    {"NAMIBIA", "NAM"},                                       // 147
    {"NAURU", "NRU"},                                         // 148
    {"NEPAL", "NPL"},                                         // 149
    {"NETHERLANDS", "NLD"},                                   // 150
    {"NETHERLANDS ANTILLES", "ANT"},                          // 151
    {"NEW CALEDONIA", "NCL"},                                 // 152
    {"NEW ZEALAND", "NZL"},                                   // 153
    {"NICARAGUA", "NIC"},                                     // 154
    {"NIGER", "NER"},                                         // 155
    {"NIGERIA", "NGA"},                                       // 156
    {"NIUE", "NIU"},                                          // 157
    {"NORFOLK ISLAND", "NFK"},                                // 158
    {"NORTHERN MARIANA ISLANDS", "MNP"},                      // 159
    {"NORWAY", "NOR"},                                        // 160
    {"OMAN", "OMN"},                                          // 161
    {"PAKISTAN", "PAK"},                                      // 162
    {"PALAU", "PLW"},                                         // 163
    {"PANAMA", "PAN"},                                        // 164
    {"PAPUA NEW GUINEA", "PNG"},                              // 165
    {"PARAGUAY", "PRY"},                                      // 166
    {"PERU", "PER"},                                          // 167
    {"PHILIPPINES", "PHL"},                                   // 168
    {"PITCAIRN", "PCN"},                                      // 169
    {"POLAND", "POL"},                                        // 170
    {"PORTUGAL", "PRT"},                                      // 171
    {"PUERTO RICO", "PRI"},                                   // 172
    {"QATAR", "QAT"},                                         // 173
    {"REUNION", "REU"},                                       // 174
    {"ROMANIA", "ROM"},                                       // 175
    {"RUSSIAN FEDERATION", "RUS"},                            // 176
    {"RWANDA", "RWA"},                                        // 177
    {"SAINT KITTS AND NEVIS", "KNA"},                         // 178
    {"SAINT LUCIA", "LCA"},                                   // 179
    {"SAINT VINCENT AND THE GRENADINES", "VCT"},              // 180
    {"SAMOA", "WSM"},                                         // 181
    {"SAN MARINO", "SMR"},                                    // 182
    {"SAO TOME AND PRINCIPE", "STP"},                         // 183
    {"SAUDI ARABIA", "SAU"},                                  // 184
    {"SENEGAL", "SEN"},                                       // 185
    {"SEYCHELLES", "SYC"},                                    // 186
    {"SIERRA LEONE", "SLE"},                                  // 187
    {"SINGAPORE", "SGP"},                                     // 188
    {"SLOVAKIA", "SVK"},                                      // 189
    {"SLOVENIA", "SVN"},                                      // 190
    {"SOLOMON ISLANDS", "SLB"},                               // 191
    {"SOMALIA", "SOM"},                                       // 192
    {"SOUTH AFRICA", "ZAF"},                                  // 193
    {"SOUTH GEORGIA AND THE SOUTH SANDWICH ISLANDS", "SGS"},  // 194
    {"SPAIN", "ESP"},                                         // 195
    {"SRI LANKA", "LKA"},                                     // 196
    {"ST. HELENA", "SHN"},                                    // 197
    {"ST. PIERRE AND MIQUELON", "SPM"},                       // 198
    {"SUDAN", "SDN"},                                         // 199
    {"SURINAME", "SUR"},                                      // 200
    {"SVALBARD AND JAN MAYEN ISLANDS", "SJM"},                // 201
    {"SWAZILAND", "SWZ"},                                     // 202
    {"SWEDEN", "SWE"},                                        // 203
    {"SWITZERLAND", "CHE"},                                   // 204
    {"SYRIAN ARAB REPUBLIC", "SYR"},                          // 205
    {"TAIWAN,PROVINCE OF CHINA", "TWN"},                      // 206
    {"TAJIKISTAN", "TJK"},                                    // 207
    {"TANZANIA, UNITED REPUBLIC OF", "TZA"},                  // 208
    {"THAILAND", "THA"},                                      // 209
    {"TOGO", "TGO"},                                          // 210
    {"TOKELAU", "TKL"},                                       // 211
    {"TONGA", "TON"},                                         // 212
    {"TRINIDAD AND TOBAGO", "TTO"},                           // 213
    {"TUNISIA", "TUN"},                                       // 214
    {"TURKEY", "TUR"},                                        // 215
    {"TURKMENISTAN", "TKM"},                                  // 216
    {"TURKS AND CAICOS ISLANDS", "TCA"},                      // 217
    {"TUVALU", "TUV"},                                        // 218
    {"UGANDA", "UGA"},                                        // 219
    {"UKRAINE", "UKR"},                                       // 220
    {"UNITED ARAB EMIRATES", "ARE"},                          // 221
    {"UNITED KINGDOM", "GBR"},                                // 222
    {"UNITED STATES", "USA"},                                 // 223
    {"URUGUAY", "URY"},                                       // 224
    {"UZBEKISTAN", "UZB"},                                    // 225
    {"VANUATU", "VUT"},                                       // 226
    {"VATICAN CITY STATE", "VAT"},                            // 227
    {"VENEZUELA", "VEN"},                                     // 228
    {"VIETNAM", "VNM"},                                       // 229
    {"VIRGIN ISLANDS (BRITISH)", "VGB"},                      // 230
    {"WALLIS AND FUTUNA ISLANDS", "WLF"},                     // 231
    {"WESTERN SAHARA", "ESH"},                                // 232
    {"YEMEN", "YEM"},                                         // 233
    {"YUGOSLAVIA", "YUG"},                                    // 234
    {"ZAIRE", "ZAR"},                                         // 235
    {"ZAMBIA", "ZMB"},                                        // 236
    {"ZIMBABWE", "ZWE"},                                      // 237
};

// Sixty-nine rows in list order. Several abbreviations repeat: "AE" on rows 53, 56, 57, 59 and 60,
// "AA" on 54 and 58, "AP" on 55 and 61, so a lookup by abbreviation always lands on the first of
// them.
constexpr Row kStateRows[] = {
    {"Alabama", "AL"},                  // 1
    {"Alaska", "AK"},                   // 2
    {"Arizona", "AZ"},                  // 3
    {"Arkansas", "AR"},                 // 4
    {"California", "CA"},               // 5
    {"Colorado", "CO"},                 // 6
    {"Connecticut", "CT"},              // 7
    {"Delaware", "DE"},                 // 8
    {"District of Columbia", "DC"},     // 9
    {"Florida", "FL"},                  // 10
    {"Georgia", "GA"},                  // 11
    {"Hawaii", "HI"},                   // 12
    {"Idaho", "ID"},                    // 13
    {"Illinois", "IL"},                 // 14
    {"Indiana", "IN"},                  // 15
    {"Iowa", "IA"},                     // 16
    {"Kansas", "KS"},                   // 17
    {"Kentucky", "KY"},                 // 18
    {"Louisiana", "LA"},                // 19
    {"Maine", "ME"},                    // 20
    {"Maryland", "MD"},                 // 21
    {"Massachusetts", "MA"},            // 22
    {"Michigan", "MI"},                 // 23
    {"Minnesota", "MN"},                // 24
    {"Mississippi", "MS"},              // 25
    {"Missouri", "MO"},                 // 26
    {"Montana", "MT"},                  // 27
    {"Nebraska", "NE"},                 // 28
    {"Nevada", "NV"},                   // 29
    {"New Hampshire", "NH"},            // 30
    {"New Jersey", "NJ"},               // 31
    {"New Mexico", "NM"},               // 32
    {"New York", "NY"},                 // 33
    {"North Carolina", "NC"},           // 34
    {"North Dakota", "ND"},             // 35
    {"Ohio", "OH"},                     // 36
    {"Oklahoma", "OK"},                 // 37
    {"Oregon", "OR"},                   // 38
    {"Pennsylvania", "PA"},             // 39
    {"Rhode Island", "RI"},             // 40
    {"South Carolina", "SC"},           // 41
    {"South Dakota", "SD"},             // 42
    {"Tennessee", "TN"},                // 43
    {"Texas", "TX"},                    // 44
    {"Utah", "UT"},                     // 45
    {"Vermont", "VT"},                  // 46
    {"Virginia", "VA"},                 // 47
    {"Washington", "WA"},               // 48
    {"West Virginia", "WV"},            // 49
    {"Wisconsin", "WI"},                // 50
    {"Wyoming", "WY"},                  // 51
    {"Puerto Rico", "PR"},              // 52
    {"AE Military Africa", "AE"},       // 53
    {"AA Military Americas", "AA"},     // 54
    {"AP Military California", "AP"},   // 55
    {"AE Military Canada", "AE"},       // 56
    {"AE Military Europe", "AE"},       // 57
    {"AA Military Florida", "AA"},      // 58
    {"AE Military Middle East", "AE"},  // 59
    {"AE Military New York", "AE"},     // 60
    {"AP Military Pacific", "AP"},      // 61
    {"American Samoa", "AS"},           // 62
    {"Guam", "GU"},                     // 63
    {"Marshal Islands", "MH"},          // 64
    {"Micronesia", "FM"},               // 65
    {"N. Mariana Islands", "MP"},       // 66
    {"Palau", "PW"},                    // 67
    {"Trust Territories", "TT"},        // 68
    {"Virgin Islands", "VI"},           // 69
};

// Thirteen rows, each with its own abbreviation, so every row can be found by its abbreviation.
constexpr Row kProvinceRows[] = {
    {"Alberta", "AB"},               // 1
    {"British Columbia", "BC"},      // 2
    {"Labrador", "LB"},              // 3
    {"Manitoba", "MB"},              // 4
    {"New Brunswick", "NB"},         // 5
    {"Newfoundland", "NF"},          // 6
    {"Nova Scotia", "NS"},           // 7
    {"Northwest Territory", "NT"},   // 8
    {"Ontario", "ON"},               // 9
    {"Prince Edward Island", "PE"},  // 10
    {"Quebec", "PQ"},                // 11
    {"Saskatchewan", "SK"},          // 12
    {"Yukon Territories", "YT"},     // 13
};

// Tie the counts used by the column types to the rows: 237 countries, 69 states and 13 provinces.
// Adding or removing a row without changing the matching count stops the build, which keeps the
// column sizes and the range checks below in step with the data.
static_assert(std::size(kCountryRows) == kCountryCount);
static_assert(std::size(kStateRows) == kStateCount);
static_assert(std::size(kProvinceRows) == kProvinceCount);

// Compile-time string equality for the asserts below, where std::strcmp cannot be used because it
// is not constexpr. It walks both texts while they agree and a has not ended; they are equal only
// if both stop on the terminator together. "CAN" against "CAN" ends with both at their terminators
// and gives true; "CA" against "CAN" gives false, as 'N' is not the terminator.
constexpr bool SameText(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// Row numbers are 1-based, so the row for a country number is one less. These fail the build
// unless kCountryCanada is 38 and kCountryUnitedStates is 223, the rows whose codes are "CAN" and
// "USA"; the field checks compare the record's code against those same texts.
static_assert(SameText(kCountryRows[kCountryCanada - 1].code, "CAN"));
static_assert(SameText(kCountryRows[kCountryUnitedStates - 1].code, "USA"));

// A column of `rows`, `lead` empty texts in front, ended by an empty text.
template <size_t N, size_t Lead = 0>
constexpr std::array<const char*, N + Lead + 1> Column(const Row (&rows)[N],
                                                       const char* Row::*field) {
  // Value-initialised, so each slot starts as a null pointer before the loops fill all N + Lead +
  // 1 of them.
  std::array<const char*, N + Lead + 1> column{};
  // Leading empty texts shift the rows so that row k lands at index Lead + k - 1; with Lead 1, a
  // 1-based number indexes the column directly.
  for (size_t i = 0; i < Lead; ++i) column[i] = "";
  // Each slot takes the pointer chosen by the member pointer `field`, name or code, from one row;
  // no text is copied.
  for (size_t i = 0; i < N; ++i) column[Lead + i] = rows[i].*field;
  // The last slot is always an empty text, one past the final row.
  column[N + Lead] = "";
  return column;
}

}  // namespace

// Names start at index 0: kCountryNames[0] is "AFGHANISTAN" and kCountryNames[237] the closing
// empty text, so country number n sits at index n - 1.
const std::array<const char*, kCountryCount + 1> kCountryNames = Column(kCountryRows, &Row::name);
// Codes carry one leading empty text, so kCountryCodes[n] is the code of country number n: [1]
// "AFG", [38] "CAN", [223] "USA", while [0] and [238] are empty. This offset lets the lookups
// below use the country number as the index.
const std::array<const char*, kCountryCount + 2> kCountryCodes =
    Column<kCountryCount, 1>(kCountryRows, &Row::code);
// State names and abbreviations share row order with no leading slot: index i holds row i + 1, and
// index 69 holds the closing empty text.
const std::array<const char*, kStateCount + 1> kStateNames = Column(kStateRows, &Row::name);
const std::array<const char*, kStateCount + 1> kStateAbbreviations = Column(kStateRows, &Row::code);
// Same layout for the provinces: 13 rows at indexes 0 to 12, then the empty text at index 13.
const std::array<const char*, kProvinceCount + 1> kProvinceNames =
    Column(kProvinceRows, &Row::name);
const std::array<const char*, kProvinceCount + 1> kProvinceAbbreviations =
    Column(kProvinceRows, &Row::code);

namespace {

// Pairs one country's names and abbreviations with its row count. The count leaves out the closing
// empty text, so the loops below stop before it.
const StateTable kUnitedStatesTable = {kStateNames.data(), kStateAbbreviations.data(), kStateCount};
const StateTable kCanadaTable = {kProvinceNames.data(), kProvinceAbbreviations.data(),
                                 kProvinceCount};

}  // namespace

// Only the United States and Canada have a subdivision list. Any other number, including 0 or one
// out of range, gets null, which the callers below treat as having no table.
const StateTable* StateTableForCountry(int countryNumber) {
  // Compared against the asserted constants, so these two numbers always match the "USA" and "CAN"
  // rows.
  if (countryNumber == kCountryUnitedStates) return &kUnitedStatesTable;
  if (countryNumber == kCountryCanada) return &kCanadaTable;
  return nullptr;
}

// Maps a code to its 1-based country number by a linear, exact and case-sensitive search of
// kCountryCodes from index 1, so the leading empty text is never compared. Null, empty or unknown
// codes all give the United States number, 223; for example "CAN" gives 38 and "XYZ" gives 223.
int CountryIndexFromCode(const char* code) {
  if (code == nullptr || code[0] == '\0') return kCountryUnitedStates;
  for (int number = 1; number <= kCountryCount; ++number) {
    if (std::strcmp(kCountryCodes[number], code) == 0) return number;
  }
  // An unknown code falls through to the same default as an empty one, so callers cannot tell the
  // two apart from the result.
  return kCountryUnitedStates;
}

// Returns the 1-based row of `state` in the country's table, or 0 when the country has no table or
// the text is null or empty. A text that is not found is cleared in place, and the count plus one
// is returned: 70 for the United States, 14 for Canada. The search takes the first matching row,
// so "AE" gives 53, and "PQ" gives 11 for Canada.
int StateIndexFromAbbreviation(char* state, int countryNumber) {
  const StateTable* table = StateTableForCountry(countryNumber);
  // The table is checked first, so the state text of a country without a table is left as it is,
  // even when it is not empty.
  if (table == nullptr || state == nullptr || state[0] == '\0') return 0;
  for (int i = 0; i < table->count; ++i) {
    if (std::strcmp(table->abbreviations[i], state) == 0) return i + 1;
  }
  // Clearing the caller's buffer means a later read of the record sees an empty state rather than
  // the unmatched text.
  state[0] = '\0';
  return table->count + 1;
}

// Inverse of CountryIndexFromCode for numbers 1 to 237. Any other number, 0 included, gives an
// empty text rather than the United States code, so the two functions do not mirror each other on
// bad input.
const char* CountryCodeFromIndex(int number) {
  if (number < 1 || number > kCountryCount) return "";
  // No subtraction: the leading empty slot makes the number the index.
  return kCountryCodes[number];
}

// Looks up the abbreviation for a 1-based state or province number of the given country. A country
// without a table, or a number outside 1 to count, gives an empty text. This includes count + 1,
// the value StateIndexFromAbbreviation returns for an unknown abbreviation, so such a state reads
// back as empty. For the United States, 5 gives "CA" and 56 gives "AE".
const char* StateAbbreviationFromIndex(int countryNumber, int stateNumber) {
  const StateTable* table = StateTableForCountry(countryNumber);
  if (table == nullptr || stateNumber < 1 || stateNumber > table->count) return "";
  // The abbreviation column has no leading slot, so the number is reduced by one.
  return table->abbreviations[stateNumber - 1];
}
