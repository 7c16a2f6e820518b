#pragma once
// Text services: integer reading, bounded copies that respect UTF-8, path
// splitting and composition, and the message formatter.
#include <cstddef>
#include <string>
#include <string_view>

// Standard text-to-integer reading: leading white space, one optional sign,
// decimal digits up to the first non-digit; nothing readable gives 0. Values
// beyond the 32-bit range are clamped to its limits.
int TextToInt(const char* text);

// Length of the longest prefix of `text` that has at most `maxBytes` bytes and
// does not end inside a UTF-8 multibyte character.
size_t Utf8PrefixLength(std::string_view text, size_t maxBytes);

// Copies at most outSize - 1 bytes of `text` into `out` without cutting a UTF-8
// character in half, and always terminates `out` (when outSize > 0).
// Returns the number of bytes copied.
size_t CopyTextBounded(char* out, size_t outSize, std::string_view text);

// Appends `text` to the zero-terminated `out` of capacity outSize, bounded the
// same way. Returns the new length of `out`.
size_t AppendTextBounded(char* out, size_t outSize, std::string_view text);

// A path split into its parts. Both '\' and '/' separate directories. This
// platform has no drive letters: `drive` is always empty, and an absolute path
// (one starting with '/') plays the part of a drive-qualified one.
struct PathParts {
  std::string drive;
  std::string directory;  // up to and including the last separator
  std::string baseName;   // the rest, without the extension
  std::string extension;  // from the last '.' after the directory, or empty
};

PathParts SplitPath(std::string_view path);

// drive + directory (with a separator added when it lacks one) + baseName +
// extension (with a '.' added when it lacks one). Writes '/' as separator.
std::string ComposePath(std::string_view drive, std::string_view directory,
                        std::string_view baseName, std::string_view extension);

// True for a path that is complete on its own on this platform (absolute).
bool IsDriveQualified(std::string_view path);

// The message formatter: %1 to %99 are replaced by the inserts (in any order,
// as often as they occur), %% gives one %, an insert is never expanded again,
// a %N without an insert and a lone % at the end stay as written. The output
// is cut to outSize - 1 bytes without splitting a UTF-8 character and always
// terminated. Returns the length written.
size_t FormatMessageText(const char* pattern, const char* const* inserts, int insertCount,
                         char* out, size_t outSize);
