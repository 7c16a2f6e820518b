// The real kerv32 with real windows, on an X server of the test's own,
// driven with xdotool as a person would drive it: mnemonics, Enter and
// Escape, the records saved, a recording that replays headless, a second
// copy bringing the first one's page forward, and pages kept on a small
// screen.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "resources/dialog_templates.h"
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
  explicit WizardGuiTest(int screenWidth = 1280, int screenHeight = 1024)
      : x_(screenWidth, screenHeight) {}

  void SetUp() override { ASSERT_TRUE(x_.running()) << "Xvfb did not start"; }

  // Waits until window `id` has the keyboard; the program gives it to the
  // page that has the input, with no window manager to do it.
  bool WaitForFocus(const std::string& id) const { return x_.WaitForFocus(id); }

  // Waits for the page whose caption matches `title` and that is not
  // window `previous`, a page with the same caption that is going away.
  // Returns its id, empty when none came.
  std::string WaitForPage(const char* title, const std::string& previous = "") const {
    const std::string id = x_.WaitForNewWindow(title, previous);
    EXPECT_FALSE(id.empty()) << "no window " << title;
    return id;
  }

  // Waits for that page to take the keyboard, then presses `keys` there.
  // Returns the page's id.
  std::string PressOn(const char* title, const char* keys, const std::string& previous = "") const {
    const std::string id = WaitForPage(title, previous);
    if (id.empty()) return {};
    Press(id, keys);
    return HasFatalFailure() ? std::string() : id;
  }

  void Press(const std::string& id, const char* keys) const {
    ASSERT_TRUE(WaitForFocus(id)) << id << " did not get the keyboard";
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
  ASSERT_FALSE(PressOn(kWelcome, "alt+m").empty());              // "Register By &Mail"
  ASSERT_FALSE(PressOn("^Register By Mail$", "alt+o").empty());  // "&OK"
  ASSERT_EQ(wizard.Wait(), 0);
  const std::string file = wizard.DataFile(kProduct);
  EXPECT_EQ(ReadRecord(file, kClient, "program exit code"),
            "IDC_BYMAIL ;mail registration selected");
  EXPECT_EQ(ReadRecord(file, kClient, "launch count"), "1");

  // The recording is a script: played headless, it takes the same path.
  const std::string script = TempDir::ReadFile(recording);
  EXPECT_NE(script.find("expect 128\nkey alt+m\nexpect 113\nkey alt+o\n"), std::string::npos)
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

// The welcome page waits in a real window: SIGTERM wakes the program, which
// ends the page and the later page as Cancel, records the cancel, says why it
// ended, and leaves no lock or socket behind.
TEST_F(WizardGuiTest, SigtermWhileAPageWaitsCancelsTheRun) {
  WizardProcess wizard(dir_, TestConfiguration());
  wizard.UseDisplay(x_.display());
  wizard.CaptureStandardError();
  ASSERT_TRUE(wizard.Start());
  const std::string welcome = x_.WaitForWindow(kWelcome);
  ASSERT_FALSE(welcome.empty());
  ASSERT_TRUE(WaitForFocus(welcome));
  ASSERT_TRUE(wizard.Signal(SIGTERM));
  ASSERT_EQ(wizard.WaitWithin(20000), 0) << wizard.StandardError();
  EXPECT_EQ(ReadRecord(wizard.DataFile(kProduct), kClient, "program exit code"),
            "IDCANCEL ;unsuccessful registration");
  EXPECT_NE(
      wizard.StandardError().find("kerv32: ended by signal TERM; the registration was cancelled\n"),
      std::string::npos)
      << wizard.StandardError();
  EXPECT_TRUE(std::filesystem::is_empty(dir_.File("run")));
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

// An 800x600 screen, on which the pages are too large at 12 points.
class SmallScreenTest : public WizardGuiTest {
 protected:
  SmallScreenTest() : WizardGuiTest(kWidth, kHeight) {}

  struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
  };

  // Where window `id` is on the screen, and how large it is.
  Geometry GeometryOf(const std::string& id) const {
    std::map<std::string, int> values;
    std::istringstream lines(x_.Xdotool({"getwindowgeometry", "--shell", id}));
    for (std::string line; std::getline(lines, line);) {
      const size_t equals = line.find('=');
      if (equals == std::string::npos) continue;
      values[line.substr(0, equals)] = std::stoi(line.substr(equals + 1));
    }
    return {values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
  }

  // Checks that window `id` lies on the screen; returns where it is.
  Geometry ExpectOnScreen(const std::string& id) const {
    const Geometry at = GeometryOf(id);
    EXPECT_GT(at.width, 0) << id;
    EXPECT_GE(at.x, 0) << id;
    EXPECT_GE(at.y, 0) << id;
    EXPECT_LE(at.x + at.width, kWidth) << id;
    EXPECT_LE(at.y + at.height, kHeight) << id;
    return at;
  }

  static constexpr int kWidth = 800;
  static constexpr int kHeight = 600;
};

// At 12 points the user information and survey pages would be wider and
// taller than the screen. The program takes a smaller font: every page lies
// on the screen, and a click where the template puts "&Next >>" goes on to
// the next page, up to the method page after the last one.
TEST_F(SmallScreenTest, EveryFormPageLiesOnTheScreenAndItsNextButtonTakesAClick) {
  WizardProcess wizard(dir_, TestConfiguration("0"));
  // A complete address on record: Next leads from the user information page
  // straight to the survey pages.
  wizard.StoreCompleteAddress();
  wizard.UseDisplay(x_.display(), {"KERV_UI_FONT_SIZE=12"});
  ASSERT_TRUE(wizard.Start());
  std::string page = WaitForPage(kWelcome);
  ASSERT_FALSE(page.empty());
  ExpectOnScreen(page);
  Press(page, "alt+r");  // "&Register Electronically"
  for (const int number : {102, 125, 126, 127}) {
    SCOPED_TRACE(number);
    page = WaitForPage(kWelcome, page);
    ASSERT_FALSE(page.empty());
    ASSERT_TRUE(WaitForFocus(page));
    const Geometry at = ExpectOnScreen(page);
    // The page is its template scaled: the button's centre is as far
    // across and down the window as it is in the template.
    const DialogTemplate* form = FindDialogTemplate(number);
    ASSERT_NE(form, nullptr);
    const ControlTemplate* next = nullptr;
    for (size_t i = 0; i < form->controlCount; ++i) {
      if (form->controls[i].id == 1) next = &form->controls[i];
    }
    ASSERT_NE(next, nullptr);
    const int x = at.x + (2 * next->x + next->width) * at.width / (2 * form->width);
    const int y = at.y + (2 * next->y + next->height) * at.height / (2 * form->height);
    int status = -1;
    x_.Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"},
               &status);
    ASSERT_EQ(status, 0);
  }
  // The method page lies on the screen too; Cancel there ends with the
  // later page.
  const std::string method = WaitForPage("^Electronically Register Starfall Harbor$");
  ASSERT_FALSE(method.empty());
  ExpectOnScreen(method);
  Press(method, "alt+c");  // "&Cancel"
  ASSERT_FALSE(PressOn("^Register At a Later Time$", "Return").empty());
  ASSERT_EQ(wizard.Wait(), 0);
  EXPECT_EQ(ReadRecord(wizard.DataFile(kProduct), kClient, "program exit code"),
            "IDCANCEL ;unsuccessful registration");
  EXPECT_EQ(ReadRecord(wizard.DataFile(kProduct), kUser, "firstname"), "Ada");
}

}  // namespace
