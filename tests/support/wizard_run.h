#pragma once
// Runs the real kerv32 program headless, the way a person's session would
// run, inside a test's temporary directory.
//
// The program reads its configuration beside itself, so each test gets its
// own copy of the program in `<dir>/program/`, with the configuration written
// next to it. The "Windows directory" is `<dir>/windir`, the runtime
// directory of the single-instance lock is `<dir>/run`, the script and the
// transcript are `<dir>/script.txt` and `<dir>/transcript.txt`.
#include <string>
#include <string_view>
#include <vector>

#include "temp_dir.h"

class WizardProcess {
 public:
  // Prepares the directories and copies the program (from
  // $KERV_BUILD_DIR/app/kerv32). `config` is written as program/kerv32.ini
  // unless it is empty.
  WizardProcess(const TempDir& dir, std::string_view config);
  // Kills a program that is still running (a test that failed half-way).
  ~WizardProcess();
  WizardProcess(const WizardProcess&) = delete;
  WizardProcess& operator=(const WizardProcess&) = delete;

  // Starts the program with `arguments` and the script; returns at once.
  // The script may be the path of a FIFO (see ScriptPath).
  bool Start(const std::vector<std::string>& arguments = {});
  // Waits for the program to end. Returns its exit status (0 to 255), or
  // -1 when it was killed by a signal or never started.
  int Wait();

  // Waits up to `milliseconds` for the program to end: its exit status as
  // Wait gives it, or kStillRunning (the program is left running).
  static constexpr int kStillRunning = -2;
  int WaitWithin(int milliseconds);

  // Sends `signalNumber` to the running program.
  bool Signal(int signalNumber) const;

  // From the next Start on, the program's standard error goes to
  // `<dir>/stderr.txt`, which StandardError reads.
  void CaptureStandardError() { captureStandardError_ = true; }
  std::string StandardError() const;

  // Writes the script, starts the program, waits. Returns the exit status.
  int Run(std::string_view script, const std::vector<std::string>& arguments = {});

  // Runs with real windows on X display `display` (":N") instead of a
  // script; `extra` adds variables ("KERV_UI_RECORD=...").
  void UseDisplay(std::string display, std::vector<std::string> extra = {}) {
    display_ = std::move(display);
    extraEnvironment_.insert(extraEnvironment_.end(), extra.begin(), extra.end());
  }

  // Adds a variable ("NAME=value") to the program's environment.
  void AddEnvironment(std::string variable) { extraEnvironment_.push_back(std::move(variable)); }

  // Shares another copy's runtime directory, and so its single-instance lock.
  void UseRuntimeDirectory(std::string path) { runtimeDirectory_ = std::move(path); }

  std::string Transcript() const;
  std::string ScriptPath() const { return dir_.File("script.txt"); }
  std::string WindowsDirectory() const { return dir_.File("windir"); }
  // The program's temporary directory (TMPDIR), where its stamps go.
  std::string TempDirectory() const { return dir_.File("tmp"); }
  std::string ProgramDirectory() const { return dir_.File("program"); }
  // The shared data file at one level of the record tree below
  // windir/QXSTORE/SCOPEUSR/SOFTWARE, e.g. "LantGame/HarbGame/StarHarb".
  std::string DataFile(std::string_view levels) const;
  // Writes a data file at `levels` holding one section with `keys` (lines
  // ending in CR LF), as another product or a person's editor left it.
  void StoreRecord(std::string_view levels, std::string_view section, std::string_view keys) const;
  // Stores, at the company level, a user record with every address field
  // the forms require, so Next on the user information page leads straight
  // on (no short address page).
  void StoreCompleteAddress() const;

 private:
  const TempDir& dir_;
  std::string runtimeDirectory_;
  std::string display_;
  std::vector<std::string> extraEnvironment_;
  bool captureStandardError_ = false;
  int pid_ = -1;
};

// The value of `key` in `section` of a data file, "<absent>" when missing.
std::string ReadRecord(const std::string& path, const char* section, const char* key);

// A test's kerv32.ini with the product names and identity the app tests use.
std::string TestConfiguration(std::string_view insistOnEmail = "1");
