#pragma once
// Shared harness for the field-check fuzz targets. The input is split into a
// size byte and the text; the text is passed zero-terminated in a buffer of
// exactly its size, and every output buffer is exactly as large as the size
// given, so AddressSanitizer reports any read or write beyond them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

using FieldCheck = int (*)(const char*);
using CanonicalForm = size_t (*)(const char*, char*, size_t);

// A zero-terminated copy of `size` bytes in a buffer of exactly size + 1.
inline std::unique_ptr<char[]> ExactText(const uint8_t* data, size_t size) {
  std::unique_ptr<char[]> text(new char[size + 1]);
  if (size > 0) std::memcpy(text.get(), data, size);
  text[size] = '\0';
  return text;
}

// Checks the text and, with a canonical form, the properties that hold for
// every text: the output stays inside an exactly sized buffer and is
// terminated; and for accepted texts: the form fits in `formSize`, is itself
// accepted and is unchanged by a second canonicalisation. Returns the answer
// of the check.
inline int FuzzField(const uint8_t* data, size_t size, FieldCheck check, CanonicalForm canonical,
                     size_t formSize) {
  if (size == 0) return check("");
  size_t outputSize = data[0];  // 0 to 255, chosen by the fuzzer
  std::unique_ptr<char[]> text = ExactText(data + 1, size - 1);
  int accepted = check(text.get());
  FUZZ_CHECK(accepted == 0 || accepted == 1);
  if (canonical == nullptr) return accepted;

  std::unique_ptr<char[]> bounded(new char[outputSize > 0 ? outputSize : 1]);
  bounded[0] = '#';
  size_t length = canonical(text.get(), bounded.get(), outputSize);
  if (outputSize == 0) {
    FUZZ_CHECK(length == 0 && bounded[0] == '#');
  } else {
    FUZZ_CHECK(length < outputSize && bounded[length] == '\0' &&
               std::strlen(bounded.get()) == length);
  }
  if (!accepted) return accepted;

  std::unique_ptr<char[]> once(new char[formSize]);
  std::unique_ptr<char[]> twice(new char[formSize]);
  char wide[256];
  FUZZ_CHECK(canonical(text.get(), wide, sizeof wide) < formSize);
  canonical(text.get(), once.get(), formSize);
  FUZZ_CHECK(std::strcmp(once.get(), wide) == 0);
  FUZZ_CHECK(check(once.get()) == 1);
  canonical(once.get(), twice.get(), formSize);
  FUZZ_CHECK(std::strcmp(once.get(), twice.get()) == 0);
  if (outputSize > 0) FUZZ_CHECK(std::strncmp(bounded.get(), once.get(), length) == 0);
  return accepted;
}
