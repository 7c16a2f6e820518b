// Zip code check and canonical form; the answer is compared with a plain
// reading of the rule (five or nine digits, or five, a hyphen and four, once
// white space is removed).
#include <cstring>
#include <string>

#include "forms/field_automata.h"
#include "fuzz/field_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int accepted = FuzzField(data, size, IsValidZipCode, CanonicalZipCode, kCanonicalZipCodeSize);
  std::string kept;
  for (size_t i = 1; i < size && data[i] != 0; ++i) {
    if (std::strchr(" \t\n\v\f\r", data[i]) == nullptr) kept += static_cast<char>(data[i]);
  }
  auto digits = [&](size_t from, size_t count) {
    for (size_t i = from; i < from + count; ++i) {
      if (kept[i] < '0' || kept[i] > '9') return false;
    }
    return true;
  };
  bool expected = (kept.size() == 5 && digits(0, 5)) || (kept.size() == 9 && digits(0, 9)) ||
                  (kept.size() == 10 && digits(0, 5) && kept[5] == '-' && digits(6, 4));
  FUZZ_CHECK(accepted == (expected ? 1 : 0));
  return 0;
}
