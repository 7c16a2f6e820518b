// The keyboard in real windows, on an X server of the test's own: an open
// drop-down list keeps every key from the page behind it, and Shift+Tab
// leaves a radio group whose chosen button is not its first one. Both are
// checked through the records the wizard saves, and the recording of the
// first run replays headless to the same records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/wizard_run.h"
#include "support/x_server.h"

namespace {

constexpr char kProduct[] = "LantGame/HarbGame/StarHarb";
constexpr char kUser[] = "Basic User Info (Kerv)";
constexpr char kWelcome[] = "^Registration for Starfall Harbor$";
constexpr char kLater[] = "^Register At a Later Time$";

class KeyboardGuiTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(x_.running()) << "Xvfb did not start"; }

  // The id of the window titled `title` that is not `previous`, once it has
  // the keyboard; empty when none comes.
  std::string WaitForPage(const char* title, const std::string& previous = "") const {
    const std::string id = x_.WaitForNewWindow(title, previous);
    return !id.empty() && x_.WaitForFocus(id) ? id : std::string();
  }

  // xdotool commands, one after the other ({"key", "Tab"}, {"type", "Ada"}).
  void Send(const std::vector<std::vector<std::string>>& commands) const {
    for (const std::vector<std::string>& command : commands) {
      int status = -1;
      x_.Xdotool(command, &status);
      ASSERT_EQ(status, 0);
    }
  }

  // From the welcome page to the user information page; returns its id.
  std::string OpenUserInformationPage() const {
    const std::string welcome = WaitForPage(kWelcome);
    if (welcome.empty()) return {};
    x_.Xdotool({"key", "alt+r"});  // "&Register Electronically"
    return WaitForPage(kWelcome, welcome);
  }

  // Next on the user information page leads to the short address page (the
  // address is missing); Escape there gives up, and the later page ends.
  void LeaveThroughTheShortAddressPage(const std::string& page) const {
    Send({{"key", "Return"}});
    const std::string shortAddress = WaitForPage(kWelcome, page);
    ASSERT_FALSE(shortAddress.empty());
    Send({{"key", "Escape"}});
    ASSERT_FALSE(WaitForPage(kLater).empty());
    Send({{"key", "Return"}});
  }

  XServer x_;
  TempDir dir_;
};

TEST_F(KeyboardGuiTest, AnOpenListTakesItsKeysAndNeverPassesThemToThePage) {
  WizardProcess wizard(dir_, TestConfiguration("0"));
  const std::string recording = dir_.File("recorded.txt");
  wizard.UseDisplay(x_.display(), {"KERV_UI_RECORD=" + recording});
  ASSERT_TRUE(wizard.Start());
  const std::string page = OpenUserInformationPage();
  ASSERT_FALSE(page.empty());
  // Escape in the open list only closes it; Enter in it takes the
  // highlighted country and does not press Next; Tab and Alt+N pressed
  // while it is open do nothing.
  Send({{"type", "Ada"},
        {"key", "alt+y"},
        {"key", "alt+Down"},
        {"key", "Down"},
        {"key", "Down"},
        {"key", "Escape"},
        {"key", "F4"},
        {"type", "can"},
        {"key", "Tab"},
        {"key", "alt+n"},
        {"key", "Return"},
        {"key", "alt+l"},
        {"type", "Lovelace"}});
  ASSERT_NO_FATAL_FAILURE(LeaveThroughTheShortAddressPage(page));
  ASSERT_EQ(wizard.Wait(), 0);
  const std::string file = wizard.DataFile(kProduct);
  EXPECT_EQ(ReadRecord(file, kUser, "firstname"), "Ada");
  EXPECT_EQ(ReadRecord(file, kUser, "lastname"), "Lovelace");
  EXPECT_EQ(ReadRecord(file, kUser, "Country"), "CAN");

  // The recording holds the keys and replays to the same records.
  const std::string script = TempDir::ReadFile(recording);
  EXPECT_NE(script.find("key alt+down\nkey down\nkey down\nkey escape\nkey f4\n"
                        "type-ahead 349 can\nkey tab\nkey alt+n\nkey enter\n"),
            std::string::npos)
      << script;
  TempDir replayDir;
  WizardProcess replay(replayDir, TestConfiguration("0"));
  ASSERT_EQ(replay.Run(script), 0) << replay.Transcript();
  EXPECT_EQ(ReadRecord(replay.DataFile(kProduct), kUser, "Country"), "CAN");
  EXPECT_EQ(ReadRecord(replay.DataFile(kProduct), kUser, "lastname"), "Lovelace");
}

TEST_F(KeyboardGuiTest, ShiftTabLeavesARadioGroupWhoseChoiceIsNotItsFirstButton) {
  WizardProcess wizard(dir_, TestConfiguration("0"));
  wizard.UseDisplay(x_.display());
  ASSERT_TRUE(wizard.Start());
  const std::string page = OpenUserInformationPage();
  ASSERT_FALSE(page.empty());
  // From First Name back over Next, Back and Cancel into the use group;
  // Down chooses "Business Use"; five Shift+Tabs then pass the phone,
  // address and gender groups and the second e-mail box, and reach the
  // first one.
  Send({{"key", "shift+Tab"},
        {"key", "shift+Tab"},
        {"key", "shift+Tab"},
        {"key", "shift+Tab"},
        {"key", "Down"},
        {"key", "shift+Tab"},
        {"key", "shift+Tab"},
        {"key", "shift+Tab"},
        {"key", "shift+Tab"},
        {"key", "shift+Tab"},
        {"type", "ada@example.com"}});
  ASSERT_NO_FATAL_FAILURE(LeaveThroughTheShortAddressPage(page));
  ASSERT_EQ(wizard.Wait(), 0);
  const std::string file = wizard.DataFile(kProduct);
  EXPECT_EQ(ReadRecord(file, kUser, "Use"), "BUSINESS");
  EXPECT_EQ(ReadRecord(file, kUser, "email"), "ada@example.com");
}

}  // namespace
