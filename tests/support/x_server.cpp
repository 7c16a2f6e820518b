/*
 * Starts a private Xvfb and learns its display number through a pipe passed with -displayfd. It
 * then drives the server with xdotool processes whose output comes back over another pipe. The
 * only state is the pid and display string set in the constructor. running() needs both, the
 * destructor stops the pid with SIGTERM, and every xdotool call takes DISPLAY from the display
 * string. The WaitFor methods repeat an xdotool query every 50 ms until it matches or the timeout
 * is used up.
 */
#include "x_server.h"

#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

extern char** environ;

namespace {

constexpr int kStartTimeoutMs = 10000;
constexpr int kPollIntervalMs = 50;

void SleepMs(int milliseconds) {
  // Splits milliseconds into the seconds and nanoseconds a timespec needs: 1500 gives {1,
  // 500000000}.
  timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

}  // namespace

XServer::XServer(int width, int height) {
  int fds[2];
  if (pipe(fds) != 0) return;
  // -displayfd: the server chooses a free display and writes its number to
  // the descriptor once it accepts connections.
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // Xvfb inherits the pipe's write end under the same descriptor number that is passed in its
  // arguments. -nolisten tcp restricts it to local connections. -noreset keeps it running after
  // the last client disconnects.
  std::vector<std::string> argv = {"Xvfb",    "-displayfd", std::to_string(fds[1]),
                                   "-screen", "0",          screen,
                                   "-dpi",    "96",         "-nolisten",
                                   "tcp",     "-noreset"};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child closes the read end, and its standard error goes to /dev/null.
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> pointers = TextPointers(argv);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its copy of the write end at once. A read then sees end of file when Xvfb
  // exits or closes the pipe, instead of blocking.
  close(fds[1]);
  if (spawned != 0) {
    close(fds[0]);
    return;
  }
  pid_ = pid;
  std::string number;
  pollfd waiting{fds[0], POLLIN, 0};
  // Reads one byte at a time until the newline after the number. Each poll waits up to 10 s, so a
  // silent server leaves display_ empty and running() false. Example: "5\n" gives ":5".
  while (poll(&waiting, 1, kStartTimeoutMs) > 0) {
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (!number.empty()) display_ = ":" + number;
}

XServer::~XServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

std::string XServer::Xdotool(const std::vector<std::string>& arguments, int* status) const {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // Only DISPLAY is overridden, so xdotool talks to this server and not to the caller's display.
  std::vector<std::string> environment = ChildEnvironment({"DISPLAY=" + display_});
  int fds[2];
  if (status != nullptr) *status = -1;
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // xdotool's standard output goes into the pipe. It is read to end of file before waitpid, so a
  // full pipe cannot stall the child.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argvPointers = TextPointers(argv);
  std::vector<char*> environmentPointers = TextPointers(environment);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, "xdotool", &actions, nullptr, argvPointers.data(),
                                   environmentPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string output;
  if (spawned == 0) {
    char buffer[256];
    ssize_t got = 0;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0) output.append(buffer, got);
    int waited = 0;
    waitpid(pid, &waited, 0);
    // A spawn failure or death by a signal leaves *status at -1, which the WaitFor loops treat as
    // no match.
    if (status != nullptr) *status = WIFEXITED(waited) ? WEXITSTATUS(waited) : -1;
  }
  close(fds[0]);
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return output;
}

std::string XServer::WaitForWindow(const std::string& pattern, int timeoutMs) const {
  // The loop counts rounds, not clock time: a 10000 ms timeout gives up to 201 rounds, each with
  // an xdotool run and a 50 ms sleep.
  for (int waited = 0; waited <= timeoutMs; waited += kPollIntervalMs) {
    int status = 0;
    std::string ids = Xdotool({"search", "--onlyvisible", "--name", pattern}, &status);
    // When several windows match, only the first id line is returned.
    if (status == 0 && !ids.empty()) return ids.substr(0, ids.find('\n'));
    SleepMs(kPollIntervalMs);
  }
  return {};
}

std::string XServer::WaitForNewWindow(const std::string& pattern, const std::string& previous,
                                      int timeoutMs) const {
  for (int waited = 0; waited <= timeoutMs; waited += kPollIntervalMs) {
    int status = 0;
    std::istringstream ids(Xdotool({"search", "--onlyvisible", "--name", pattern}, &status));
    // Skips `previous` and empty lines and returns the first other id, so a closing window with
    // the same title is passed over.
    for (std::string id; status == 0 && std::getline(ids, id);) {
      if (!id.empty() && id != previous) return id;
    }
    SleepMs(kPollIntervalMs);
  }
  return {};
}

bool XServer::WaitForFocus(const std::string& id, int timeoutMs) const {
  for (int waited = 0; waited <= timeoutMs; waited += kPollIntervalMs) {
    // Compares getwindowfocus's output with the id as text, so the id must be in the form xdotool
    // prints.
    if (Xdotool({"getwindowfocus"}) == id) return true;
    SleepMs(kPollIntervalMs);
  }
  return false;
}
