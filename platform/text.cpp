#include "platform/text.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <limits>

int TextToInt(const char* text) {
  if (text == nullptr) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (std::isspace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = (*p == '-');
    ++p;
  }
  // Accumulate past the 32-bit limit only as far as needed to know the
  // value must be clamped.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t value = 0;
  while (*p >= '0' && *p <= '9') {
    if (value <= kLimit) value = value * 10 + (*p - '0');
    ++p;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int>(value);
}

size_t Utf8PrefixLength(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text.size();
  auto isContinuation = [&](size_t i) {
    return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
  };
  // The cut is clean unless the first byte left out continues a character.
  if (!isContinuation(maxBytes)) return maxBytes;
  size_t start = maxBytes;
  while (start > 0 && maxBytes - start < 3 && isContinuation(start - 1)) --start;
  if (start == 0) return maxBytes;
  const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
  size_t length = 0;
  if (lead >= 0xF0 && lead <= 0xF7) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = lead <= 0xEF ? 3 : 0;
  } else if (lead >= 0xC0) {
    length = 2;
  }
  // Stray continuation bytes (no lead byte before them) belong to no
  // character, so there is nothing to keep whole.
  if (length == 0) return maxBytes;
  const size_t present = maxBytes - (start - 1);
  return present < length ? start - 1 : maxBytes;
}

size_t CopyTextBounded(char* out, size_t outSize, std::string_view text) {
  if (out == nullptr || outSize == 0) return 0;
  const size_t length = Utf8PrefixLength(text, outSize - 1);
  if (length > 0) std::memmove(out, text.data(), length);
  out[length] = '\0';
  return length;
}

size_t AppendTextBounded(char* out, size_t outSize, std::string_view text) {
  if (out == nullptr || outSize == 0) return 0;
  size_t used = strnlen(out, outSize);
  if (used == outSize) {
    // Not terminated within its capacity: make it a valid text first.
    used = Utf8PrefixLength(std::string_view(out, outSize), outSize - 1);
    out[used] = '\0';
    return used;
  }
  return used + CopyTextBounded(out + used, outSize - used, text);
}

namespace {

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

PathParts SplitPath(std::string_view path) {
  PathParts parts;
  size_t nameStart = 0;
  for (size_t i = path.size(); i > 0; --i) {
    if (IsSeparator(path[i - 1])) {
      nameStart = i;
      break;
    }
  }
  parts.directory = path.substr(0, nameStart);
  std::string_view name = path.substr(nameStart);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    parts.baseName = name;
  } else {
    parts.baseName = name.substr(0, dot);
    parts.extension = name.substr(dot);
  }
  return parts;
}

std::string ComposePath(std::string_view drive, std::string_view directory,
                        std::string_view baseName, std::string_view extension) {
  std::string path(drive);
  if (drive.size() == 1) path += ':';
  path += directory;
  if (!directory.empty() && !IsSeparator(directory.back())) path += '/';
  path += baseName;
  if (!extension.empty() && extension.front() != '.') path += '.';
  path += extension;
  return path;
}

bool IsDriveQualified(std::string_view path) {
  return !path.empty() && path.front() == '/';
}

size_t FormatMessageText(const char* pattern, const char* const* inserts, int insertCount,
                         char* out, size_t outSize) {
  if (out == nullptr || outSize == 0) return 0;
  if (pattern == nullptr) return CopyTextBounded(out, outSize, "");
  std::string result;
  // Nothing beyond the buffer is ever kept, so a huge insert repeated many
  // times cannot make the formatter grow without bound. Four spare bytes
  // let the final cut see a whole UTF-8 character.
  const size_t enough = outSize + 4;
  const char* p = pattern;
  while (*p != '\0' && result.size() < enough) {
    if (*p != '%') {
      result += *p++;
      continue;
    }
    if (p[1] == '%') {
      result += '%';
      p += 2;
      continue;
    }
    if (p[1] >= '1' && p[1] <= '9') {
      int number = p[1] - '0';
      int digits = 1;
      if (p[2] >= '0' && p[2] <= '9') {
        number = number * 10 + (p[2] - '0');
        digits = 2;
      }
      if (inserts != nullptr && number <= insertCount && inserts[number - 1] != nullptr) {
        result += inserts[number - 1];
      } else {
        result.append(p, static_cast<size_t>(digits) + 1);
      }
      p += digits + 1;
      continue;
    }
    // A '%' before anything else, or alone at the end, is plain text.
    result += *p++;
  }
  return CopyTextBounded(out, outSize, result);
}
