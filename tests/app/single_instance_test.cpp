// The single-instance guard of the real kerv32 program: a second copy never
// waits long whatever the first one does, the runtime directory is used only
// when it is private, an ending signal cancels the run, and the lock and the
// socket go away with the copy that made them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/wizard_run.h"

namespace {

namespace fs = std::filesystem;

constexpr char kProduct[] = "LantGame/HarbGame/StarHarb";
constexpr char kClient[] = "Kerv Client Program Info";
constexpr char kCancelThenLater[] = "expect 128\nclick 2\nexpect 120\nclick 1\n";

bool Has(const std::string& text, std::string_view what) {
  return text.find(what) != std::string::npos;
}

bool WaitForPath(const std::string& path) {
  for (int i = 0; i < 1000; ++i) {
    if (fs::exists(fs::symlink_status(path))) return true;
    usleep(10 * 1000);
  }
  return false;
}

// Starts `wizard` with its script a FIFO: it takes the lock and then waits
// until the test writes the script.
bool StartWaiting(WizardProcess& wizard, const std::string& runDirectory) {
  if (mkfifo(wizard.ScriptPath().c_str(), 0600) != 0) return false;
  return wizard.Start() && WaitForPath(runDirectory + "/kerv32.sock");
}

bool FeedScript(const WizardProcess& wizard, const char* script) {
  std::FILE* fifo = std::fopen(wizard.ScriptPath().c_str(), "w");
  if (fifo == nullptr) return false;
  std::fputs(script, fifo);
  return std::fclose(fifo) == 0;
}

// A listening socket at `path`, as another user could plant one.
int PlantSocket(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (descriptor < 0 ||
      bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(descriptor, 8) != 0) {
    return -1;
  }
  return descriptor;
}

// A locked file at `path`, as a copy that runs would hold it.
int PlantLock(const std::string& path) {
  int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (descriptor >= 0 && flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

class SingleInstanceAppTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(SingleInstanceAppTest, StoppedFirstCopyHoldsNoLaterCopyUp) {
  WizardProcess first(dir_, TestConfiguration());
  const std::string run = dir_.File("run");
  ASSERT_TRUE(StartWaiting(first, run));
  ASSERT_TRUE(first.Signal(SIGSTOP));

  // More copies than the first copy's queue of waiting connections holds.
  constexpr int kCopies = 20;
  std::vector<std::unique_ptr<TempDir>> dirs;
  std::vector<std::unique_ptr<WizardProcess>> copies;
  for (int i = 0; i < kCopies; ++i) {
    dirs.push_back(std::make_unique<TempDir>());
    copies.push_back(std::make_unique<WizardProcess>(*dirs.back(), TestConfiguration()));
    copies.back()->UseRuntimeDirectory(run);
    copies.back()->CaptureStandardError();
    dirs.back()->WriteFile("script.txt", kCancelThenLater);
    ASSERT_TRUE(copies.back()->Start());
  }
  // Each gives up after 2 s; started side by side, all are done well within
  // 10 s.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int unanswered = 0;
  for (int i = 0; i < kCopies; ++i) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    EXPECT_EQ(copies[i]->WaitWithin(std::max<int>(0, static_cast<int>(left.count()))), 0)
        << "copy " << i;
    EXPECT_FALSE(fs::exists(dirs[i]->File("transcript.txt"))) << "copy " << i << " ran a session";
    std::string error = copies[i]->StandardError();
    if (Has(error, "kerv32: another copy of the wizard runs but did not answer")) {
      ++unanswered;
    } else {
      EXPECT_EQ(error, "") << "copy " << i;
    }
  }
  EXPECT_GT(unanswered, 0) << "the first copy's queue never filled";

  ASSERT_TRUE(first.Signal(SIGCONT));
  ASSERT_TRUE(FeedScript(first, kCancelThenLater));
  ASSERT_EQ(first.WaitWithin(20000), 0) << first.Transcript();
  EXPECT_TRUE(Has(first.Transcript(), "forward dialog 128")) << first.Transcript();
}

// A runtime directory that another user could have planted a lock and a
// socket in: the wizard says so, runs its session in its private directory
// under the temporary directory, and never asks the planted socket.
TEST_F(SingleInstanceAppTest, RuntimeDirectoryThatIsNotPrivateIsPassedOver) {
  struct Case {
    const char* name;
    fs::perms mode;
    bool links;  // the lock and the socket are symbolic links to planted ones
    const char* why;
  };
  const Case cases[] = {
      {"sticky and writable by all", fs::perms::all | fs::perms::sticky_bit, false,
       "is not private to this user"},
      {"writable by all", fs::perms::all, false, "is not private to this user"},
      {"writable by the group", fs::perms::owner_all | fs::perms::group_all, false,
       "is not private to this user"},
      {"lock and socket are links", fs::perms::owner_all, true,
       "holds a symbolic link kerv32.lock"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WizardProcess wizard(dir, TestConfiguration());
    const std::string shared = dir.File("shared");
    fs::create_directory(shared);
    fs::permissions(shared, c.mode);
    wizard.UseRuntimeDirectory(shared);
    wizard.CaptureStandardError();
    std::string lockPath = shared + "/kerv32.lock";
    std::string socketPath = shared + "/kerv32.sock";
    if (c.links) {
      lockPath = dir.File("planted.lock");
      socketPath = dir.File("planted.sock");
      fs::create_symlink(lockPath, shared + "/kerv32.lock");
      fs::create_symlink(socketPath, shared + "/kerv32.sock");
    }
    int lock = PlantLock(lockPath);
    int planted = PlantSocket(socketPath);
    ASSERT_GE(lock, 0) << c.name;
    ASSERT_GE(planted, 0) << c.name;

    EXPECT_EQ(wizard.Run(kCancelThenLater), 0) << c.name << "\n" << wizard.StandardError();
    EXPECT_TRUE(Has(wizard.Transcript(), "end dialog 120 result 1")) << c.name;
    const std::string fallback = wizard.TempDirectory() + "/kerv32-" + std::to_string(getuid());
    EXPECT_TRUE(Has(wizard.StandardError(), "kerv32: the runtime directory " + shared + " " +
                                                c.why + "; using " + fallback + " instead\n"))
        << c.name << "\n"
        << wizard.StandardError();
    EXPECT_EQ(fs::status(fallback).permissions(), fs::perms::owner_all) << c.name;
    pollfd asked{planted, POLLIN, 0};
    EXPECT_EQ(poll(&asked, 1, 0), 0) << c.name << ": the planted socket was asked";
    close(planted);
    close(lock);
  }
}

// SIGTERM, SIGINT and SIGHUP while the wizard waits end the run as Cancel:
// the pages end with 2 whatever the script would have done, the cancel is
// recorded, and the lock and the socket are gone.
TEST_F(SingleInstanceAppTest, EndingSignalCancelsTheRunAndCleansUp) {
  const std::pair<int, const char*> signals[] = {
      {SIGTERM, "TERM"}, {SIGINT, "INT"}, {SIGHUP, "HUP"}};
  for (const auto& [signalNumber, name] : signals) {
    TempDir dir;
    WizardProcess wizard(dir, TestConfiguration());
    wizard.CaptureStandardError();
    ASSERT_TRUE(StartWaiting(wizard, dir.File("run"))) << name;
    ASSERT_TRUE(wizard.Signal(signalNumber)) << name;
    // Obeyed, this would register by mail.
    ASSERT_TRUE(FeedScript(wizard, "expect 128\nclick 427\nexpect 113\nclick 1\n")) << name;
    ASSERT_EQ(wizard.WaitWithin(20000), 0) << name << "\n" << wizard.StandardError();

    std::string transcript = wizard.Transcript();
    EXPECT_TRUE(Has(transcript, "end dialog 128 result 2")) << name << "\n" << transcript;
    EXPECT_TRUE(Has(transcript, "unused line 2 click 427")) << name << "\n" << transcript;
    EXPECT_EQ(ReadRecord(wizard.DataFile(kProduct), kClient, "program exit code"),
              "IDCANCEL ;unsuccessful registration")
        << name;
    EXPECT_EQ(ReadRecord(wizard.DataFile(kProduct), kClient, "launch count"), "1") << name;
    EXPECT_TRUE(Has(wizard.StandardError(), std::string("kerv32: ended by signal ") + name +
                                                "; the registration was cancelled\n"))
        << name << "\n"
        << wizard.StandardError();
    EXPECT_TRUE(fs::is_empty(dir.File("run"))) << name << ": the lock or the socket was left";
  }
}

// Every way a run ends on its own leaves the runtime directory empty.
TEST_F(SingleInstanceAppTest, NormalEndRemovesTheLockAndTheSocket) {
  for (const char* script : {kCancelThenLater, "expect 128\nclick 427\nexpect 113\nclick 1\n"}) {
    TempDir dir;
    WizardProcess wizard(dir, TestConfiguration());
    ASSERT_EQ(wizard.Run(script), 0) << wizard.Transcript();
    EXPECT_TRUE(fs::is_empty(dir.File("run"))) << script;
  }
  // So does a run its script stops.
  TempDir dir;
  WizardProcess wizard(dir, TestConfiguration());
  ASSERT_EQ(wizard.Run("expect 999\n"), 3) << wizard.Transcript();
  EXPECT_TRUE(fs::is_empty(dir.File("run")));
}

// A runtime directory so deep that the socket's path does not fit a socket
// address: the first copy runs without a socket and says so; a second copy
// says why it could not bring the first forward, and ends with 0.
TEST_F(SingleInstanceAppTest, RuntimePathTooLongForTheSocketIsExplained) {
  const std::string deep = dir_.File(std::string(60, 'r') + "/" + std::string(60, 's'));
  fs::create_directories(deep);
  fs::permissions(deep, fs::perms::owner_all);
  WizardProcess first(dir_, TestConfiguration());
  first.UseRuntimeDirectory(deep);
  first.CaptureStandardError();
  ASSERT_EQ(mkfifo(first.ScriptPath().c_str(), 0600), 0);
  ASSERT_TRUE(first.Start());
  // The first copy says so once it holds the lock.
  const char kTooLong[] =
      "kerv32: the runtime directory path is too long for the activation socket";
  for (int i = 0; i < 1000 && !Has(first.StandardError(), kTooLong); ++i) usleep(10 * 1000);
  ASSERT_TRUE(Has(first.StandardError(), kTooLong)) << first.StandardError();

  TempDir otherDir;
  WizardProcess second(otherDir, TestConfiguration());
  second.UseRuntimeDirectory(deep);
  second.CaptureStandardError();
  EXPECT_EQ(second.Run(kCancelThenLater), 0);
  EXPECT_FALSE(fs::exists(otherDir.File("transcript.txt"))) << "the second copy ran a session";
  EXPECT_TRUE(Has(second.StandardError(), std::string(kTooLong) + " (" + deep + ")"))
      << second.StandardError();

  ASSERT_TRUE(FeedScript(first, kCancelThenLater));
  ASSERT_EQ(first.WaitWithin(20000), 0);
  EXPECT_FALSE(Has(first.Transcript(), "forward dialog")) << first.Transcript();
  EXPECT_TRUE(fs::is_empty(deep));
}

}  // namespace
