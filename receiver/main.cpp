// kerv-receiver: the maker's side of Internet registration. "serve" accepts
// registrations over HTTP or HTTPS and stores them in SQLite, "export" writes
// them as CSV. See docs/receiver.md.
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "receiver/command_line.h"
#include "receiver/csv_export.h"
#include "receiver/receiver_server.h"
#include "receiver/registration_store.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// Returns the exit status, so callers can return Fail(...) directly.
int Fail(const std::string& message) {
  std::fprintf(stderr, "kerv-receiver: %s\n", message.c_str());
  return kExitFailure;
}

int Serve(const ServeOptions& options) {
  // SIGTERM and SIGINT are taken by one thread with sigwait; every other
  // thread inherits the blocked mask. A client that goes away must not end
  // the program through SIGPIPE.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // This runs before the watcher and the server's workers exist, so all of them start with the
  // signals blocked.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::string error;
  std::unique_ptr<RegistrationStore> store =
      RegistrationStore::Open(options.database, RegistrationStore::Mode::kWrite, &error);
  if (!store) return Fail("cannot open the database " + options.database + ": " + error);

  ReceiverServer server(options, store.get(), stderr);
  if (!server.Bind(&error)) return Fail(error);

  std::atomic<bool> done{false};
  std::thread watcher([&server, &stopSignals, &done] {
    // The watcher checks done every 200 ms, so the join after Run waits at most about that long.
    const timespec interval{0, 200 * 1000 * 1000};
    while (!done) {
      // A positive result is the number of a stop signal that arrived. A timeout or an
      // interruption returns -1 and the loop checks done again.
      if (sigtimedwait(&stopSignals, nullptr, &interval) > 0) {
        server.Stop();
        return;
      }
    }
  });

  // This is printed only after Bind, so the URL shows the port actually bound, including one the
  // system picked when the port is 0.
  std::printf("listening on %s\n", server.Url().c_str());
  std::fflush(stdout);
  server.Run();
  // Run can also return without a signal. Setting done then lets the watcher leave its loop, so
  // the join cannot hang.
  done = true;
  watcher.join();
  return 0;
}

int Export(const ExportOptions& options) {
  std::string error;
  std::unique_ptr<RegistrationStore> store =
      RegistrationStore::Open(options.database, RegistrationStore::Mode::kRead, &error);
  if (!store) return Fail("cannot open the database " + options.database + ": " + error);

  std::FILE* out = stdout;
  // An empty outFile means the CSV goes to stdout.
  if (!options.outFile.empty()) {
    out = std::fopen(options.outFile.c_str(), "wb");
    if (out == nullptr)
      return Fail("cannot write " + options.outFile + ": " + std::strerror(errno));
  }
  const bool exported = ExportCsv(*store, out, &error);
  // The file is closed even when the export failed. stdout is never closed.
  const bool closed = out == stdout || std::fclose(out) == 0;
  if (!exported) return Fail("export failed: " + error);
  // A failed fclose can lose buffered rows, so it is reported as a write failure.
  if (!closed) return Fail("cannot write " + options.outFile + ": " + std::strerror(errno));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Skips argv[0], the program name.
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const CommandLine commandLine = ParseCommandLine(arguments);
  switch (commandLine.command) {
    case CommandLine::Command::kServe:
      return Serve(commandLine.serve);
    case CommandLine::Command::kExport:
      return Export(commandLine.exportOptions);
    case CommandLine::Command::kHelp:
      std::fputs(UsageText(), stdout);
      return 0;
    case CommandLine::Command::kError:
      break;
  }
  // A kError line leaves the switch and falls through to here: the parse error and the usage text
  // go to stderr, and the exit status is 2.
  std::fprintf(stderr, "kerv-receiver: %s\n%s", commandLine.error.c_str(), UsageText());
  return kExitUsage;
}
