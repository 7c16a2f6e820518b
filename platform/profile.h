#pragma once
// Profile (INI) files.
//
// Reading: section and key names match without regard to letter case, the
// first of repeated sections or keys wins, values are trimmed and unquoted,
// ';' starts a comment line, a UTF-8 byte-order mark is skipped, and a value is
// cut to outSize - 1 bytes without splitting a UTF-8 character.
//
// Writing: an existing key is replaced where it stands, a new key goes after
// the last key line of its section, a new section at the end of the file; the
// rest of the file is kept byte for byte and no key is ever deleted. A value
// is cut at its first line break, so no value can add a line. Each write is
// one transaction: under an advisory lock the file is re-read, changed, and
// replaced atomically (temporary file in the same directory, flush, rename).
// New files are created owner-only. Directories are never created.
//
// Only regular files of at most kMaxProfileFileSize bytes are profile files.
// Anything else at the path (a directory, a FIFO, a device, a socket, a
// larger file) reads like a missing file and is never written or replaced;
// opening it never waits. A writer also takes the file's own exclusive lock
// while it replaces it, so a tool that locks the file while changing it in
// place is waited for (as long as for the directory's lock) and its change
// is kept.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The largest profile file read or written: 16 MiB.
constexpr size_t kMaxProfileFileSize = size_t{16} * 1024 * 1024;

// Reads one value. A missing file, section or key gives the default (cut the
// same way, with blanks at its end dropped). Returns the number of bytes
// copied into `out`.
size_t ReadProfileString(const char* section, const char* key, const char* defaultText, char* out,
                         size_t outSize, const char* path);

// Reads an integer: leading blanks, optional sign, decimal digits; 0 when the
// value has no leading digits; the default when the key is absent or empty.
int ReadProfileInt(const char* section, const char* key, int defaultValue, const char* path);

// Writes one key. Returns false when the file cannot be written (also when
// it is not a regular file, is or would become larger than
// kMaxProfileFileSize, or a lock is not had in time), when an argument is
// missing, or when a name could add a line or a key: a section name holding
// a line break or ']', or a key holding a line break or '=', or starting
// (after blanks) with ';' or '['.
bool WriteProfileString(const char* section, const char* key, const char* value, const char* path);

struct ProfileEntry {
  const char* key;
  const char* value;
};

// Writes several keys of one section in one transaction; the file is the
// same as after writing them one by one in that order. When one name is
// refused nothing is written.
bool WriteProfileSection(const char* section, const ProfileEntry* entries, size_t count,
                         const char* path);

// A profile file parsed once in memory, for reading a whole record without
// parsing the file again for each key.
class ProfileDocument {
 public:
  ProfileDocument() = default;

  // Parses `text`; never fails.
  static ProfileDocument Parse(std::string_view text);

  // Reads and parses the file at `path`. Returns false (with an empty
  // document) when the file does not exist or cannot be read, is not a
  // regular file, or is larger than kMaxProfileFileSize.
  bool Load(const char* path);

  // Same contract as ReadProfileString.
  size_t ReadString(const char* section, const char* key, const char* defaultText, char* out,
                    size_t outSize) const;
  // Same contract as ReadProfileInt.
  int ReadInt(const char* section, const char* key, int defaultValue) const;

  // Sets a key with the writer's rules (in memory only). Changes nothing for
  // the names and values WriteProfileString refuses.
  void WriteString(const char* section, const char* key, const char* value);

  // The file's text, with every untouched line as it was.
  std::string Serialize() const;

 private:
  enum class LineKind { kOther, kBlank, kComment, kSection, kKey };
  struct Line {
    std::string text;    // as in the file, without its line ending
    std::string ending;  // "\r\n", "\n", "\r", or "" for a last line without one
    LineKind kind = LineKind::kOther;
    std::string name;   // section name or key, trimmed
    std::string value;  // key lines: the value trimmed and unquoted
  };
  struct SectionRange {
    bool found = false;
    size_t header = 0;  // index of the header line; unused for the unnamed section
    size_t begin = 0;   // first line after the header
    size_t end = 0;     // one past the last line of the section
  };

  static Line ParseLine(std::string text, std::string ending);
  SectionRange FindSection(std::string_view section) const;
  const Line* FindKey(const char* section, const char* key) const;

  std::string byteOrderMark_;
  std::vector<Line> lines_;
};

// Called again and again (about every 20 ms) while a writer waits for
// another program's lock, so the program can keep its windows alive
// meanwhile. Null: nothing is called.
using ProfileWaitHook = void (*)();
void SetProfileWaitHook(ProfileWaitHook hook);

// While one lives, every write waits for locks until one deadline at the
// latest, however many files the writes touch: a save of several files
// waits `maxWaitMs` in all, not that much per file. A write that runs out
// of time fails with errno EWOULDBLOCK. Nested ones keep the earlier
// deadline.
class ProfileSaveDeadline {
 public:
  explicit ProfileSaveDeadline(long maxWaitMs);
  ~ProfileSaveDeadline();
  ProfileSaveDeadline(const ProfileSaveDeadline&) = delete;
  ProfileSaveDeadline& operator=(const ProfileSaveDeadline&) = delete;

 private:
  bool hadDeadline_;
  std::chrono::steady_clock::time_point previous_;
};
