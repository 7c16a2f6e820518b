/*
 * Tests the platform file helpers: existence checks, temp directory and temp file creation,
 * deletion, single-directory creation with platform error codes, current directory and full-path
 * resolution, the program path, and the windows directory taken from the environment. Two scope
 * guards put back process-wide state on destruction, so a test that changes the environment or the
 * working directory does not leak it into later tests. Many helpers are expected to return the
 * length written, or 0 with an emptied buffer when the result does not fit. Tests that clear the
 * umask restore it right after the call being checked.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <regex>
#include <string>

#include "platform/errors.h"
#include "support/temp_dir.h"

namespace {

// Sets or clears environment variables for one scope.
class EnvironmentOverride {
 public:
  // Replays saved values newest first, so a variable set twice in one scope ends as it was before
  // the first Set; e.g. TMPDIR unset, then set to "/var/tmp" and "/some/dir/", is reset to
  // "/var/tmp" and then unset.
  ~EnvironmentOverride() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }
  void Set(const char* name, const char* value) {
    const char* previous = std::getenv(name);
    // The getenv result is copied into a string now, because a later setenv may overwrite the
    // memory it points to.
    saved_.emplace_back(name, previous ? std::optional<std::string>(previous) : std::nullopt);
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }

 private:
  // Pairs of name and earlier value in Set order; nullopt means the variable was unset.
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Makes a directory current for one scope.
class CurrentDirectoryOverride {
 public:
  // Saves the working directory before switching so the destructor can switch back.
  explicit CurrentDirectoryOverride(const std::string& path) {
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) != nullptr) previous_ = buffer;
    EXPECT_TRUE(SetCurrentDir(path.c_str()));
  }
  ~CurrentDirectoryOverride() { EXPECT_TRUE(SetCurrentDir(previous_.c_str())); }

 private:
  std::string previous_;
};

// Keeps the permission, setuid, setgid and sticky bits; a failed stat yields 0, which matches none
// of the modes these tests expect.
mode_t ModeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

TEST(FilesTest, FileExistsForFilesAndDirectories) {
  TempDir dir;
  const std::string file = dir.WriteFile("a.txt", "x");
  EXPECT_TRUE(FileExists(file.c_str()));
  EXPECT_TRUE(FileExists(dir.path().c_str()));
  EXPECT_FALSE(FileExists(dir.File("none").c_str()));
  // An empty path and a null path both count as absent rather than failing.
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists(nullptr));
}

TEST(FilesTest, TempDirectoryComesFromTmpdirAndEndsInSlash) {
  EnvironmentOverride environment;
  char out[256];
  environment.Set("TMPDIR", "/var/tmp");
  // "/var/tmp" is 8 characters; a slash is appended, giving 9.
  EXPECT_EQ(GetTempDirectory(out, sizeof out), 9u);
  EXPECT_STREQ(out, "/var/tmp/");
  environment.Set("TMPDIR", "/some/dir/");
  GetTempDirectory(out, sizeof out);
  EXPECT_STREQ(out, "/some/dir/");
  environment.Set("TMPDIR", nullptr);
  GetTempDirectory(out, sizeof out);
  EXPECT_STREQ(out, "/tmp/");
  // "/tmp/" needs 6 bytes with its terminator, so a 5-byte buffer fails and is emptied.
  EXPECT_EQ(GetTempDirectory(out, 5), 0u) << "does not fit";
  EXPECT_STREQ(out, "");
}

TEST(FilesTest, CreateTempFileMakesAnEmptyOwnerOnlyFileWithAUniqueName) {
  TempDir dir;
  // A zero umask means the mode read back is exactly the mode the call requested.
  const mode_t previous = umask(0);
  char first[256];
  char second[256];
  ASSERT_GT(CreateTempFile(dir.path().c_str(), "STAMP", first, sizeof first), 0u);
  ASSERT_GT(CreateTempFile((dir.path() + "/").c_str(), "STAMP", second, sizeof second), 0u);
  umask(previous);
  // The name keeps at most three characters of the prefix ("STAMP" gives "STA"), adds one to four
  // uppercase hex digits and ".tmp"; a trailing slash on the directory yields no doubled slash.
  const std::regex pattern(dir.path() + "/STA[0-9A-F]{1,4}\\.tmp");
  EXPECT_TRUE(std::regex_match(first, pattern)) << first;
  EXPECT_TRUE(std::regex_match(second, pattern)) << second;
  EXPECT_STRNE(first, second);
  EXPECT_EQ(ModeOf(first), 0600u);
  EXPECT_EQ(TempDir::ReadFile(first), "");

  char shortPrefix[256];
  ASSERT_GT(CreateTempFile(dir.path().c_str(), "k", shortPrefix, sizeof shortPrefix), 0u);
  EXPECT_TRUE(std::regex_match(shortPrefix, std::regex(dir.path() + "/k[0-9A-F]{1,4}\\.tmp")));
}

TEST(FilesTest, CreateTempFileFailsWithoutCreatingAnything) {
  TempDir dir;
  // The "stale" contents show that a failed call clears the output buffer.
  char out[256] = "stale";
  EXPECT_EQ(CreateTempFile(dir.File("missing").c_str(), "KRV", out, sizeof out), 0u);
  EXPECT_STREQ(out, "");
  char small[8] = "stale";
  EXPECT_EQ(CreateTempFile(dir.path().c_str(), "KRV", small, sizeof small), 0u);
  EXPECT_STREQ(small, "");
  // A prefix containing a slash is rejected.
  EXPECT_EQ(CreateTempFile(dir.path().c_str(), "a/b", out, sizeof out), 0u);
  // rmdir succeeds only on an empty directory, proving no failed call left a file; the directory
  // is then recreated so it exists again when dir goes out of scope.
  EXPECT_EQ(rmdir(dir.path().c_str()), 0) << "the directory is still empty";
  EXPECT_EQ(mkdir(dir.path().c_str(), 0700), 0);
}

TEST(FilesTest, DeleteFileAtRemovesFilesOnly) {
  TempDir dir;
  const std::string file = dir.WriteFile("a.txt", "x");
  EXPECT_TRUE(DeleteFileAt(file.c_str()));
  EXPECT_FALSE(FileExists(file.c_str()));
  EXPECT_FALSE(DeleteFileAt(file.c_str()));
  EXPECT_FALSE(DeleteFileAt(dir.path().c_str()));
}

TEST(FilesTest, CreateOneDirectoryReportsPlatformCodes) {
  TempDir dir;
  const mode_t previous = umask(0);
  const std::string made = dir.File("made");
  EXPECT_EQ(CreateOneDirectory(made.c_str()), kErrorSuccess);
  umask(previous);
  EXPECT_EQ(ModeOf(made), 0700u);
  EXPECT_EQ(CreateOneDirectory(made.c_str()), kErrorAlreadyExists);
  EXPECT_EQ(CreateOneDirectory(dir.WriteFile("file", "").c_str()), kErrorAlreadyExists);
  EXPECT_EQ(CreateOneDirectory(dir.File("no/parent").c_str()), kErrorPathNotFound);
  // A regular file used as a parent reports path not found.
  EXPECT_EQ(CreateOneDirectory(dir.File("file/child").c_str()), kErrorPathNotFound);
  EXPECT_EQ(CreateOneDirectory(""), kErrorPathNotFound);
  // Root ignores permission bits, so the access-denied case runs only unprivileged; 0500 gives no
  // write permission.
  if (geteuid() != 0) {
    const std::string locked = dir.File("locked");
    ASSERT_EQ(mkdir(locked.c_str(), 0500), 0);
    EXPECT_EQ(CreateOneDirectory((locked + "/child").c_str()), kErrorAccessDenied);
  }
}

TEST(FilesTest, CurrentDirectoryAndFullPaths) {
  TempDir dir;
  char real[4096];
  // realpath resolves symlinks in the temp path so it compares equal to what the working directory
  // reports.
  ASSERT_NE(realpath(dir.path().c_str(), real), nullptr);
  const std::string base = real;
  CurrentDirectoryOverride current(base);
  char out[4096];
  ASSERT_GT(GetCurrentDir(out, sizeof out), 0u);
  EXPECT_EQ(std::string(out), base);
  EXPECT_EQ(GetCurrentDir(out, 2), 0u);
  EXPECT_FALSE(SetCurrentDir(dir.File("missing").c_str()));

  // Backslashes act as separators, "." and ".." collapse, ".." never climbs above the root,
  // repeated slashes merge and a trailing slash is kept.
  const struct {
    const char* path;
    std::string expected;
  } cases[] = {
      {"x.ini", base + "/x.ini"},
      {"a/./b/../c.ini", base + "/a/c.ini"},
      {"..\\other\\id.ini", base.substr(0, base.rfind('/')) + "/other/id.ini"},
      {"/x/../y", "/y"},
      {"/../..", "/"},
      {"//a//b/", "/a/b/"},
      {"sub/", base + "/sub/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(GetFullPath(c.path, out, sizeof out), c.expected.size());
    EXPECT_EQ(std::string(out), c.expected);
  }
  // The result needs base.size() + 7 bytes with its terminator, so base.size() + 3 is too small.
  EXPECT_EQ(GetFullPath("x.ini", out, base.size() + 3), 0u) << "does not fit";
  EXPECT_STREQ(out, "");
  EXPECT_EQ(GetFullPath("", out, sizeof out), 0u);
}

TEST(FilesTest, ProgramPathNamesThisExecutable) {
  char out[4096];
  ASSERT_GT(GetProgramPath(out, sizeof out), 0u);
  // Relies on the test binary being named platform_files_test.
  EXPECT_TRUE(std::string(out).ends_with("/platform_files_test")) << out;
  EXPECT_EQ(out[0], '/');
  char small[4];
  EXPECT_EQ(GetProgramPath(small, sizeof small), 0u);
}

// KERV_WINDIR wins unless empty, with a trailing slash dropped except for "/"; next comes
// XDG_DATA_HOME, skipped when relative; last comes HOME plus "/.local/share", with any trailing
// slash on HOME removed first.
TEST(FilesTest, WindowsDirectoryFollowsTheEnvironment) {
  const struct {
    const char* windir;
    const char* dataHome;
    const char* home;
    const char* expected;
  } cases[] = {
      {"/opt/win", "/data", "/home/u", "/opt/win"},
      {"/opt/win/", nullptr, "/home/u", "/opt/win"},
      {"/", nullptr, "/home/u", "/"},
      {"", "/data/", "/home/u", "/data"},
      {nullptr, "relative", "/home/u", "/home/u/.local/share"},
      {nullptr, nullptr, "/home/u/", "/home/u/.local/share"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // A new override per row restores all three variables at the end of each iteration.
    EnvironmentOverride environment;
    environment.Set("KERV_WINDIR", c.windir);
    environment.Set("XDG_DATA_HOME", c.dataHome);
    environment.Set("HOME", c.home);
    char out[256];
    EXPECT_EQ(GetWindowsDirectory(out, sizeof out), std::strlen(c.expected));
    EXPECT_STREQ(out, c.expected);
  }
  TempDir dir;
  dir.UseAsWindowsDirectory();
  char out[4096];
  GetWindowsDirectory(out, sizeof out);
  EXPECT_EQ(std::string(out), dir.path());
}

// A relative KERV_WINDIR is resolved against the working directory at the first call and that
// result is kept, so the later chdir does not change it.
TEST(FilesTest, ARelativeWindowsDirectoryStaysWhereTheRunStarted) {
  TempDir first;
  TempDir second;
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  EnvironmentOverride environment;
  environment.Set("KERV_WINDIR", "records/");
  ASSERT_EQ(chdir(first.path().c_str()), 0);
  char out[4096];
  GetWindowsDirectory(out, sizeof out);
  EXPECT_EQ(std::string(out), first.path() + "/records");
  // The working directory changes; the records do not move with it.
  ASSERT_EQ(chdir(second.path().c_str()), 0);
  GetWindowsDirectory(out, sizeof out);
  EXPECT_EQ(std::string(out), first.path() + "/records");
  // Returns to the starting directory so later tests run from where they began.
  ASSERT_EQ(chdir(previous), 0);
}

}  // namespace
