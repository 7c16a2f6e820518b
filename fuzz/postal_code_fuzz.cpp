// Postal code check and canonical form; the answer is compared with a plain
// reading of the rule (letter digit letter digit letter digit once white
// space and hyphens are removed, with the letters the rule allows).
#include <cstring>
#include <string>

#include "forms/field_automata.h"
#include "fuzz/field_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int accepted =
      FuzzField(data, size, IsValidPostalCode, CanonicalPostalCode, kCanonicalPostalCodeSize);
  std::string kept;
  for (size_t i = 1; i < size && data[i] != 0; ++i) {
    if (std::strchr(" \t\n\v\f\r-", data[i]) == nullptr) kept += static_cast<char>(data[i]);
  }
  bool expected = kept.size() == 6;
  for (size_t i = 0; expected && i < 6; ++i) {
    char c = kept[i];
    if (i % 2 == 1) {
      expected = c >= '0' && c <= '9';
    } else {
      char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
      const char* letters = i == 0 ? "ABCEGHJKLMNPRSTVXY" : "ABCEGHJKLMNPRSTVWXYZ";
      expected = upper != '\0' && std::strchr(letters, upper) != nullptr;
    }
  }
  FUZZ_CHECK(accepted == (expected ? 1 : 0));
  return 0;
}
