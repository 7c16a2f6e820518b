// The real kerv32 with real windows, on an X server of the test's own,
// driven with xdotool as a person would drive it: mnemonics, Enter and
// Escape, the records saved, a recording that replays headless, and a
// second copy bringing the first one's page forward.
#include <gtest/gtest.h>
#include <time.h>

#include <string>

#include "support/temp_dir.h"
#include "support/wizard_run.h"
#include "support/x_server.h"

namespace {

constexpr char kProduct[] = "LantGame/HarbGame/StarHarb";
constexpr char kClient[] = "Kerv Client Program Info";
constexpr char kUser[] = "Basic User Info (Kerv)";
constexpr char kWelcome[] = "^Registration for Starfall Harbor$";

class WizardGuiTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(x_.running()) << "Xvfb did not start"; }

  // Waits until window `id` has the keyboard; the program gives it to the
  // page that has the input, with no window manager to do it.
  bool WaitForFocus(const std::string& id) const {
    for (int waited = 0; waited < 5000; waited += 20) {
      if (x_.Xdotool({"getwindowfocus"}) == id) return true;
      Pause();
    }
    return false;
  }

  // Waits for the page whose caption matches `title` (and that is not
  // window `previous`, a page with the same caption that is going away) to
  // take the keyboard, then presses `keys` there. Returns the page's id.
  std::string PressOn(const char* title, const char* keys, const std::string& previous = "") const {
    std::string id;
    for (int waited = 0; waited < 10000 && (id.empty() || id == previous); waited += 20) {
      id = x_.WaitForWindow(title);
      if (id == previous) Pause();
    }
    EXPECT_FALSE(id.empty() || id == previous) << "no window " << title;
    if (id.empty() || id == previous) return {};
    Press(id, keys);
    return HasFatalFailure() ? std::string() : id;
  }

  void Press(const std::string& id, const char* keys) const {
    ASSERT_TRUE(WaitForFocus(id)) << id << " did not get the keyboard";
    int status = -1;
    x_.Xdotool({"key", keys}, &status);
    ASSERT_EQ(status, 0);
  }

  static void Pause() {
    timespec pause{0, 20 * 1000000L};
    nanosleep(&pause, nullptr);
  }

  XServer x_;
  TempDir dir_;
};

TEST_F(WizardGuiTest, WelcomeMailAndOkSaveTheMailChoiceAndTheRecordingReplays) {
  WizardProcess wizard(dir_, TestConfiguration());
  const std::string recording = dir_.File("recorded.txt");
  wizard.UseDisplay(x_.display(), {"KERV_UI_RECORD=" + recording});
  ASSERT_TRUE(wizard.Start());
  ASSERT_FALSE(PressOn(kWelcome, "alt+m").empty());              // "Register By &Mail"
  ASSERT_FALSE(PressOn("^Register By Mail$", "alt+o").empty());  // "&OK"
  ASSERT_EQ(wizard.Wait(), 0);
  const std::string file = wizard.DataFile(kProduct);
  EXPECT_EQ(ReadRecord(file, kClient, "program exit code"),
            "IDC_BYMAIL ;mail registration selected");
  EXPECT_EQ(ReadRecord(file, kClient, "launch count"), "1");

  // The recording is a script: played headless, it takes the same path.
  const std::string script = TempDir::ReadFile(recording);
  EXPECT_NE(script.find("expect 128\nclick 427\nexpect 113\nclick 1\n"), std::string::npos)
      << script;
  TempDir replayDir;
  WizardProcess replay(replayDir, TestConfiguration());
  ASSERT_EQ(replay.Run(script), 0) << replay.Transcript();
  EXPECT_EQ(ReadRecord(replay.DataFile(kProduct), kClient, "program exit code"),
            "IDC_BYMAIL ;mail registration selected");
  EXPECT_EQ(replay.Transcript().find("unused"), std::string::npos) << replay.Transcript();
}

TEST_F(WizardGuiTest, CancelOnTheWelcomePageLeadsToTheLaterPage) {
  WizardProcess wizard(dir_, TestConfiguration());
  wizard.UseDisplay(x_.display());
  ASSERT_TRUE(wizard.Start());
  ASSERT_FALSE(PressOn(kWelcome, "alt+a").empty());                       // "C&ancel"
  ASSERT_FALSE(PressOn("^Register At a Later Time$", "Return").empty());  // the default "&OK"
  ASSERT_EQ(wizard.Wait(), 0);
  const std::string file = wizard.DataFile(kProduct);
  EXPECT_EQ(ReadRecord(file, kClient, "program exit code"), "IDCANCEL ;unsuccessful registration");
  EXPECT_EQ(ReadRecord(file, kClient, "register count"), "0");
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

  ASSERT_FALSE(PressOn(kWelcome, "Escape").empty());
  ASSERT_FALSE(PressOn("^Register At a Later Time$", "Return").empty());
  EXPECT_EQ(first.Wait(), 0);
}

TEST_F(WizardGuiTest, TheUserInformationPageTakesANameAndACountryFromTheKeyboard) {
  WizardProcess wizard(dir_, TestConfiguration("0"));
  wizard.UseDisplay(x_.display());
  ASSERT_TRUE(wizard.Start());
  const std::string welcome = PressOn(kWelcome, "alt+r");  // "&Register Electronically"
  ASSERT_FALSE(welcome.empty());
  // The first name box has the focus; "&Last Name:" and "Countr&y:" lead to
  // their boxes; typing "can" in the list finds CANADA; Enter is "&Next >>".
  const std::string page = PressOn(kWelcome, "Home", welcome);
  ASSERT_FALSE(page.empty());
  for (const std::vector<std::string>& keys :
       std::vector<std::vector<std::string>>{{"type", "Ada"},
                                             {"key", "alt+l"},
                                             {"type", "Lovelace"},
                                             {"key", "alt+y"},
                                             {"type", "can"},
                                             {"key", "Return"}}) {
    int status = -1;
    x_.Xdotool(keys, &status);
    ASSERT_EQ(status, 0);
  }
  // The address is still missing: the short address page asks for it, and
  // Escape there gives up.
  ASSERT_FALSE(PressOn(kWelcome, "Escape", page).empty());
  ASSERT_FALSE(PressOn("^Register At a Later Time$", "Return").empty());
  ASSERT_EQ(wizard.Wait(), 0);
  const std::string file = wizard.DataFile(kProduct);
  EXPECT_EQ(ReadRecord(file, kUser, "firstname"), "Ada");
  EXPECT_EQ(ReadRecord(file, kUser, "lastname"), "Lovelace");
  EXPECT_EQ(ReadRecord(file, kUser, "Country"), "CAN");
}

}  // namespace
