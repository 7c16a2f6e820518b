/*
 * Exercises the single-instance machinery: taking and releasing a per-user lock, the activation
 * channel a later copy uses to wake the running one, and the private runtime directory both live
 * in. Each test points XDG_RUNTIME_DIR at a fresh temporary directory. TearDown releases the lock
 * before restoring the variable, so no lock or socket outlives a test. Several tests fork
 * children, which inherit the parent's lock state and environment, to act as a second copy of the
 * program.
 */
#include "platform/single_instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace {

// Every test gets its own runtime directory, so the lock is private to it.
class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saves the caller's XDG_RUNTIME_DIR so TearDown can put it back. hadPrevious_ records whether
    // the variable existed at all, which previous_ alone cannot show.
    const char* previous = std::getenv("XDG_RUNTIME_DIR");
    if (previous != nullptr) previous_ = previous;
    hadPrevious_ = previous != nullptr;
    // Gives the directory owner-only permissions before handing it over as the runtime directory,
    // so the code under test sees a private directory.
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
  }
  void TearDown() override {
    // Releasing first means a test that stops early still leaves no lock held by this process when
    // the next test starts.
    ReleaseInstanceLock();
    if (hadPrevious_) {
      setenv("XDG_RUNTIME_DIR", previous_.c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
  }

  TempDir dir_;
  std::string previous_;
  bool hadPrevious_ = false;
};

// Shared by every test that installs CountActivation, so RequestReachesTheRunningCopy resets it to
// zero before counting.
int activations = 0;
void CountActivation() {
  ++activations;
}

TEST_F(SingleInstanceTest, SecondHolderIsRefusedUntilTheFirstLetsGo) {
  ASSERT_EQ(AcquireInstanceLock(), InstanceLock::kAcquired);
  // A second acquire by the process that already holds the lock reports kAcquired rather than
  // kHeldByOther.
  EXPECT_EQ(AcquireInstanceLock(), InstanceLock::kAcquired);  // already ours
  EXPECT_GE(InstanceActivationDescriptor(), 0);

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Another process's own open of the lock file must be refused. (This
    // child shares the parent's lock, so it asks with a descriptor of its own.)
    int other = open((dir_.path() + "/kerv32.lock").c_str(), O_RDWR);
    // LOCK_NB makes flock fail at once with EWOULDBLOCK instead of waiting. The child exits 0 only
    // when it sees exactly that refusal; any other outcome exits 1.
    _exit(other >= 0 && flock(other, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK ? 0 : 1);
  }
  int status = 0;
  // The parent waits for the child before releasing, so the lock is still held while the child
  // probes it.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  ReleaseInstanceLock();
  // After release the activation descriptor reads -1, and a fresh acquire succeeds again.
  EXPECT_EQ(InstanceActivationDescriptor(), -1);
  EXPECT_EQ(AcquireInstanceLock(), InstanceLock::kAcquired);
}

TEST_F(SingleInstanceTest, RequestReachesTheRunningCopy) {
  ASSERT_EQ(AcquireInstanceLock(), InstanceLock::kAcquired);
  activations = 0;
  SetInstanceActivationHandler(CountActivation);
  // With no request pending, servicing returns 0 and the handler is not called.
  EXPECT_EQ(ServiceInstanceActivation(), 0);

  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child plays a second copy that asks the running one to activate, with a timeout argument
  // of 2000. It exits 0 only on kDelivered.
  if (child == 0) _exit(RequestInstanceActivation(2000) == ActivationRequest::kDelivered ? 0 : 1);

  // Waits up to 5000 ms for the activation descriptor to become readable, then services it. A
  // return of 1 and a count of 1 both show that exactly one request was handled.
  pollfd waiting{InstanceActivationDescriptor(), POLLIN, 0};
  ASSERT_EQ(poll(&waiting, 1, 5000), 1);
  EXPECT_EQ(ServiceInstanceActivation(), 1);
  EXPECT_EQ(activations, 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // Clears the handler so CountActivation is not left installed after this test.
  SetInstanceActivationHandler(nullptr);
}

TEST_F(SingleInstanceTest, ReleaseRemovesTheLockAndTheSocket) {
  ASSERT_EQ(AcquireInstanceLock(), InstanceLock::kAcquired);
  EXPECT_TRUE(std::filesystem::exists(dir_.path() + "/kerv32.lock"));
  EXPECT_TRUE(std::filesystem::exists(dir_.path() + "/kerv32.sock"));
  ReleaseInstanceLock();
  // is_empty shows that release deletes both the lock file and the socket and leaves nothing else
  // behind.
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST_F(SingleInstanceTest, RequestWithoutARunningCopyFails) {
  // With no copy holding the lock, a request with timeout 0 reports kNoAnswer.
  EXPECT_EQ(RequestInstanceActivation(0), ActivationRequest::kNoAnswer);
}

// Eight children block reading a pipe. When every write end is closed, each read returns 0 at
// once, so all of them race for the lock together.
TEST_F(SingleInstanceTest, OfManyCopiesStartedAtOnceExactlyOneRuns) {
  constexpr int kCopies = 8;
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  pid_t children[kCopies];
  for (pid_t& child : children) {
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Each child must close its inherited write end, or the pipe never reaches end-of-file and
      // the read blocks forever.
      close(go[1]);
      char start;
      if (read(go[0], &start, 1) != 0) _exit(3);  // released together when the pipe closes
      InstanceLock lock = AcquireInstanceLock();
      // Hold the lock a moment so that the others surely try while it is held.
      usleep(200 * 1000);
      // Exit 0 means acquired, 1 means refused because another copy holds it, and 2 means anything
      // else. The parent counts only 0s and 1s, so an exit of 2 or 3 shows up as a wrong count.
      _exit(lock == InstanceLock::kAcquired ? 0 : lock == InstanceLock::kHeldByOther ? 1 : 2);
    }
  }
  // Closing the parent's write end is the start signal.
  close(go[0]);
  close(go[1]);
  int running = 0;
  int refused = 0;
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 0) ++running;
    if (WEXITSTATUS(status) == 1) ++refused;
  }
  // Out of kCopies = 8, exactly one child wins and seven are refused.
  EXPECT_EQ(running, 1);
  EXPECT_EQ(refused, kCopies - 1);
}

TEST_F(SingleInstanceTest, FallbackDirectoryIsPrivate) {
  // With XDG_RUNTIME_DIR unset, the lock falls back to a directory under TMPDIR named kerv32- plus
  // the numeric user id, created with owner-only permissions. TMPDIR is unset right after the
  // acquire, before any assertion can return early.
  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", dir_.path().c_str(), 1);
  InstanceLock lock = AcquireInstanceLock();
  unsetenv("TMPDIR");
  ASSERT_EQ(lock, InstanceLock::kAcquired);
  std::filesystem::path fallback =
      std::filesystem::path(dir_.path()) / ("kerv32-" + std::to_string(getuid()));
  ASSERT_TRUE(std::filesystem::is_directory(fallback));
  EXPECT_EQ(std::filesystem::status(fallback).permissions(), std::filesystem::perms::owner_all);
  EXPECT_TRUE(std::filesystem::exists(fallback / "kerv32.lock"));
}

TEST_F(SingleInstanceTest, ForeignFallbackDirectoryIsRefused) {
  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", dir_.path().c_str(), 1);
  std::filesystem::path fallback =
      std::filesystem::path(dir_.path()) / ("kerv32-" + std::to_string(getuid()));
  std::filesystem::create_directory(fallback);
  // perms::all opens the directory to every user, and acquiring is then expected to fail with
  // kUnavailable rather than use it.
  std::filesystem::permissions(fallback, std::filesystem::perms::all);  // open to everyone
  InstanceLock lock = AcquireInstanceLock();
  unsetenv("TMPDIR");
  EXPECT_EQ(lock, InstanceLock::kUnavailable);
}

}  // namespace
