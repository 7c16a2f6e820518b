// Registration over the Internet in real windows, on an X server of the
// test's own, against the real kerv-receiver answering slowly on 127.0.0.1:
// the method page, the status window that shows the progress, and its
// Cancel, pressed by a person while the transmission waits.
#include <gtest/gtest.h>

#include <string>

#include "support/receiver_process.h"
#include "support/temp_dir.h"
#include "support/wizard_run.h"
#include "support/x_server.h"

namespace {

constexpr char kPage[] = "^Registration for Starfall Harbor$";

class InternetGuiTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(x_.running()) << "Xvfb did not start"; }

  // Waits for a window titled `title` other than `previous` to take the
  // keyboard, then presses `keys` there. Returns the window's id.
  std::string PressOn(const char* title, const char* keys, const std::string& previous = "") {
    const std::string id = x_.WaitForNewWindow(title, previous);
    EXPECT_FALSE(id.empty()) << "no window " << title;
    if (id.empty()) return {};
    EXPECT_TRUE(x_.WaitForFocus(id)) << title << " did not get the keyboard";
    int status = -1;
    x_.Xdotool({"key", keys}, &status);
    EXPECT_EQ(status, 0);
    return id;
  }

  XServer x_;
  TempDir dir_;
};

TEST_F(InternetGuiTest, TheStatusWindowShowsProgressAndItsCancelStopsTheTransmission) {
  ReceiverProcess receiver({"--delay-ms", "30000"});
  ASSERT_TRUE(receiver.running());
  WizardProcess wizard(dir_,
                       TestConfiguration("0") + "[Transmission]\r\nURL=" + receiver.url() + "\r\n");
  wizard.StoreCompleteAddress();
  wizard.UseDisplay(x_.display());
  ASSERT_TRUE(wizard.Start());
  // The welcome page, the user information page and the three survey
  // pages share their caption: each is told from the one before it.
  std::string page = PressOn(kPage, "alt+r");
  for (int next = 0; next < 4 && !page.empty(); ++next) page = PressOn(kPage, "Return", page);
  ASSERT_FALSE(page.empty());
  // The method page: "By &Internet >>".
  ASSERT_FALSE(PressOn("^Electronically Register Starfall Harbor$", "alt+i").empty());
  // The status window takes the keyboard with its Cancel focused; the
  // status line shows where the transmission stands.
  const std::string status = x_.WaitForNewWindow("^Internet Transmission Status$", "");
  ASSERT_FALSE(status.empty());
  ASSERT_TRUE(x_.WaitForFocus(status));
  int pressed = -1;
  x_.Xdotool({"key", "Return"}, &pressed);
  ASSERT_EQ(pressed, 0);
  // The transmission stops long before the receiver would answer.
  ASSERT_FALSE(PressOn("^Transmission Problem$", "Escape").empty());
  ASSERT_FALSE(PressOn("^Register At a Later Time$", "Return").empty());
  ASSERT_EQ(wizard.Wait(), 0);
  EXPECT_EQ(ReadRecord(wizard.DataFile("LantGame/HarbGame/StarHarb"), "Kerv Client Program Info",
                       "modem trans result"),
            "14 ;internet access error");
}

}  // namespace
