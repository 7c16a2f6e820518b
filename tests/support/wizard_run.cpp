/*
 * Gives each test a private copy of the built kerv32 program and a directory layout under its
 * TempDir. It starts the copy with posix_spawn, with an environment that points the Windows
 * directory, runtime directory, script, transcript and TMPDIR into that layout. The constructor
 * must run before Start, because it creates the directories and copies the binary. Start records
 * the child's pid. Wait, WaitWithin, Signal and the destructor share that pid and reset it to -1
 * once the child is reaped. DataFile and StoreRecord build the data-file tree, and ReadRecord
 * reads values back through the profile reader.
 */
#include "wizard_run.h"

#include "child_process.h"
#include "platform/profile.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace {

// Falls back to the working directory when KERV_BUILD_DIR is unset, so a run from the build
// directory finds app/kerv32.
std::string BuiltProgram() {
  const char* build = std::getenv("KERV_BUILD_DIR");
  return std::string(build != nullptr ? build : ".") + "/app/kerv32";
}

}  // namespace

WizardProcess::WizardProcess(const TempDir& dir, std::string_view config) : dir_(dir) {
  namespace fs = std::filesystem;
  fs::create_directories(ProgramDirectory());
  fs::create_directories(WindowsDirectory());
  fs::create_directories(dir_.File("run"));
  fs::create_directories(TempDirectory());
  // owner_all replaces the permissions, leaving the runtime directory at mode 0700.
  fs::permissions(dir_.File("run"), fs::perms::owner_all);
  runtimeDirectory_ = dir_.File("run");
  // overwrite_existing lets a second WizardProcess on the same TempDir copy again instead of
  // failing on the existing file.
  fs::copy_file(BuiltProgram(), ProgramDirectory() + "/kerv32",
                fs::copy_options::overwrite_existing);
  if (!config.empty()) dir_.WriteFile("program/kerv32.ini", config);
}

WizardProcess::~WizardProcess() {
  // Only a child not yet reaped by Wait or WaitWithin is killed. The waitpid after SIGKILL
  // collects it, so it does not linger as a zombie.
  if (pid_ < 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

bool WizardProcess::Start(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {ProgramDirectory() + "/kerv32"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> overrides = {
      "KERV_WINDIR=" + WindowsDirectory(), "XDG_RUNTIME_DIR=" + runtimeDirectory_,
      "KERV_UI_SCRIPT=" + ScriptPath(),    "KERV_UI_TRANSCRIPT=" + dir_.File("transcript.txt"),
      "TMPDIR=" + TempDirectory(),
  };
  if (!display_.empty()) {
    // With a display, the script entry (index 2 of the list above) is given an empty value, and
    // DISPLAY is added.
    overrides[2] = "KERV_UI_SCRIPT=";
    overrides.push_back("DISPLAY=" + display_);
  }
  // Extra variables are appended after the defaults above.
  overrides.insert(overrides.end(), extraEnvironment_.begin(), extraEnvironment_.end());
  std::vector<std::string> environment = ChildEnvironment(overrides);
  std::vector<char*> argvPointers = TextPointers(argv);
  std::vector<char*> environmentPointers = TextPointers(environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string errorPath = dir_.File("stderr.txt");
  if (captureStandardError_) {
    // The child's descriptor 2 is reopened on stderr.txt. The file is truncated at each Start, so
    // StandardError shows only the latest run.
    posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
  }
  pid_t pid = -1;
  // argv[0] is the absolute path of the copy, so posix_spawn is used without a PATH search.
  int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, argvPointers.data(),
                            environmentPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  // On failure pid_ is left untouched, so a fresh fixture still makes Wait return -1.
  if (spawned != 0) return false;
  pid_ = pid;
  return true;
}

int WizardProcess::WaitWithin(int milliseconds) {
  if (pid_ < 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    int status = 0;
    // Polls with WNOHANG every 5 ms until the deadline. A waitpid error also clears pid_ and
    // yields -1.
    pid_t waited = waitpid(pid_, &status, WNOHANG);
    if (waited == pid_ || waited < 0) {
      pid_ = -1;
      // Death by a signal maps to -1, the same as an error.
      if (waited < 0 || !WIFEXITED(status)) return -1;
      return WEXITSTATUS(status);
    }
    // Returning kStillRunning keeps pid_, so a later Wait, WaitWithin or the destructor can still
    // reap the child.
    if (std::chrono::steady_clock::now() >= deadline) return kStillRunning;
    usleep(5 * 1000);
  }
}

bool WizardProcess::Signal(int signalNumber) const {
  return pid_ > 0 && kill(pid_, signalNumber) == 0;
}

std::string WizardProcess::StandardError() const {
  return TempDir::ReadFile(dir_.File("stderr.txt"));
}

int WizardProcess::Wait() {
  if (pid_ < 0) return -1;
  int status = 0;
  pid_t waited = waitpid(pid_, &status, 0);
  pid_ = -1;
  if (waited < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

int WizardProcess::Run(std::string_view script, const std::vector<std::string>& arguments) {
  dir_.WriteFile("script.txt", script);
  if (!Start(arguments)) return -1;
  return Wait();
}

std::string WizardProcess::Transcript() const {
  return TempDir::ReadFile(dir_.File("transcript.txt"));
}

std::string WizardProcess::DataFile(std::string_view levels) const {
  // Example: levels "A/B" give <dir>/windir/QXSTORE/SCOPEUSR/SOFTWARE/A/B/KERV.INI. Empty levels
  // put KERV.INI directly under SOFTWARE.
  std::string path = WindowsDirectory() + "/QXSTORE/SCOPEUSR/SOFTWARE/";
  if (!levels.empty()) path += std::string(levels) + "/";
  return path + "KERV.INI";
}

void WizardProcess::StoreRecord(std::string_view levels, std::string_view section,
                                std::string_view keys) const {
  const std::filesystem::path file = DataFile(levels);
  std::filesystem::create_directories(file.parent_path());
  // WriteFile takes a name relative to the TempDir, so the absolute path is turned back into a
  // relative one. The keys are written after the header exactly as given, so they must carry their
  // own CR LF line ends.
  dir_.WriteFile(std::filesystem::relative(file, dir_.path()).string(),
                 "[" + std::string(section) + "]\r\n" + std::string(keys));
}

void WizardProcess::StoreCompleteAddress() const {
  StoreRecord("LantGame", "Basic User Info (Kerv)",
              "firstname=Ada\r\nlastname=Lovelace\r\naddress=1 Main St\r\ncity=Springfield\r\n"
              "Country=USA\r\nstate=IL\r\nzip code=62701\r\n");
}

std::string ReadRecord(const std::string& path, const char* section, const char* key) {
  char value[256] = {};
  // The "<absent>" default lets a caller tell a missing key from one stored empty.
  ReadProfileString(section, key, "<absent>", value, sizeof value, path.c_str());
  return value;
}

std::string TestConfiguration(std::string_view insistOnEmail) {
  // Only the Insist On EMail value varies between callers. Every line ends in CR LF.
  return "[Main Window]\r\n"
         "Main Window Caption=Starfall Harbor Registration\r\n"
         "[Kerv Dialog GUI]\r\n"
         "Product Name=Starfall Harbor\r\n"
         "Company Name=Lanternfish Games\r\n"
         "Free Map URL=https://www.openstreetmap.org/\r\n"
         "Insist On EMail=" +
         std::string(insistOnEmail) +
         "\r\n"
         "[Product Identification]\r\n"
         "company=Lanternfish Games\r\n"
         "family=Harbor Games\r\n"
         "product=Starfall Harbor\r\n"
         "version=2.1\r\n"
         "product identification number=LFG-SH-0021\r\n";
}
