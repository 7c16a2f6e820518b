// Parses arbitrary bytes as a profile file, reads keys, writes one key and
// checks that the written value reads back while every other key keeps its
// value and untouched text survives a parse unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/profile.h"

namespace {

const char* const kSections[] = {"", "s", "S", "Sec tion", "[", "t"};
const char* const kKeys[] = {"k", "K", "a", " b ", "#x", "key with space", ""};

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string ReadAll(const ProfileDocument& document, const char* section, const char* key) {
  char out[8192];
  const size_t count = document.ReadString(section, key, "\x01missing", out, sizeof out);
  Check(count == std::strlen(out));
  return std::string(out, count);
}

bool SameName(std::string_view a, std::string_view b) {
  auto trim = [](std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
  };
  a = trim(a);
  b = trim(b);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] + 32) : a[i];
    const char y = (b[i] >= 'A' && b[i] <= 'Z') ? static_cast<char>(b[i] + 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const char* section = kSections[data[0] % std::size(kSections)];
  const char* key = kKeys[data[1] % std::size(kKeys)];
  const size_t readSize = 1 + data[2] % 9;
  // The written value: a few input bytes mapped onto characters that are
  // read back as they are written (no blanks or quotes at its ends).
  std::string value;
  for (size_t i = 3; i < size && i < 11; ++i) {
    value += "abcXYZ09=;[]#%"[data[i] % 14];
  }
  const std::string_view text(reinterpret_cast<const char*>(data) + 3, size - 3);

  ProfileDocument document = ProfileDocument::Parse(text);
  Check(document.Serialize() == text);

  std::string before[std::size(kSections)][std::size(kKeys)];
  for (size_t s = 0; s < std::size(kSections); ++s) {
    for (size_t k = 0; k < std::size(kKeys); ++k) {
      before[s][k] = ReadAll(document, kSections[s], kKeys[k]);
      // A short buffer gives a prefix of the whole value.
      char small[16];
      const size_t count = document.ReadString(kSections[s], kKeys[k], "", small, readSize);
      Check(count < readSize && std::strlen(small) == count);
      if (before[s][k] != "\x01missing") Check(before[s][k].compare(0, count, small) == 0);
    }
  }

  document.WriteString(section, key, value.c_str());
  const std::string written = document.Serialize();
  const ProfileDocument reparsed = ProfileDocument::Parse(written);
  Check(reparsed.Serialize() == written);
  Check(ReadAll(reparsed, section, key) == value);
  for (size_t s = 0; s < std::size(kSections); ++s) {
    for (size_t k = 0; k < std::size(kKeys); ++k) {
      if (SameName(kSections[s], section) && SameName(kKeys[k], key)) continue;
      Check(ReadAll(reparsed, kSections[s], kKeys[k]) == before[s][k]);
    }
  }
  return 0;
}
