/*
 * Checks that a profile text is a registration stamp. CheckStamp splits the text into lines and
 * tracks whether the scan is before, inside or after the first [STAMP] section. Inside that
 * section it keeps the first value of each kStampKeys entry, matching names by ASCII case. After
 * the scan it reports at most one fault, in a fixed order: no section (or a NUL byte), then the
 * first absent key in kStampKeys order, then a blank serial number. IsSupportedProtocolVersion is
 * an independent check on a version string.
 */
#include "receiver/stamp_check.h"

#include <optional>
#include <vector>

// CheckStamp reports the first absent key by its index in this order, and kSerialNumberIndex must
// keep pointing at "Serial Number" here.
const std::array<std::string_view, kStampKeyCount> kStampKeys = {
    "Run Count",
    "FirstName",
    "Initial",
    "LastName",
    "Company",
    "Address",
    "address2",
    "City",
    "Country",
    "State",
    "Zip",
    "Phone",
    "Phone Extension",
    "Email",
    "Email2",
    "Gender",
    "Address Type",
    "Phone Type",
    "Use",
    "Serial Number",
    "Kerv EXE type",
    "Kerv EXE Version",
    "Kerv Source",
    "q_350-857-421",
    "q_371-857-435",
    "q_371-857-438",
    "q_371-857-455",
    "q_371-857-519",
    "q_371-857-402",
    "q_371-857-457",
    "q_371-857-436",
    "q_371-857-458",
    "q_371-857-456",
    "q_371-857-437",
    "q_371-857-440",
    "q_371-857-416",
    "q_371-857-422",
};

namespace {

constexpr std::string_view kStampSection = "STAMP";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Only spaces and tabs count as blanks; line breaks are already cut off by Lines, and any other
// whitespace stays part of a name or value.
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Only ASCII letters fold case, so bytes above 0x7F, as in UTF-8 names, must match exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// Splits `text` into lines at CR LF, LF or CR.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      lines.push_back(text);
      break;
    }
    lines.push_back(text.substr(0, end));
    // A CR directly followed by LF is one break, while a lone CR or LF is a break of its own:
    // "a\r\r\nb" yields "a", "", "b". A trailing break adds no empty last line, because the loop
    // stops on empty text.
    const size_t next =
        (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? end + 2 : end + 1;
    text.remove_prefix(next);
  }
  return lines;
}

// The section a header line names, or nothing when the line is no header.
std::optional<std::string_view> SectionName(std::string_view line) {
  const std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
  const size_t close = trimmed.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  // close is at least 1 because trimmed starts with '['. For "[ STAMP ] x" the name is "STAMP" and
  // the text after ']' is ignored; "[]" yields an empty name that still counts as a header.
  return Trim(trimmed.substr(1, close - 1));
}

}  // namespace

StampCheck CheckStamp(std::string_view text) {
  StampCheck check;
  // Text holding a NUL byte is refused before any parsing, with no values filled.
  if (text.find('\0') != std::string_view::npos) {
    check.fault = StampFault::kNotAStamp;
    return check;
  }
  // The byte-order mark is skipped only at the very start; anywhere else it stays part of a line.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());

  // Only the first [STAMP] section counts, as a profile reader would see it.
  enum class Place { kBefore, kInside, kAfter } place = Place::kBefore;
  std::array<bool, kStampKeyCount> found{};
  // Any header seen inside the section ends it for good, so a second [STAMP] is never read.
  // Headers before the first [STAMP] are only skipped.
  for (std::string_view line : Lines(text)) {
    if (std::optional<std::string_view> section = SectionName(line)) {
      if (place == Place::kInside) {
        place = Place::kAfter;
      } else if (place == Place::kBefore && SameName(*section, kStampSection)) {
        place = Place::kInside;
      }
      continue;
    }
    if (place != Place::kInside) continue;
    const std::string_view trimmed = Trim(line);
    // Comment detection uses the trimmed line, so "  ; x=1" is still a comment.
    if (trimmed.empty() || trimmed.front() == ';') continue;
    // The split uses the untrimmed line, so the value keeps its leading blanks. A line without '='
    // is skipped, and an empty key matches no stamp key.
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, equals));
    for (size_t i = 0; i < kStampKeyCount; ++i) {
      // A repeated key finds found[i] already set and matches no other name, so only its first
      // value is kept.
      if (!found[i] && SameName(key, kStampKeys[i])) {
        found[i] = true;
        // The value is copied into a std::string, so check.values stays valid after `text` is
        // gone.
        check.values[i] = line.substr(equals + 1);
        break;
      }
    }
  }

  // Only text with no [STAMP] header at all ends here. An empty [STAMP] section instead reports
  // its first key as missing.
  if (place == Place::kBefore) {
    check.fault = StampFault::kNotAStamp;
    return check;
  }
  for (size_t i = 0; i < kStampKeyCount; ++i) {
    if (!found[i]) {
      check.fault = StampFault::kMissingKey;
      // missingKey views the static kStampKeys strings, so it outlives `text`.
      check.missingKey = kStampKeys[i];
      return check;
    }
  }
  // A serial number made only of blanks counts as empty, but the stored value itself is left
  // untrimmed.
  if (Trim(check.values[kSerialNumberIndex]).empty()) check.fault = StampFault::kNoSerialNumber;
  return check;
}

bool IsSupportedProtocolVersion(std::string_view version) {
  // "1.0" and "1.25" pass; "1.", "1.x", "10.1" and "1.2.3" fail.
  if (!version.starts_with("1.") || version.size() == 2) return false;
  for (char c : version.substr(2)) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}
