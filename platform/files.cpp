/*
 * Implements the declared file services with POSIX calls. Every function that returns a path
 * builds it as a std::string and writes it through CopyWhole, so the caller gets either the whole
 * text or an empty buffer and 0. GetFullPath and CreateTempFile accept both '/' and '\\' as
 * separators. CreateTempFile creates its file exclusively, so the name it returns is already taken
 * by this process. GetWindowsDirectory keeps a resolved relative KERV_WINDIR in function statics,
 * and every later call reuses it.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"
#include "platform/text.h"

namespace {

// Copies a whole text or nothing: a path cut short would name another file.
size_t CopyWhole(char* out, size_t outSize, std::string_view text) {
  if (out == nullptr || outSize == 0) return 0;
  // One byte is kept for the terminator, so text must be shorter than outSize: with outSize 5,
  // "/tmp" fits but "/tmp/" gives an empty buffer and 0.
  if (text.size() >= outSize) {
    out[0] = '\0';
    return 0;
  }
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  return text.size();
}

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

std::string CurrentDirectory() {
  std::vector<char> buffer(256);
  // getcwd fails with ERANGE while the buffer is too small, so the size doubles (256, 512, …). Any
  // other failure yields an empty string, which callers treat as failure.
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return std::string();
    buffer.resize(buffer.size() * 2);
  }
  return std::string(buffer.data());
}

}  // namespace

bool FileExists(const char* path) {
  struct stat info;
  return path != nullptr && path[0] != '\0' && stat(path, &info) == 0;
}

size_t GetTempDirectory(char* out, size_t outSize) {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string directory = (tmpdir != nullptr && tmpdir[0] != '\0') ? tmpdir : "/tmp";
  // Both choices above are non-empty, so back() is always valid here.
  if (directory.back() != '/') directory += '/';
  return CopyWhole(out, outSize, directory);
}

size_t CreateTempFile(const char* directory, const char* prefix, char* out, size_t outSize) {
  // Clearing first makes every later early return leave an empty buffer.
  if (out != nullptr && outSize > 0) out[0] = '\0';
  if (directory == nullptr || directory[0] == '\0' || out == nullptr || outSize == 0) return 0;
  std::string base = directory;
  if (!IsSeparator(base.back())) base += '/';
  std::string_view shortPrefix = prefix != nullptr ? prefix : "";
  // At most three characters are used. A prefix that still holds '/' would place the file in
  // another directory, so it is refused.
  shortPrefix = shortPrefix.substr(0, 3);
  if (shortPrefix.find('/') != std::string_view::npos) return 0;
  base += shortPrefix;

  // Start somewhere unlikely to be taken and walk the 16-bit range.
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  // The walk wraps modulo 0x10000, so each nonzero number is tried at most once. For example,
  // start 0xFFFE tries FFFE and FFFF, skips 0, then tries 1. "%X" gives one to four uppercase
  // digits, so hex[8] is large enough.
  const unsigned start =
      (static_cast<unsigned>(getpid()) * 2654435761u ^ static_cast<unsigned>(now.tv_nsec)) & 0xFFFF;
  for (unsigned attempt = 0; attempt < 0x10000; ++attempt) {
    const unsigned number = (start + attempt) & 0xFFFF;
    if (number == 0) continue;
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", number);
    std::string name = base + hex + ".tmp";
    // A name that does not fit the caller's buffer ends the search with 0.
    if (name.size() >= outSize) return 0;
    // O_EXCL makes a taken name fail with EEXIST, and the loop then moves on. O_NOFOLLOW refuses a
    // symbolic link planted at the name. The umask still applies to mode 0600.
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      return CopyWhole(out, outSize, name);
    }
    // Any other error, such as a missing directory or no permission, ends the search at once.
    if (errno != EEXIST) return 0;
  }
  return 0;
}

bool DeleteFileAt(const char* path) {
  return path != nullptr && unlink(path) == 0;
}

int CreateOneDirectory(const char* path) {
  if (path == nullptr || path[0] == '\0') return kErrorPathNotFound;
  if (mkdir(path, 0700) == 0) return kErrorSuccess;
  // Maps errno to PlatformError. For example, a missing parent gives ENOENT, which becomes
  // kErrorPathNotFound (3).
  switch (errno) {
    case EEXIST:
      return kErrorAlreadyExists;
    case ENOENT:
    case ENOTDIR:
      return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kErrorAccessDenied;
    case ENAMETOOLONG:
      return kErrorFilenameTooLong;
    default:
      return kErrorGeneral;
  }
}

size_t GetCurrentDir(char* out, size_t outSize) {
  return CopyWhole(out, outSize, CurrentDirectory());
}

bool SetCurrentDir(const char* path) {
  return path != nullptr && path[0] != '\0' && chdir(path) == 0;
}

size_t GetFullPath(const char* path, char* out, size_t outSize) {
  if (path == nullptr || path[0] == '\0') return CopyWhole(out, outSize, "");
  std::string_view input = path;
  std::string joined;
  // A path that does not start with a separator is joined to the current directory.
  if (!IsSeparator(input.front())) {
    joined = CurrentDirectory();
    if (joined.empty()) return CopyWhole(out, outSize, "");
    joined += '/';
  }
  joined += input;

  // Both separators end an element; '.' and '..' are resolved by name only.
  std::vector<std::string_view> elements;
  // Example: with the working directory "/home/a", the input "..\\b\\" joins to "/home/a/..\\b\\".
  // The ".." removes "a", and the kept trailing separator gives "/home/b/".
  std::string_view rest = joined;
  while (!rest.empty()) {
    size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    std::string_view element = rest.substr(0, end);
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
    if (element.empty() || element == ".") continue;
    if (element == "..") {
      // ".." at the root stays at the root, so "/../x" becomes "/x".
      if (!elements.empty()) elements.pop_back();
      continue;
    }
    elements.push_back(element);
  }
  std::string full;
  for (std::string_view element : elements) {
    full += '/';
    full += element;
  }
  // No elements left, as with "/" or "/..", gives "/".
  if (full.empty() || IsSeparator(input.back())) full += '/';
  return CopyWhole(out, outSize, full);
}

size_t GetProgramPath(char* out, size_t outSize) {
  std::vector<char> buffer(4096);
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink writes no terminator, and a length equal to the buffer may be cut short, so that case
  // counts as failure.
  if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) {
    return CopyWhole(out, outSize, "");
  }
  return CopyWhole(out, outSize, std::string_view(buffer.data(), static_cast<size_t>(length)));
}

size_t GetWindowsDirectory(char* out, size_t outSize) {
  std::string directory;
  const char* windir = std::getenv("KERV_WINDIR");
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (windir != nullptr && windir[0] != '\0') {
    directory = windir;
    if (directory[0] != '/') {
      // Relative to the directory the program was started in, resolved the
      // first time it is asked for: the records stay where they were even
      // when the working directory changes during the run.
      static std::string relative;
      static std::string resolved;
      // The path is resolved again only when the KERV_WINDIR text differs from the one resolved
      // before.
      if (relative != directory || resolved.empty()) {
        char start[4096];
        if (getcwd(start, sizeof start) == nullptr) return CopyWhole(out, outSize, "");
        relative = directory;
        resolved = std::string(start) + "/" + directory;
      }
      directory = resolved;
    }
  } else if (dataHome != nullptr && dataHome[0] == '/') {
    // A relative XDG_DATA_HOME is invalid and ignored, as the XDG rules say.
    directory = dataHome;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
      // With HOME unset or empty, the home directory comes from the user's passwd entry.
      const passwd* entry = getpwuid(getuid());
      home = entry != nullptr ? entry->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] == '\0') return CopyWhole(out, outSize, "");
    directory = home;
    if (directory.back() != '/') directory += '/';
    directory += ".local/share";
  }
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  return CopyWhole(out, outSize, directory);
}
