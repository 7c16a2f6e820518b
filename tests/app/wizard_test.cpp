// The real kerv32 program, run headless with a script as a person would use
// it: the paths through the welcome, mail and later pages, what is saved,
// start-up with its options, and a second copy.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/wizard_run.h"

namespace {

constexpr char kVersion[] = "LantGame/HarbGame/StarHarb/2.1";
constexpr char kProduct[] = "LantGame/HarbGame/StarHarb";
constexpr char kCompany[] = "LantGame";
constexpr char kClient[] = "Kerv Client Program Info";
constexpr char kProductInfo[] = "Product Info (Kerv)";
constexpr char kUser[] = "Basic User Info (Kerv)";

// Resumes at at + 1, so overlapping matches count, for example "aa" in "aaa" gives 2.
size_t Count(const std::string& text, std::string_view what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

bool Has(const std::string& text, std::string_view what) {
  return text.find(what) != std::string::npos;
}

class WizardTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

// The ways to leave the welcome page without registering: each shows the
// later page and saves the counters, with the flag and register count as
// they were.
TEST_F(WizardTest, CancellingTheWelcomePageShowsTheLaterPage) {
  // Cancel, the close box and Escape each end page 128 with 2.
  for (const char* cancel : {"click 2", "close", "key escape"}) {
    TempDir dir;
    WizardProcess wizard(dir, TestConfiguration());
    // For example "close" gives "expect 128\nclose\nexpect 120\nclick 1\n".
    ASSERT_EQ(wizard.Run(std::string("expect 128\n") + cancel + "\nexpect 120\nclick 1\n"), 0)
        << cancel << "\n"
        << wizard.Transcript();
    std::string transcript = wizard.Transcript();
    EXPECT_TRUE(Has(transcript, "wait dialog 128 \"Registration for Starfall Harbor\""))
        << transcript;
    EXPECT_TRUE(Has(transcript, "control 438 text \"Thank you for buying Starfall Harbor. We know"))
        << transcript;
    EXPECT_TRUE(Has(transcript, "end dialog 128 result 2")) << transcript;
    EXPECT_TRUE(Has(transcript, "electronic registration for Starfall Harbor program."))
        << transcript;
    EXPECT_TRUE(Has(transcript, "end dialog 120 result 1")) << transcript;

    // The product and company files both get the counters; launch count 1 comes from this first
    // run.
    for (const char* levels : {kProduct, kCompany}) {
      std::string file = wizard.DataFile(levels);
      EXPECT_EQ(ReadRecord(file, kClient, "launch count"), "1") << levels;
      EXPECT_EQ(ReadRecord(file, kClient, "register count"), "0");
      EXPECT_EQ(ReadRecord(file, kClient, "kerv exe type"), "WIN32");
      EXPECT_EQ(ReadRecord(file, kClient, "program exit code"),
                "IDCANCEL ;unsuccessful registration");
      EXPECT_EQ(ReadRecord(file, kProductInfo, "registered flag"), "0");
      // This SKU also replaces a stored one in StoredRecordsAreCountedAndNormalised.
      EXPECT_EQ(ReadRecord(file, kProductInfo, "SKU"), "LFG-SH-0021");
    }
    // Nothing asked for the user's details, so the version's own file, whose
    // directory nobody made, is not written.
    EXPECT_FALSE(std::filesystem::exists(wizard.DataFile(kVersion)));
  }
}

// OK and the close box both end page 113 with 1. The run then stops without showing page 120.
TEST_F(WizardTest, MailAndOkEndsWithoutAClosingPage) {
  for (const char* confirm : {"click 1", "close"}) {
    TempDir dir;
    WizardProcess wizard(dir, TestConfiguration());
    ASSERT_EQ(wizard.Run(std::string("expect 128\nclick 427\nexpect 113\n") + confirm + "\n"), 0)
        << wizard.Transcript();
    std::string transcript = wizard.Transcript();
    EXPECT_TRUE(Has(transcript, "new Lanternfish Games products (including special discounts)."))
        << transcript;
    EXPECT_TRUE(Has(transcript, "end dialog 113 result 1")) << transcript;
    EXPECT_FALSE(Has(transcript, "dialog 120")) << transcript;
    std::string file = wizard.DataFile(kProduct);
    EXPECT_EQ(ReadRecord(file, kClient, "program exit code"),
              "IDC_BYMAIL ;mail registration selected");
    EXPECT_EQ(ReadRecord(file, kProductInfo, "registered flag"), "0");
    EXPECT_EQ(ReadRecord(file, kClient, "launch count"), "1");
  }
}

// Writing to /dev/full fails, which turns the exit status to 4. The records are still saved as if
// it had succeeded.
TEST_F(WizardTest, ATranscriptOnAFullDiskEndsTheRunWithStatus4) {
  TempDir dir;
  WizardProcess wizard(dir, TestConfiguration());
  wizard.AddEnvironment("KERV_UI_TRANSCRIPT=/dev/full");
  EXPECT_EQ(wizard.Run("expect 128\nclick 427\nexpect 113\nclick 1\n"), 4);
  // The session itself went as the script said.
  EXPECT_EQ(ReadRecord(wizard.DataFile(kProduct), kClient, "program exit code"),
            "IDC_BYMAIL ;mail registration selected");
}

// Another process holds an exclusive flock on the records directory. The run must still finish
// with 0 within 20 s and report the lock.
TEST_F(WizardTest, ARecordsDirectoryKeptLockedIsReportedAndDoesNotHoldTheRunLong) {
  TempDir dir;
  WizardProcess wizard(dir, TestConfiguration());
  const std::string file = wizard.DataFile(kProduct);
  // The directory is the data file's path up to its last slash.
  const std::string directory = file.substr(0, file.rfind('/'));
  std::filesystem::create_directories(directory);
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  const auto start = std::chrono::steady_clock::now();
  const int status = wizard.Run("expect 128\nclick 2\nexpect 120\nclick 1\n");
  const auto took = std::chrono::steady_clock::now() - start;
  // The lock is released only after the run has ended, so the whole run sees it held.
  close(fd);
  EXPECT_EQ(status, 0) << wizard.Transcript();
  EXPECT_LT(took, std::chrono::seconds(20));
  // The notice is a record of its own: the script needed no line for it.
  const std::string transcript = wizard.Transcript();
  const std::string notice =
      "notice \"Registration\" \"Your registration details could not be "
      "saved to " +
      file + " (another program kept it locked).";
  EXPECT_NE(transcript.find(notice), std::string::npos) << transcript;
  // The first and last matches are equal only when the notice appears exactly once.
  EXPECT_EQ(transcript.find(notice), transcript.rfind(notice)) << "said once";
  // No "unused" line means the notice used none of the script's lines.
  EXPECT_FALSE(Has(transcript, "unused")) << transcript;
}

// Clicking 412 on page 113 twice shows page 128 three times in all. The final cancel decides the
// exit code.
TEST_F(WizardTest, BackFromTheMailPageReturnsToTheWelcomePage) {
  WizardProcess wizard(dir_, TestConfiguration());
  ASSERT_EQ(wizard.Run("expect 128\nclick 427\nexpect 113\nclick 412\n"
                       "expect 128\nclick 427\nexpect 113\nclick 412\n"
                       "expect 128\nclick 2\nexpect 120\nclick 1\n"),
            0)
      << wizard.Transcript();
  std::string transcript = wizard.Transcript();
  EXPECT_EQ(Count(transcript, "wait dialog 128 "), 3u) << transcript;
  EXPECT_EQ(Count(transcript, "end dialog 113 result 412"), 2u) << transcript;
  EXPECT_EQ(ReadRecord(wizard.DataFile(kProduct), kClient, "program exit code"),
            "IDCANCEL ;unsuccessful registration");
}

// In this program 446 leads to page 102, and 412 there returns to page 128. The version file is
// written too, unlike after a plain cancel, even though firstname stays empty.
TEST_F(WizardTest, ElectronicRegistrationSavesTheUserDetails) {
  // The electronic flow ends back on the welcome page; whatever it did, the
  // user's details are saved to all three files after it.
  WizardProcess wizard(dir_, TestConfiguration());
  ASSERT_EQ(wizard.Run("expect 128\nclick 446\nexpect 102\nclick 412\n"
                       "expect 128\nclick 427\nexpect 113\nclick 1\n"),
            0)
      << wizard.Transcript();
  for (const char* levels : {kVersion, kProduct, kCompany}) {
    EXPECT_EQ(ReadRecord(wizard.DataFile(levels), kUser, "firstname"), "") << levels;
    EXPECT_EQ(ReadRecord(wizard.DataFile(levels), kClient, "launch count"), "1") << levels;
  }
  EXPECT_EQ(ReadRecord(wizard.DataFile(kProduct), kProductInfo, "registered flag"), "0");
}

// Seeds the product file with CRLF lines. After one run, launch count goes from 41 to 42, register
// and reminder counts stay at 3, the version and SKU are replaced and "yes" becomes 0.
TEST_F(WizardTest, StoredRecordsAreCountedAndNormalised) {
  WizardProcess wizard(dir_, TestConfiguration());
  std::filesystem::create_directories(
      std::filesystem::path(wizard.DataFile(kProduct)).parent_path());
  // A path relative to dir_ makes WriteFile put the seeded file where the program looks.
  dir_.WriteFile(std::filesystem::relative(wizard.DataFile(kProduct), dir_.path()).string(),
                 "[Kerv Client Program Info]\r\nkerv exe version=0.9\r\nlaunch count=41\r\n"
                 "register count=3\r\n[Product Info (Kerv)]\r\nSKU=OLD\r\nreminder count=3\r\n"
                 "registered flag=yes\r\n");
  ASSERT_EQ(wizard.Run("expect 128\nclick 2\nexpect 120\nclick 1\n"), 0) << wizard.Transcript();
  std::string file = wizard.DataFile(kProduct);
  EXPECT_EQ(ReadRecord(file, kClient, "launch count"), "42");
  EXPECT_EQ(ReadRecord(file, kClient, "register count"), "3");
  EXPECT_EQ(ReadRecord(file, kClient, "kerv exe version"), "1.0.0.1");
  EXPECT_EQ(ReadRecord(file, kProductInfo, "SKU"), "LFG-SH-0021");
  EXPECT_EQ(ReadRecord(file, kProductInfo, "reminder count"), "3");
  EXPECT_EQ(ReadRecord(file, kProductInfo, "registered flag"), "0");
}

// The configuration names no product, so page 128's title ends right after "for " and "%1" stays
// in the body texts.
TEST_F(WizardTest, EmptyNamesLeaveThePlaceholdersVisible) {
  WizardProcess wizard(dir_, "[Product Identification]\r\ncompany=Lanternfish Games\r\n");
  ASSERT_EQ(wizard.Run("expect 128\nclick 427\nexpect 113\nclick 412\n"
                       "expect 128\nclick 2\nexpect 120\nclick 1\n"),
            0)
      << wizard.Transcript();
  std::string transcript = wizard.Transcript();
  EXPECT_TRUE(Has(transcript, "wait dialog 128 \"Registration for \"\n")) << transcript;
  EXPECT_TRUE(Has(transcript, "\"Thank you for buying %1. We know")) << transcript;
  EXPECT_TRUE(Has(transcript, "new %1 products")) << transcript;
  EXPECT_TRUE(Has(transcript, "electronic registration for %1 program.")) << transcript;
}

// With no identity, DataFile("") is the single file at the top of the tree.
TEST_F(WizardTest, MissingConfigurationStillRunsTheSession) {
  WizardProcess wizard(dir_, "");
  ASSERT_EQ(wizard.Run("expect 128\nclick 2\nexpect 120\nclick 1\n"), 0) << wizard.Transcript();
  // No identity: the three locations coincide at the top of the tree.
  EXPECT_EQ(ReadRecord(wizard.DataFile(""), kClient, "launch count"), "1");
}

// The named file beside the program, with a space in its name, supplies both the caption and the
// product name. "/chained" makes the main window minimized and topmost.
TEST_F(WizardTest, ChainedStartWithANamedConfiguration) {
  WizardProcess wizard(dir_, "");
  dir_.WriteFile("program/my settings.ini",
                 "[Main Window]\r\nMain Window Caption=Chained Caption\r\n"
                 "[Kerv Dialog GUI]\r\nProduct Name=Other Product\r\n");
  ASSERT_EQ(wizard.Run("expect 128\nclick 2\nexpect 120\nclick 1\n",
                       {"/config", "my settings.ini", "/chained"}),
            0)
      << wizard.Transcript();
  std::string transcript = wizard.Transcript();
  EXPECT_TRUE(Has(transcript, "main \"VantRegisterWnd\" \"Chained Caption\" minimized topmost"))
      << transcript;
  EXPECT_TRUE(Has(transcript, "\"Registration for Other Product\"")) << transcript;
}

TEST_F(WizardTest, NormalStartShowsTheMainWindowMaximized) {
  WizardProcess wizard(dir_, TestConfiguration());
  ASSERT_EQ(wizard.Run("expect 128\nclick 2\nexpect 120\nclick 1\n"), 0) << wizard.Transcript();
  EXPECT_TRUE(Has(wizard.Transcript(),
                  "main \"VantRegisterWnd\" \"Starfall Harbor Registration\" maximized\n"))
      << wizard.Transcript();
}

// Command lines a person or a broken launcher might pass: the session runs
// on the configuration beside the program (or none), and nothing is written
// outside the test's directory.
TEST_F(WizardTest, BadCommandLinesStillRunTheSession) {
  // Unclosed quotes, junk around the options, a 300-character name, non-UTF-8 bytes, relative
  // escapes and an absolute system path.
  const std::vector<std::vector<std::string>> commandLines = {
      {"/config", "\"unclosed name.ini"},
      {"/config=\"unclosed"},
      {"junk/config=kerv32.ini/chainedx"},
      {"/config=" + std::string(300, 'x')},
      {"/config=\xc3\xa9t\xc3\xa9.ini", "\xff\xfe"},
      {"/config=../../escape.ini"},
      {"/config", "/etc/passwd"},
  };
  for (const std::vector<std::string>& arguments : commandLines) {
    TempDir dir;
    WizardProcess wizard(dir, TestConfiguration());
    int status = wizard.Run("expect 128\nclick 2\nexpect 120\nclick 1\n", arguments);
    EXPECT_EQ(status, 0) << arguments[0] << "\n" << wizard.Transcript();
    EXPECT_TRUE(Has(wizard.Transcript(), "end dialog 120 result 1")) << arguments[0];
    // Every path under the test directory must be one the program is meant to touch.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
      std::string path = entry.path().string();
      bool expected = path.starts_with(wizard.ProgramDirectory()) ||
                      path.starts_with(wizard.WindowsDirectory()) ||
                      path.starts_with(dir.File("run")) || path == wizard.TempDirectory() ||
                      path == wizard.ScriptPath() || path == dir.File("transcript.txt");
      EXPECT_TRUE(expected) << path;
    }
    std::vector<std::string> programFiles;
    for (const auto& entry : std::filesystem::directory_iterator(wizard.ProgramDirectory())) {
      programFiles.push_back(entry.path().filename().string());
    }
    // The program directory must hold exactly its two starting entries afterwards.
    EXPECT_EQ(programFiles.size(), 2u) << "the program's directory got a new file";
  }
}

// TMPDIR points into the deep path only while deepDir is made, then is restored so later tests are
// unaffected.
TEST_F(WizardTest, ConfigurationPathTooLongEndsWithMinusOne) {
  // A program installed so deep that its configuration path cannot be held:
  // nothing is shown and the exit value is -1 (255 to the shell).
  std::string deep = dir_.path() + "/" + std::string(120, 'a') + "/" + std::string(120, 'b');
  std::filesystem::create_directories(deep);
  const char* previous = std::getenv("TMPDIR");
  std::string saved = previous != nullptr ? previous : "";
  setenv("TMPDIR", deep.c_str(), 1);
  TempDir deepDir;
  if (previous != nullptr) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  WizardProcess wizard(deepDir, TestConfiguration());
  // An exit value of -1 is seen by the shell as 255.
  EXPECT_EQ(wizard.Run("expect 128\nclick 2\nexpect 120\nclick 1\n"), 255);
  EXPECT_FALSE(std::filesystem::exists(deepDir.File("transcript.txt")));
  EXPECT_FALSE(std::filesystem::exists(wizard.WindowsDirectory() + "/QXSTORE"));
}

// The run still ends with 0, and the plain file keeps its content.
TEST_F(WizardTest, DataDirectoryThatCannotBeCreatedStillRunsTheSession) {
  WizardProcess wizard(dir_, TestConfiguration());
  // The "Windows directory" is a plain file: no record directory can be made.
  std::filesystem::remove_all(wizard.WindowsDirectory());
  dir_.WriteFile("windir", "not a directory");
  ASSERT_EQ(wizard.Run("expect 128\nclick 427\nexpect 113\nclick 1\n"), 0) << wizard.Transcript();
  EXPECT_EQ(TempDir::ReadFile(wizard.WindowsDirectory()), "not a directory");
}

// The first copy waits on its FIFO script, holding the lock and the socket for up to 500 polls of
// 10 ms.
TEST_F(WizardTest, SecondCopyBringsTheFirstForwardAndEndsWithZero) {
  WizardProcess first(dir_, TestConfiguration());
  // The first copy reads its script from a FIFO: it holds the lock and waits
  // for input until the test writes the script.
  ASSERT_EQ(mkfifo(first.ScriptPath().c_str(), 0600), 0);
  ASSERT_TRUE(first.Start());
  std::string socket = dir_.File("run/kerv32.sock");
  for (int i = 0; i < 500 && !std::filesystem::exists(socket); ++i) usleep(10 * 1000);
  ASSERT_TRUE(std::filesystem::exists(socket));

  TempDir otherDir;
  WizardProcess second(otherDir, TestConfiguration());
  second.UseRuntimeDirectory(dir_.File("run"));
  // The second copy brings the first forward and exits 0 without showing anything or saving a
  // record.
  EXPECT_EQ(second.Run("expect 128\nclick 2\nexpect 120\nclick 1\n"), 0);
  EXPECT_FALSE(std::filesystem::exists(otherDir.File("transcript.txt")))
      << "the second copy showed something";
  EXPECT_FALSE(std::filesystem::exists(second.DataFile(kProduct)))
      << "the second copy ran a session";

  {
    // Opening the FIFO for writing releases the first copy, and closing it ends its script input.
    std::FILE* script = std::fopen(first.ScriptPath().c_str(), "w");
    ASSERT_NE(script, nullptr);
    std::fputs("expect 128\nclick 2\nexpect 120\nclick 1\n", script);
    std::fclose(script);
  }
  ASSERT_EQ(first.Wait(), 0) << first.Transcript();
  std::string transcript = first.Transcript();
  // The "forward" line must come before the first copy handles its second script line.
  size_t forward = transcript.find("forward dialog 128 \"Registration for Starfall Harbor\"");
  ASSERT_NE(forward, std::string::npos) << transcript;
  EXPECT_LT(forward, transcript.find("line 2 click 2")) << transcript;
  // Launch count 1: only the first copy's session was counted.
  EXPECT_EQ(ReadRecord(first.DataFile(kProduct), kClient, "launch count"), "1");
}

}  // namespace
