/*
 * Starts the receiver program for tests and runs other programs to completion, collecting their
 * output. ReceiverProcess spawns "serve" on port 0 with the database from database(), reads its
 * first output line to learn its URL, and sends its standard error to receiver.log; stop signals
 * it and waits, killing it after a timeout, and the destructor calls stop. RunProgram drains a
 * child's standard output and error through pipes until both close or the deadline passes, then
 * collects its exit status. Spawn and WaitOrKill serve both.
 */
#include "receiver_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string_view>

#include "child_process.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStartTimeoutMs = 10000;
constexpr int kStopTimeoutMs = 10000;
constexpr std::string_view kListening = "listening on ";

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // Never negative, so as a poll timeout it makes poll return at once after the deadline.
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

int ExitStatus(int waitStatus) {
  // A child ended by a signal gives -1, the same as a timeout.
  return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
}

// Waits up to `timeoutMs` for `pid` to end; returns its exit status, or
// kills it and returns -1.
int WaitOrKill(pid_t pid, int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  for (;;) {
    const pid_t waited = waitpid(pid, &status, WNOHANG);
    if (waited == pid) return ExitStatus(status);
    // A failing waitpid, for example for a child already reaped, also gives -1.
    if (waited < 0) return -1;
    if (MillisecondsLeft(deadline) == 0) break;
    timespec pause{0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  // Past the deadline the child is killed and then reaped, so no zombie is left.
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

// Spawns `argv` with standard input from /dev/null and every descriptor
// above 2 closed; `outFd` and `errFd` become its standard output and error.
pid_t Spawn(std::vector<std::string> argv, int outFd, int errFd, bool searchPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  posix_spawn_file_actions_adddup2(&actions, errFd, 2);
  // A test's own sockets must not live on in the child.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::vector<char*> pointers = TextPointers(argv);
  pid_t pid = -1;
  // searchPath picks posix_spawnp, which looks argv[0] up in PATH.
  const int spawned =
      searchPath ? posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ)
                 : posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns an error number instead of setting errno, so any failure maps to -1.
  return spawned == 0 ? pid : -1;
}

}  // namespace

std::string ReceiverProgram() {
  const char* build = std::getenv("KERV_BUILD_DIR");
  return std::string(build != nullptr ? build : ".") + "/receiver/kerv-receiver";
}

ReceiverProcess::ReceiverProcess(const std::vector<std::string>& arguments) {
  // Port 0 lets the receiver pick a free port, which it reports in its listening line.
  std::vector<std::string> argv = {ReceiverProgram(), "serve", "--port", "0", "--db", database()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  int fds[2];
  // O_CLOEXEC keeps both pipe ends out of the child; only the copy made by dup2 onto descriptor 1
  // reaches it.
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  const int logFd =
      open(dir_.File("receiver.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // If the log cannot be opened, the receiver writes its errors to the test's own standard error.
  pid_ = Spawn(argv, fds[1], logFd >= 0 ? logFd : 2, false);
  // Closing the parent's write end lets read return 0 if the receiver exits before printing a
  // line.
  close(fds[1]);
  if (logFd >= 0) close(logFd);

  // The one line it prints once it takes connections.
  std::string line;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  pollfd waiting{fds[0], POLLIN, 0};
  // Reads one byte at a time until a newline, end of output, a read error, or the start deadline,
  // at which poll returns 0.
  while (pid_ > 0 && poll(&waiting, 1, MillisecondsLeft(deadline)) > 0) {
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    line += c;
  }
  close(fds[0]);
  if (line.starts_with(kListening)) url_ = line.substr(kListening.size());
}

ReceiverProcess::~ReceiverProcess() {
  stop();
}

int ReceiverProcess::stop(int signal) {
  // Once stopped, later calls return the saved status without signalling again.
  if (pid_ <= 0) return status_;
  kill(pid_, signal);
  // After the signal the receiver has kStopTimeoutMs to exit before it is killed.
  status_ = WaitOrKill(pid_, kStopTimeoutMs);
  pid_ = -1;
  return status_;
}

std::string ReceiverProcess::exportCsv() const {
  ProgramRun run = RunProgram({ReceiverProgram(), "export", "--db", database()});
  // Any non-zero exit yields an empty text, the same as an empty export.
  return run.status == 0 ? run.out : std::string();
}

ProgramRun RunProgram(const std::vector<std::string>& argv, int timeoutMs) {
  ProgramRun run;
  int out[2];
  int err[2];
  if (pipe2(out, O_CLOEXEC) != 0) return run;
  if (pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return run;
  }
  // A program name without a slash is searched in PATH; a path is run as given.
  const pid_t pid = Spawn(argv, out[1], err[1], argv[0].find('/') == std::string::npos);
  close(out[1]);
  close(err[1]);

  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  pollfd streams[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* texts[2] = {&run.out, &run.err};
  // With no child the read loop is skipped and status keeps its initial value.
  int streamsOpen = pid > 0 ? 2 : 0;
  while (streamsOpen > 0 && poll(streams, 2, MillisecondsLeft(deadline)) > 0) {
    for (int i = 0; i < 2; ++i) {
      // A negative fd is ignored by poll; revents also reports hang-up, where read returns 0 and
      // the stream is marked closed.
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = read(streams[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        texts[i]->append(buffer, static_cast<size_t>(got));
      } else {
        streams[i].fd = -1;
        --streamsOpen;
      }
    }
  }
  close(out[0]);
  close(err[0]);
  if (pid > 0)
    run.status = WaitOrKill(pid, streamsOpen > 0 ? 0 : MillisecondsLeft(deadline) + 1000);
  return run;
}
