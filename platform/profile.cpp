#include "platform/profile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/text.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kLineEnd = "\r\n";

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// A name that could start a line, end a header early or hide inside a key
// would let a write add lines or keys it was not asked for.
bool IsWritableSection(const char* section) {
  return section != nullptr && std::strpbrk(section, "\r\n]") == nullptr;
}

bool IsWritableKey(const char* key) {
  if (key == nullptr || std::strpbrk(key, "\r\n=") != nullptr) return false;
  std::string_view trimmed = Trim(key);
  return trimmed.empty() || (trimmed.front() != ';' && trimmed.front() != '[');
}

// The line that sets `key` to `value`. A value ends at its first line
// break, so it can never add a line.
std::string KeyLine(std::string_view key, const char* value) {
  const std::string_view text = value;
  std::string line(key);
  line += '=';
  line += text.substr(0, text.find_first_of("\r\n"));
  return line;
}

// Reads a whole open file of at most kMaxProfileFileSize bytes. False on a
// read error, and when the file holds more than that (it may have grown since
// its size was checked).
bool ReadAll(int fd, std::string* text) {
  text->clear();
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return true;
    if (static_cast<size_t>(got) > kMaxProfileFileSize - text->size()) {
      text->clear();
      errno = EFBIG;
      return false;
    }
    text->append(buffer, static_cast<size_t>(got));
  }
}

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t put = write(fd, text.data(), text.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

// Opens a regular file of at most kMaxProfileFileSize bytes for reading.
// -1 with errno set otherwise: EISDIR for a directory, EINVAL for a FIFO, a
// device or a socket, EFBIG for a file too large. The open itself never
// waits: a FIFO without a writer would block a plain open forever, and
// O_NOCTTY keeps a terminal named here from becoming the controlling one.
// Says once per path, on standard error, that a file is taken for a missing
// one: the person learns why the settings or records in it do not count.
void SayRefused(const char* path, int error) {
  static std::mutex mutex;
  static std::set<std::string> said;
  const std::lock_guard<std::mutex> lock(mutex);
  if (!said.insert(path).second) return;
  std::fprintf(stderr, "kerv32: %s %s; it is taken for a missing file\n", path,
               error == EFBIG ? "is larger than 16 MiB" : "is not a regular file");
}

int OpenRegularFile(const char* path, struct stat* info) {
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  int error = 0;
  if (fstat(fd, info) != 0) {
    error = errno;
  } else if (!S_ISREG(info->st_mode)) {
    error = S_ISDIR(info->st_mode) ? EISDIR : EINVAL;
  } else if (info->st_size < 0 ||
             static_cast<unsigned long long>(info->st_size) > kMaxProfileFileSize) {
    error = EFBIG;
  } else {
    // A regular file: reads may block as usual from here on.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) error = errno;
  }
  if (error != 0) {
    close(fd);
    if (error == EISDIR || error == EINVAL || error == EFBIG) SayRefused(path, error);
    errno = error;
    return -1;
  }
  return fd;
}

// How long a writer waits for each lock it needs.
constexpr long kMaxLockWaitMicroseconds = 10L * 1000 * 1000;

// What a whole save may still wait, and what to do while waiting.
ProfileWaitHook g_waitHook = nullptr;
bool g_saveDeadlineSet = false;
std::chrono::steady_clock::time_point g_saveDeadline;

// Waits for an exclusive lock, but not forever: a writer that hangs (or a
// stranger holding the lock) makes the write fail instead of the program.
// `budget` is the time left to wait, in microseconds; the time waited is
// taken from it, and a save's deadline (ProfileSaveDeadline) cuts it short.
// The wait hook runs meanwhile, so the program's windows stay alive.
int WaitForLock(int fd, long* budget) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  Clock::time_point end = start + std::chrono::microseconds(*budget);
  if (g_saveDeadlineSet && g_saveDeadline < end) end = g_saveDeadline;
  Clock::time_point lastHook = start;
  useconds_t pause = 100;
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) break;
    if (errno != EWOULDBLOCK && errno != EINTR) return -1;
    const Clock::time_point now = Clock::now();
    if (now >= end) {
      *budget = 0;
      errno = EWOULDBLOCK;
      return -1;
    }
    if (g_waitHook != nullptr && now - lastHook >= std::chrono::milliseconds(20)) {
      lastHook = now;
      g_waitHook();
    }
    usleep(pause);
    if (pause < 5000) pause *= 2;
  }
  const auto waited = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
  *budget -= static_cast<long>(waited.count());
  return 0;
}

// An open file descriptor, closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return fd_; }

 private:
  int fd_;
};

// Opens the existing regular file at `path` for reading and takes its own
// exclusive lock, for the tools that lock a profile file while they change
// it in place. When the file was replaced or removed while the lock was
// awaited, whatever is at `path` then is opened instead. -1 with errno set
// when there is no such file (ENOENT), when it is not a regular file of at
// most kMaxProfileFileSize bytes, or when the lock is not had in time.
int OpenLockedFile(const char* path, struct stat* info) {
  long budget = kMaxLockWaitMicroseconds;
  // A file replaced again and again is given up on, like a lock not had.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = OpenRegularFile(path, info);
    if (fd < 0) return -1;
    if (WaitForLock(fd, &budget) != 0) {
      close(fd);
      errno = EWOULDBLOCK;
      return -1;
    }
    struct stat now;
    if (stat(path, &now) == 0 && now.st_dev == info->st_dev && now.st_ino == info->st_ino &&
        fstat(fd, info) == 0) {
      return fd;
    }
    close(fd);
    if (budget <= 0) break;
  }
  errno = EWOULDBLOCK;
  return -1;
}

constexpr std::string_view kTemporaryInfix = ".kervtmp.";

// Writers take turns through an advisory lock on the file's directory, so
// no lock file is created or left behind. While the lock is held no other
// writer has a temporary file open there, so temporary files of this file
// that exist at that moment were left by a writer that was killed, and go.
class FileTurn {
 public:
  explicit FileTurn(const std::string& path) {
    const size_t slash = path.rfind('/');
    directory_ = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    fileName_ = slash == std::string::npos ? path : path.substr(slash + 1);
    fd_ = open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    long budget = kMaxLockWaitMicroseconds;
    if (WaitForLock(fd_, &budget) != 0) {
      close(fd_);
      fd_ = -1;
      errno = EWOULDBLOCK;
      return;
    }
    RemoveStaleTemporaries();
  }
  ~FileTurn() {
    if (fd_ >= 0) close(fd_);
  }
  FileTurn(const FileTurn&) = delete;
  FileTurn& operator=(const FileTurn&) = delete;

  bool held() const { return fd_ >= 0; }

 private:
  // Temporary names are kTemporaryInfix between the file's name and six
  // characters chosen by mkostemp.
  void RemoveStaleTemporaries() {
    DIR* listing = fdopendir(dup(fd_));
    if (listing == nullptr) return;
    const std::string prefix = fileName_ + std::string(kTemporaryInfix);
    while (const dirent* entry = readdir(listing)) {
      const std::string_view name = entry->d_name;
      if (name.size() == prefix.size() + 6 && name.substr(0, prefix.size()) == prefix) {
        unlinkat(dirfd(listing), entry->d_name, 0);
      }
    }
    closedir(listing);
  }

  std::string directory_;
  std::string fileName_;
  int fd_ = -1;
};

// Replaces the file at `path` by `text` so that a crash at any moment leaves
// either the old or the new file: temporary file beside it, flushed to disk,
// then renamed over the old one.
bool ReplaceFile(const std::string& path, std::string_view text, mode_t mode) {
  std::string temporary = path + std::string(kTemporaryInfix) + "XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool written = WriteAll(fd, text) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  written = (close(fd) == 0) && written;
  if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

// One write transaction: under the directory's lock and the file's own,
// re-read the file, let `change` edit it, and replace the file when its text
// changed. Nothing but a regular file of at most kMaxProfileFileSize bytes
// (or no file at all) is ever replaced, and no file larger than that made.
template <typename Change>
bool UpdateProfileFile(const char* path, Change change) {
  if (path == nullptr || path[0] == '\0') return false;
  std::string target = path;
  // Write through a symbolic link to the file it names, not over the link.
  struct stat link;
  if (lstat(path, &link) == 0 && S_ISLNK(link.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(path, resolved) == nullptr) return false;
    target = resolved;
  }
  FileTurn turn(target);
  if (!turn.held()) return false;

  std::string original;
  bool existed = false;
  mode_t mode = 0600;
  struct stat info;
  // Held until the file has been replaced.
  const Descriptor file(OpenLockedFile(target.c_str(), &info));
  if (file.get() >= 0) {
    if (!ReadAll(file.get(), &original)) return false;
    existed = true;
    mode = info.st_mode & 07777;
    // Replacing goes by the directory's permissions; a file the user may
    // not write stays as it is, as it would if it were written in place.
    if (access(target.c_str(), W_OK) != 0) return false;
  } else if (errno != ENOENT) {
    return false;
  }

  ProfileDocument document = ProfileDocument::Parse(original);
  change(document);
  const std::string text = document.Serialize();
  if (existed && text == original) return true;
  if (text.size() > kMaxProfileFileSize) return false;
  return ReplaceFile(target, text, mode);
}

}  // namespace

ProfileDocument::Line ProfileDocument::ParseLine(std::string text, std::string ending) {
  Line line;
  line.text = std::move(text);
  line.ending = std::move(ending);
  std::string_view rest = line.text;
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  if (rest.empty()) {
    line.kind = LineKind::kBlank;
    return line;
  }
  if (rest.front() == ';') {
    line.kind = LineKind::kComment;
    return line;
  }
  if (rest.front() == '[') {
    const size_t close = rest.find(']');
    if (close != std::string_view::npos) {
      line.kind = LineKind::kSection;
      line.name = Trim(rest.substr(1, close - 1));
      return line;
    }
  }
  const size_t equals = rest.find('=');
  if (equals != std::string_view::npos) {
    line.kind = LineKind::kKey;
    line.name = Trim(rest.substr(0, equals));
    line.value = Unquote(Trim(rest.substr(equals + 1)));
  }
  return line;
}

ProfileDocument ProfileDocument::Parse(std::string_view text) {
  ProfileDocument document;
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    document.byteOrderMark_ = kByteOrderMark;
    text.remove_prefix(kByteOrderMark.size());
  }
  while (!text.empty()) {
    const size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      document.lines_.push_back(ParseLine(std::string(text), std::string()));
      break;
    }
    const size_t endingLength =
        (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
    document.lines_.push_back(
        ParseLine(std::string(text.substr(0, end)), std::string(text.substr(end, endingLength))));
    text.remove_prefix(end + endingLength);
  }
  return document;
}

bool ProfileDocument::Load(const char* path) {
  *this = ProfileDocument();
  if (path == nullptr || path[0] == '\0') return false;
  struct stat info;
  const int fd = OpenRegularFile(path, &info);
  if (fd < 0) return false;
  std::string text;
  text.reserve(static_cast<size_t>(info.st_size));
  const bool read = ReadAll(fd, &text);
  close(fd);
  if (!read) return false;
  *this = Parse(text);
  return true;
}

ProfileDocument::SectionRange ProfileDocument::FindSection(std::string_view section) const {
  SectionRange range;
  section = Trim(section);
  size_t index = 0;
  // Lines before the first header form the section with the empty name.
  if (section.empty()) {
    range.found = true;
    while (index < lines_.size() && lines_[index].kind != LineKind::kSection) ++index;
    range.end = index;
    return range;
  }
  for (; index < lines_.size(); ++index) {
    if (lines_[index].kind == LineKind::kSection && SameName(lines_[index].name, section)) break;
  }
  if (index == lines_.size()) return range;
  range.found = true;
  range.header = index;
  range.begin = index + 1;
  range.end = range.begin;
  while (range.end < lines_.size() && lines_[range.end].kind != LineKind::kSection) ++range.end;
  return range;
}

const ProfileDocument::Line* ProfileDocument::FindKey(const char* section, const char* key) const {
  if (section == nullptr || key == nullptr) return nullptr;
  const SectionRange range = FindSection(section);
  if (!range.found) return nullptr;
  const std::string_view name = Trim(key);
  for (size_t i = range.begin; i < range.end; ++i) {
    if (lines_[i].kind == LineKind::kKey && SameName(lines_[i].name, name)) return &lines_[i];
  }
  return nullptr;
}

size_t ProfileDocument::ReadString(const char* section, const char* key, const char* defaultText,
                                   char* out, size_t outSize) const {
  if (out == nullptr || outSize == 0) return 0;
  if (const Line* line = FindKey(section, key)) {
    std::string_view value = line->value;
    return CopyTextBounded(out, outSize, value.substr(0, value.find('\0')));
  }
  std::string_view fallback = defaultText != nullptr ? defaultText : "";
  fallback = fallback.substr(0, Utf8PrefixLength(fallback, outSize - 1));
  while (!fallback.empty() && IsBlank(fallback.back())) fallback.remove_suffix(1);
  return CopyTextBounded(out, outSize, fallback);
}

int ProfileDocument::ReadInt(const char* section, const char* key, int defaultValue) const {
  const Line* line = FindKey(section, key);
  if (line == nullptr || line->value.empty()) return defaultValue;
  return TextToInt(line->value.c_str());
}

void ProfileDocument::WriteString(const char* section, const char* key, const char* value) {
  if (!IsWritableSection(section) || !IsWritableKey(key) || value == nullptr) return;
  const std::string_view name = Trim(key);
  const SectionRange range = FindSection(section);
  if (range.found) {
    size_t insertAt = range.begin;
    for (size_t i = range.begin; i < range.end; ++i) {
      Line& line = lines_[i];
      if (line.kind != LineKind::kKey) continue;
      if (SameName(line.name, name)) {
        // The file's spelling of the key is kept, and the line's own ending.
        line = ParseLine(KeyLine(line.name, value), std::move(line.ending));
        return;
      }
      insertAt = i + 1;
    }
    if (insertAt > 0 && lines_[insertAt - 1].ending.empty()) lines_[insertAt - 1].ending = kLineEnd;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt),
                  ParseLine(KeyLine(name, value), std::string(kLineEnd)));
    return;
  }
  if (!lines_.empty() && lines_.back().ending.empty()) lines_.back().ending = kLineEnd;
  std::string header = "[";
  header += Trim(section);
  header += ']';
  lines_.push_back(ParseLine(std::move(header), std::string(kLineEnd)));
  lines_.push_back(ParseLine(KeyLine(name, value), std::string(kLineEnd)));
}

std::string ProfileDocument::Serialize() const {
  size_t size = byteOrderMark_.size();
  for (const Line& line : lines_) size += line.text.size() + line.ending.size();
  std::string text;
  text.reserve(size);
  text += byteOrderMark_;
  for (const Line& line : lines_) {
    text += line.text;
    text += line.ending;
  }
  return text;
}

size_t ReadProfileString(const char* section, const char* key, const char* defaultText, char* out,
                         size_t outSize, const char* path) {
  ProfileDocument document;
  document.Load(path);
  return document.ReadString(section, key, defaultText, out, outSize);
}

int ReadProfileInt(const char* section, const char* key, int defaultValue, const char* path) {
  ProfileDocument document;
  document.Load(path);
  return document.ReadInt(section, key, defaultValue);
}

bool WriteProfileString(const char* section, const char* key, const char* value, const char* path) {
  if (!IsWritableSection(section) || !IsWritableKey(key) || value == nullptr) return false;
  return UpdateProfileFile(
      path, [&](ProfileDocument& document) { document.WriteString(section, key, value); });
}

bool WriteProfileSection(const char* section, const ProfileEntry* entries, size_t count,
                         const char* path) {
  if (!IsWritableSection(section) || (entries == nullptr && count > 0)) return false;
  for (size_t i = 0; i < count; ++i) {
    if (!IsWritableKey(entries[i].key) || entries[i].value == nullptr) return false;
  }
  if (count == 0) return true;
  return UpdateProfileFile(path, [&](ProfileDocument& document) {
    for (size_t i = 0; i < count; ++i)
      document.WriteString(section, entries[i].key, entries[i].value);
  });
}

void SetProfileWaitHook(ProfileWaitHook hook) {
  g_waitHook = hook;
}

ProfileSaveDeadline::ProfileSaveDeadline(long maxWaitMs)
    : hadDeadline_(g_saveDeadlineSet), previous_(g_saveDeadline) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxWaitMs);
  if (!g_saveDeadlineSet || deadline < g_saveDeadline) g_saveDeadline = deadline;
  g_saveDeadlineSet = true;
}

ProfileSaveDeadline::~ProfileSaveDeadline() {
  g_saveDeadlineSet = hadDeadline_;
  g_saveDeadline = previous_;
}
