// The real kerv32 with real windows, on an X server of the test's own,
// driven with xdotool as a person would drive it: mnemonics, Enter and
// Escape, the records saved, a recording that replays headless, and a
// second copy bringing the first one's page forward.
#include <gtest/gtest.h>
#include <time.h>

#include <string>

#include "platform/profile.h"
#include "support/temp_dir.h"
#include "support/wizard_run.h"
#include "support/x_server.h"

namespace {

constexpr char kProduct[] = "LantGame/HarbGame/StarHarb";
constexpr char kClient[] = "Kerv Client Program Info";
constexpr char kWelcome[] = "^Registration for Starfall Harbor$";

std::string Read(const std::string& path, const char* section, const char* key) {
  char value[128] = {};
  ReadProfileString(section, key, "<absent>", value, sizeof value, path.c_str());
  return value;
}

class WizardGuiTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(x_.running()) << "Xvfb did not start"; }

  // Waits until window `id` has the keyboard; the program gives it to the
  // page that has the input, with no window manager to do it.
  bool WaitForFocus(const std::string& id) const {
    for (int waited = 0; waited < 5000; waited += 20) {
      if (x_.Xdotool({"getwindowfocus"}) == id) return true;
      timespec pause{0, 20 * 1000000L};
      nanosleep(&pause, nullptr);
    }
    return false;
  }

  // Waits for the page whose caption matches `title` to take the keyboard,
  // then presses `keys` there.
  void PressOn(const char* title, const char* keys) const {
    const std::string id = x_.WaitForWindow(title);
    ASSERT_FALSE(id.empty()) << "no window " << title;
    ASSERT_TRUE(WaitForFocus(id)) << title << " did not get the keyboard";
    int status = -1;
    x_.Xdotool({"key", keys}, &status);
    ASSERT_EQ(status, 0);
  }

  XServer x_;
  TempDir dir_;
};

TEST_F(WizardGuiTest, WelcomeMailAndOkSaveTheMailChoiceAndTheRecordingReplays) {
  WizardProcess wizard(dir_, TestConfiguration());
  const std::string recording = dir_.File("recorded.txt");
  wizard.UseDisplay(x_.display(), {"KERV_UI_RECORD=" + recording});
  ASSERT_TRUE(wizard.Start());
  ASSERT_NO_FATAL_FAILURE(PressOn(kWelcome, "alt+m"));              // "Register By &Mail"
  ASSERT_NO_FATAL_FAILURE(PressOn("^Register By Mail$", "alt+o"));  // "&OK"
  ASSERT_EQ(wizard.Wait(), 0);
  const std::string file = wizard.DataFile(kProduct);
  EXPECT_EQ(Read(file, kClient, "program exit code"), "IDC_BYMAIL ;mail registration selected");
  EXPECT_EQ(Read(file, kClient, "launch count"), "1");

  // The recording is a script: played headless, it takes the same path.
  const std::string script = TempDir::ReadFile(recording);
  EXPECT_NE(script.find("expect 128\nclick 427\nexpect 113\nclick 1\n"), std::string::npos)
      << script;
  TempDir replayDir;
  WizardProcess replay(replayDir, TestConfiguration());
  ASSERT_EQ(replay.Run(script), 0) << replay.Transcript();
  EXPECT_EQ(Read(replay.DataFile(kProduct), kClient, "program exit code"),
            "IDC_BYMAIL ;mail registration selected");
  EXPECT_EQ(replay.Transcript().find("unused"), std::string::npos) << replay.Transcript();
}

TEST_F(WizardGuiTest, CancelOnTheWelcomePageLeadsToTheLaterPage) {
  WizardProcess wizard(dir_, TestConfiguration());
  wizard.UseDisplay(x_.display());
  ASSERT_TRUE(wizard.Start());
  ASSERT_NO_FATAL_FAILURE(PressOn(kWelcome, "alt+a"));                       // "C&ancel"
  ASSERT_NO_FATAL_FAILURE(PressOn("^Register At a Later Time$", "Return"));  // the default "&OK"
  ASSERT_EQ(wizard.Wait(), 0);
  const std::string file = wizard.DataFile(kProduct);
  EXPECT_EQ(Read(file, kClient, "program exit code"), "IDCANCEL ;unsuccessful registration");
  EXPECT_EQ(Read(file, kClient, "register count"), "0");
}

TEST_F(WizardGuiTest, ASecondCopyBringsTheFirstOnesPageForward) {
  WizardProcess first(dir_, TestConfiguration());
  first.UseDisplay(x_.display());
  ASSERT_TRUE(first.Start());
  const std::string welcome = x_.WaitForWindow(kWelcome);
  ASSERT_FALSE(welcome.empty());
  ASSERT_TRUE(WaitForFocus(welcome));
  // Something else takes the keyboard: here the backdrop.
  const std::string backdrop = x_.WaitForWindow("^Starfall Harbor Registration$");
  ASSERT_FALSE(backdrop.empty());
  x_.Xdotool({"windowfocus", "--sync", backdrop});
  ASSERT_TRUE(WaitForFocus(backdrop));

  TempDir secondDir;
  WizardProcess second(secondDir, TestConfiguration());
  second.UseRuntimeDirectory(dir_.File("run"));
  second.UseDisplay(x_.display());
  ASSERT_TRUE(second.Start());
  EXPECT_EQ(second.Wait(), 0);
  EXPECT_TRUE(WaitForFocus(welcome)) << "the welcome page did not come forward";

  ASSERT_NO_FATAL_FAILURE(PressOn(kWelcome, "Escape"));
  ASSERT_NO_FATAL_FAILURE(PressOn("^Register At a Later Time$", "Return"));
  EXPECT_EQ(first.Wait(), 0);
}

}  // namespace
