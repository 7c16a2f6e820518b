/*
 * Creates a unique directory with mkdtemp under TMPDIR, or under a given base, and builds paths
 * inside it. It writes and reads whole files there. On destruction it puts KERV_WINDIR back if
 * UseAsWindowsDirectory changed it, then deletes the tree depth-first. The old value is saved only
 * on the first redirect, so repeated calls still restore the value from before the first one.
 */
#include "temp_dir.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// Uses lstat, so a symbolic link is unlinked itself and never followed into its target. Names are
// collected and closedir is called before any removal, so the directory is not changed while
// readdir walks it.
void RemoveTree(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return;
  if (!S_ISDIR(info.st_mode)) {
    unlink(path.c_str());
    return;
  }
  // A test may have taken the permissions away to provoke an error.
  chmod(path.c_str(), 0700);
  std::vector<std::string> names;
  if (DIR* dir = opendir(path.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  for (const std::string& name : names) RemoveTree(path + "/" + name);
  rmdir(path.c_str());
}

}  // namespace

TempDir::TempDir() : TempDir(std::getenv("TMPDIR")) {}

TempDir::TempDir(const char* base) {
  // An unset or empty base falls back to /tmp. Trailing slashes are dropped but a lone "/" is
  // kept, so base "/" gives "/kerv-test-XXXXXX".
  std::string pattern = (base != nullptr && base[0] != '\0') ? base : "/tmp";
  while (pattern.size() > 1 && pattern.back() == '/') pattern.pop_back();
  pattern += "/kerv-test-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // When mkdtemp fails, path_ stays empty and the destructor removes nothing.
  if (mkdtemp(buffer.data()) != nullptr) path_ = buffer.data();
}

TempDir::~TempDir() {
  if (windirSet_) {
    if (previousWindir_) {
      setenv("KERV_WINDIR", previousWindir_->c_str(), 1);
    } else {
      unsetenv("KERV_WINDIR");
    }
  }
  if (!path_.empty()) RemoveTree(path_);
}

std::string TempDir::File(std::string_view name) const {
  std::string full = path_;
  full += '/';
  full += name;
  return full;
}

std::string TempDir::WriteFile(std::string_view name, std::string_view content) const {
  std::string full = File(name);
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  return full;
}

std::string TempDir::ReadFile(const std::string& fullPath) {
  std::ifstream in(fullPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void TempDir::UseAsWindowsDirectory() {
  if (!windirSet_) {
    const char* previous = std::getenv("KERV_WINDIR");
    if (previous != nullptr) previousWindir_ = previous;
    windirSet_ = true;
  }
  setenv("KERV_WINDIR", path_.c_str(), 1);
}
