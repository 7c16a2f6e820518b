// The real kerv32 program with a configuration file or a record file that is
// no profile file at all: a FIFO, or a file far too large. The session runs
// to its end at once, as with a missing file, and the odd file stays as it
// was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "support/temp_dir.h"
#include "support/wizard_run.h"

namespace {

constexpr char kProduct[] = "LantGame/HarbGame/StarHarb";
constexpr char kCompany[] = "LantGame";
constexpr char kClient[] = "Kerv Client Program Info";
constexpr char kCancelThenOk[] = "expect 128\nclick 2\nexpect 120\nclick 1\n";

bool IsFifo(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

off_t SizeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

// Runs the wizard on the script; false when it did not end within `limit`.
// A wizard stuck opening `fifo` is then set free by opening it for writing
// (again and again, as it may open it more than once), so a failing test
// ends instead of hanging.
bool RunsWithin(std::chrono::seconds limit, WizardProcess& wizard, const std::string& fifo,
                int* status) {
  std::atomic<bool> done{false};
  std::thread runner([&] {
    *status = wizard.Run(kCancelThenOk);
    done = true;
  });
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done && std::chrono::steady_clock::now() < deadline) usleep(10 * 1000);
  const bool inTime = done;
  while (!done) {
    const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) close(fd);
    usleep(10 * 1000);
  }
  runner.join();
  return inTime;
}

TEST(ProfileFilesTest, AFifoInPlaceOfAProfileFileDoesNotHoldTheWizard) {
  const struct {
    const char* name;
    // Puts the FIFO in place and returns its path.
    std::function<std::string(const TempDir&, const WizardProcess&)> place;
    // A record file that gets the launch counted (the version level is
    // written only when its directory exists).
    const char* countedAt;
  } cases[] = {
      {"configuration",
       [](const TempDir& dir, const WizardProcess&) {
         const std::string path = dir.File("program/kerv32.ini");
         std::filesystem::remove(path);
         return mkfifo(path.c_str(), 0600) == 0 ? path : std::string();
       },
       ""},
      {"KERV.INI of the product level",
       [](const TempDir&, const WizardProcess& wizard) {
         const std::string path = wizard.DataFile(kProduct);
         std::filesystem::create_directories(std::filesystem::path(path).parent_path());
         return mkfifo(path.c_str(), 0600) == 0 ? path : std::string();
       },
       kCompany},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WizardProcess wizard(dir, TestConfiguration());
    wizard.CaptureStandardError();
    const std::string fifo = c.place(dir, wizard);
    ASSERT_FALSE(fifo.empty());
    int status = -1;
    EXPECT_TRUE(RunsWithin(std::chrono::seconds(5), wizard, fifo, &status));
    EXPECT_EQ(status, 0) << wizard.Transcript();
    // Said once, however often the file is read.
    const std::string said = wizard.StandardError();
    const std::string message =
        "kerv32: " + fifo + " is not a regular file; it is taken for a missing file\n";
    EXPECT_NE(said.find(message), std::string::npos) << said;
    EXPECT_EQ(said.find(message), said.rfind(message)) << said;
    EXPECT_NE(wizard.Transcript().find("end dialog 120 result 1"), std::string::npos)
        << wizard.Transcript();
    EXPECT_TRUE(IsFifo(fifo)) << "replaced";
    EXPECT_EQ(ReadRecord(wizard.DataFile(c.countedAt), kClient, "launch count"), "1");
  }
}

TEST(ProfileFilesTest, AConfigurationFarTooLargeIsTakenForAMissingOne) {
  TempDir dir;
  WizardProcess wizard(dir, TestConfiguration());
  const std::string config = dir.File("program/kerv32.ini");
  constexpr off_t kSize = off_t{2} * 1024 * 1024 * 1024;
  ASSERT_EQ(truncate(config.c_str(), kSize), 0);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(wizard.Run(kCancelThenOk), 0) << wizard.Transcript();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // No names and no identity: the page shows none, and the records go to
  // the top of the tree.
  EXPECT_NE(wizard.Transcript().find("wait dialog 128 \"Registration for \"\n"), std::string::npos)
      << wizard.Transcript();
  EXPECT_EQ(ReadRecord(wizard.DataFile(""), kClient, "launch count"), "1");
  EXPECT_EQ(SizeOf(config), kSize);
}

}  // namespace
