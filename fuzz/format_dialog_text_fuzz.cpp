// Dialog text substitution with any pattern, inserts and buffer size: the
// result stays inside its buffer, is terminated, and is the start of the
// full result (a cut never changes what comes before it).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "forms/dialog_helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t outSize = data[0];  // 0 to 255 bytes
  // The pattern and up to three inserts, separated by zero bytes.
  std::vector<std::string> parts(1);
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == 0 && parts.size() < 4) {
      parts.emplace_back();
    } else {
      parts.back().push_back(static_cast<char>(data[i]));
    }
  }
  const char* inserts[3] = {};
  int insertCount = static_cast<int>(parts.size()) - 1;
  for (int i = 0; i < insertCount; ++i) inserts[i] = parts[i + 1].c_str();
  const char* pattern = parts[0].c_str();

  std::vector<char> full(65536);
  size_t fullLength = FormatDialogTextList(full.data(), full.size(), pattern, inserts, insertCount);
  if (fullLength != std::strlen(full.data())) std::abort();

  std::vector<char> out(outSize + 1, 'x');  // one guard byte past the buffer
  size_t length = FormatDialogTextList(out.data(), outSize, pattern, inserts, insertCount);
  if (out[outSize] != 'x') std::abort();
  if (outSize == 0) {
    if (length != 0) std::abort();
  } else {
    if (length >= outSize || length != std::strlen(out.data())) std::abort();
    if (std::memcmp(out.data(), full.data(), length) != 0) std::abort();
  }

  // Formatting a buffer in place, as the pages do with their own texts.
  std::vector<char> inPlace(256, '\0');
  std::strncpy(inPlace.data(), pattern, 255);
  std::string expected(256, '\0');
  size_t expectedLength =
      FormatDialogTextList(expected.data(), 256, inPlace.data(), inserts, insertCount);
  size_t inPlaceLength =
      FormatDialogTextList(inPlace.data(), 256, inPlace.data(), inserts, insertCount);
  if (inPlaceLength != expectedLength ||
      std::memcmp(inPlace.data(), expected.data(), expectedLength + 1) != 0) {
    std::abort();
  }
  return 0;
}
