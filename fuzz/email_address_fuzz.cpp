// E-mail check; the answer is compared with a plain reading of the rule:
// local@domain, both sides dot-separated runs of allowed characters, no empty
// run, at least two runs in the domain.
#include <cstring>

#include "forms/field_automata.h"
#include "fuzz/field_fuzz.h"

namespace {

bool IsRefused(uint8_t c) {
  return c < 32 || c == 127 || (c != 0 && std::strchr(" (),:;<>\"[]\\", c) != nullptr);
}

// Runs of allowed characters separated by single dots; returns the count of
// runs, or 0 when a run is empty.
int CountRuns(const uint8_t* text, size_t length) {
  int runs = 1;
  size_t runLength = 0;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == '.') {
      if (runLength == 0) return 0;
      ++runs;
      runLength = 0;
    } else {
      ++runLength;
    }
  }
  return runLength == 0 ? 0 : runs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int accepted = FuzzField(data, size, IsValidEmailAddress, nullptr, 0);
  if (size == 0) return 0;
  const uint8_t* text = data + 1;
  size_t length = 0;
  while (length < size - 1 && text[length] != 0) ++length;
  bool expected = true;
  size_t at = length;
  for (size_t i = 0; i < length; ++i) {
    if (IsRefused(text[i])) expected = false;
    if (text[i] == '@') {
      if (at != length) expected = false;
      at = i;
    }
  }
  expected = expected && at < length && CountRuns(text, at) >= 1 &&
             CountRuns(text + at + 1, length - at - 1) >= 2;
  FUZZ_CHECK(accepted == (expected ? 1 : 0));
  return 0;
}
