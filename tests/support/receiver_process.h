#pragma once
// A kerv-receiver of a test's own (receiver/, docs/receiver.md), listening on
// 127.0.0.1 on a port it picks itself, with its database in a fresh
// temporary directory; stopped when the fixture goes away.
#include <signal.h>

#include <string>
#include <vector>

#include "temp_dir.h"

class ReceiverProcess {
 public:
  // Starts "kerv-receiver serve --port 0 --db <dir>/registrations.db" from
  // $KERV_BUILD_DIR/receiver, followed by `arguments` (the receiver takes the
  // last of a repeated option, so "--port" or "--db" there replace these),
  // and waits up to 10 s for its "listening on" line; running() says whether
  // it came.
  explicit ReceiverProcess(const std::vector<std::string>& arguments = {});
  // Stops it as stop() does.
  ~ReceiverProcess();
  ReceiverProcess(const ReceiverProcess&) = delete;
  ReceiverProcess& operator=(const ReceiverProcess&) = delete;

  bool running() const { return pid_ > 0 && !url_.empty(); }

  // The registration URL it announced, "http://127.0.0.1:PORT/cgi-bin/ipreg.exe"
  // (https:// with a certificate); empty when it did not start.
  const std::string& url() const { return url_; }

  // Sends `signal` and waits up to 10 s for the program to end, then kills
  // it. Returns its exit status (0 to 255), or -1 when it was killed, ended
  // by a signal or never ran. Later calls return the same status.
  int stop(int signal = SIGTERM);

  // The process id while it runs, else -1.
  int pid() const { return pid_; }

  // The database file it writes (unless `arguments` named another).
  std::string database() const { return dir_.File("registrations.db"); }

  // Everything it wrote to standard error: one line per answered request,
  // and its messages.
  std::string log() const { return TempDir::ReadFile(dir_.File("receiver.log")); }

  // "kerv-receiver export" of its database: the CSV text, empty when the
  // export failed.
  std::string exportCsv() const;

 private:
  TempDir dir_;
  int pid_ = -1;
  int status_ = -1;
  std::string url_;
};

// How a program that ends by itself ended.
struct ProgramRun {
  int status = -1;  // exit status 0 to 255; -1 when killed or not started
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs `argv` (argv[0] looked up in PATH) with standard input from
// /dev/null, collecting its output, and kills it after `timeoutMs`.
ProgramRun RunProgram(const std::vector<std::string>& argv, int timeoutMs = 20000);

// The built kerv-receiver program.
std::string ReceiverProgram();
