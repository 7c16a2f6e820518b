// Phone number check and canonical form. An accepted number holds an
// optional long-distance "1" and ten digits, the first not "1", and its
// canonical form is those ten digits grouped 3-3-4.
#include <string>

#include "forms/field_automata.h"
#include "fuzz/field_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int accepted =
      FuzzField(data, size, IsValidPhoneNumber, CanonicalPhoneNumber, kCanonicalPhoneNumberSize);
  if (!accepted) return 0;
  std::string digits;
  for (size_t i = 1; i < size && data[i] != 0; ++i) {
    if (data[i] >= '0' && data[i] <= '9') digits += static_cast<char>(data[i]);
  }
  if (digits.size() == 11) {
    FUZZ_CHECK(digits[0] == '1');
    digits.erase(0, 1);
  }
  FUZZ_CHECK(digits.size() == 10 && digits[0] != '1');
  char form[kCanonicalPhoneNumberSize];
  CanonicalPhoneNumber(ExactText(data + 1, size - 1).get(), form, sizeof form);
  FUZZ_CHECK(digits.substr(0, 3) + "-" + digits.substr(3, 3) + "-" + digits.substr(6) == form);
  return 0;
}
