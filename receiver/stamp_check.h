#pragma once
// The registration stamp as it arrives in a request: a profile (INI) text
// with a [STAMP] section of 37 keys (docs/internet-registration.md).
//
// Reading follows the profile files the wizard writes: lines end in CR LF, LF
// or CR; section and key names match without regard to letter case and
// blanks around them; the first of repeated sections or keys wins; a line
// starting with ';' is a comment; a UTF-8 byte-order mark is skipped. Unlike
// the wizard's own reader, a value is kept exactly as sent: everything after
// the first '=' up to the line end, blanks, quotes, '=' and ';' included.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr size_t kStampKeyCount = 37;

// The keys of the [STAMP] section, in the order the wizard writes them.
extern const std::array<std::string_view, kStampKeyCount> kStampKeys;

// The index of "Serial Number" in kStampKeys.
inline constexpr size_t kSerialNumberIndex = 19;

enum class StampFault {
  kNone,
  kNotAStamp,       // no [STAMP] section, or text that cannot be one (a NUL byte)
  kMissingKey,      // a key of kStampKeys is absent
  kNoSerialNumber,  // "Serial Number" is empty or only blanks
};

struct StampCheck {
  StampFault fault = StampFault::kNone;
  // With kMissingKey: the first absent key in stamp order.
  std::string_view missingKey;
  // Every value in kStampKeys order (those found, when there is a fault).
  std::array<std::string, kStampKeyCount> values;
};

// Parses `text` and checks that it is a registration stamp.
StampCheck CheckStamp(std::string_view text);

// "1.0" and every other "1.<digits>" (the wizard's CGI protocol versions).
bool IsSupportedProtocolVersion(std::string_view version);
