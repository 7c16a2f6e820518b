#pragma once
// A fresh directory for one test, removed with everything in it when the
// fixture goes away. Tests write only here, never into the working directory.
#include <optional>
#include <string>
#include <string_view>

class TempDir {
 public:
  // Creates a unique directory under $TMPDIR (or /tmp).
  TempDir();
  // Creates it under `base` instead (for example a memory file system, for
  // tests whose many flushed writes would only wait on the disk).
  explicit TempDir(const char* base);
  // Restores KERV_WINDIR when it was redirected, then removes the directory
  // recursively (also subdirectories a test made unreadable).
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The directory, without a trailing '/'.
  const std::string& path() const { return path_; }

  // path() + "/" + name.
  std::string File(std::string_view name) const;

  // Writes `content` to File(name) as it is (binary). Returns the full path.
  std::string WriteFile(std::string_view name, std::string_view content) const;

  // The whole content of a file, or an empty text when it cannot be read.
  static std::string ReadFile(const std::string& fullPath);

  // Makes this directory the "Windows directory" (KERV_WINDIR) until the
  // fixture is destroyed; the previous value is put back then.
  void UseAsWindowsDirectory();

 private:
  std::string path_;
  bool windirSet_ = false;
  std::optional<std::string> previousWindir_;
};
