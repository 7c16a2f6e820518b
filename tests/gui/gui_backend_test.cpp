// The desktop backend in this process, on an X server of the test's own,
// with a person's keys sent by xdotool: typing rules of edit boxes, Tab
// order, arrow keys in a radio group, mnemonics, Enter and Escape, and a
// dialog larger than the screen.
#include <FL/Fl.H>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/dialog_backend.h"
#include "platform/gui/gui_backend.h"
#include "platform/gui/gui_fit.h"
#include "support/child_process.h"
#include "support/x_server.h"

extern char** environ;

namespace {

constexpr ControlTemplate kControls[] = {
    {-1, ControlKind::kText, kStyleNone, "&Number:", 7, 9, 40, 8},
    {10, ControlKind::kEdit, kStyleTabStop | kStyleDigitsOnly, "", 50, 7, 60, 12},
    {-1, ControlKind::kText, kStyleNone, "Na&me:", 7, 25, 40, 8},
    {11, ControlKind::kEdit, kStyleTabStop, "", 50, 23, 30, 12},
    {-1, ControlKind::kGroupBox, kStyleNone, "Colour", 120, 4, 70, 50},
    {20, ControlKind::kRadioButton, kStyleGroup | kStyleTabStop, "&Red", 126, 14, 50, 10},
    {21, ControlKind::kRadioButton, kStyleNone, "&Green", 126, 26, 50, 10},
    {22, ControlKind::kRadioButton, kStyleNone, "&Blue", 126, 38, 50, 10},
    {30, ControlKind::kCheckBox, kStyleGroup | kStyleTabStop, "&Subscribe", 7, 45, 80, 10},
    {2, ControlKind::kPushButton, kStyleTabStop, "Cancel", 80, 62, 50, 14},
    {1, ControlKind::kDefaultButton, kStyleTabStop, "OK", 140, 62, 50, 14},
};
constexpr DialogTemplate kDialog = {900,
                                    "Keyboard Check",
                                    200,
                                    82,
                                    kDialogSystemMenu | kDialogCentered,
                                    "MS Sans Serif",
                                    8,
                                    kControls,
                                    std::size(kControls)};

struct Outcome {
  std::string number;
  std::string name;
  bool red = false;
  bool green = false;
  bool subscribed = false;
};

Outcome* g_outcome = nullptr;

// Keeps what the dialog shows when OK or Cancel ends it.
bool OutcomeProc(DialogHandle dialog, const DialogMessage& message) {
  if (message.kind == kDialogInit) {
    CheckRadioButton(dialog, 20, 22, 20);
    SetTextLimit(dialog, 11, 5);
    return true;
  }
  if (message.kind != kDialogCommand || message.notification != kNotifyClicked) return false;
  if (message.controlId != kIdOk && message.controlId != kIdCancel) return false;
  char text[64];
  GetItemText(dialog, 10, text, sizeof text);
  g_outcome->number = text;
  GetItemText(dialog, 11, text, sizeof text);
  g_outcome->name = text;
  g_outcome->red = IsItemChecked(dialog, 20);
  g_outcome->green = IsItemChecked(dialog, 21);
  g_outcome->subscribed = IsItemChecked(dialog, 30);
  EndDialog(dialog, message.controlId);
  return true;
}

class GuiBackendTest : public ::testing::Test {
 protected:
  // One X server and one backend for the whole suite: FLTK keeps its
  // display connection for the life of the process.
  static void SetUpTestSuite() {
    x_ = new XServer;
    if (!x_->running()) return;
    setenv("DISPLAY", x_->display().c_str(), 1);
    backend_ = MakeGuiBackend().release();
  }

  static void TearDownTestSuite() {
    delete backend_;
    backend_ = nullptr;
    delete x_;
    x_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(x_->running()) << "Xvfb did not start";
    ASSERT_NE(backend_, nullptr);
    SetDialogBackend(backend_);
  }

  void TearDown() override {
    SetDialogBackend(nullptr);
    // The driver ends on its own once its keys are sent.
    for (int waited = 0; driver_ > 0 && waited < 5000; waited += 10) {
      if (waitpid(driver_, nullptr, WNOHANG) == driver_) driver_ = -1;
      if (driver_ > 0) usleep(10 * 1000);
    }
    if (driver_ > 0) {
      kill(driver_, SIGKILL);
      waitpid(driver_, nullptr, 0);
    }
  }

  // Starts a person's keys in the background: once the window `title` has
  // the keyboard, each of `commands` is one xdotool command line.
  void Drive(const std::vector<std::string>& commands, const char* title = "Keyboard Check") {
    std::string script =
        "id=$(xdotool search --sync --onlyvisible --name '^" + std::string(title) +
        "$' | head -n1)\n"
        "for i in $(seq 1 250); do [ \"$(xdotool getwindowfocus)\" = \"$id\" ] && break; "
        "sleep 0.02; done\n";
    for (const std::string& command : commands) script += "xdotool " + command + "\n";
    std::vector<std::string> argv = {"sh", "-c", script};
    std::vector<char*> pointers = TextPointers(argv);
    ASSERT_EQ(posix_spawnp(&driver_, "sh", nullptr, nullptr, pointers.data(), environ), 0);
  }

  static XServer* x_;
  static DialogBackend* backend_;
  pid_t driver_ = -1;
};

XServer* GuiBackendTest::x_ = nullptr;
DialogBackend* GuiBackendTest::backend_ = nullptr;

TEST_F(GuiBackendTest, KeysFollowTheDialogRules) {
  Outcome outcome;
  g_outcome = &outcome;
  // The number box takes only digits; Tab moves on to the name box, whose
  // limit cuts the typing; Tab again lands on the checked radio button,
  // Down chooses the next one; Alt+S checks the box; Enter presses OK, the
  // default button, as the focus is on no push button.
  ASSERT_NO_FATAL_FAILURE(Drive({"type 12ab34", "key Tab", "type Annabel", "key Tab", "key Down",
                                 "key alt+s", "key Return"}));
  EXPECT_EQ(DialogBoxIndirectParam(&kDialog, nullptr, OutcomeProc, nullptr), 1);
  g_outcome = nullptr;
  EXPECT_EQ(outcome.number, "1234");
  EXPECT_EQ(outcome.name, "Annab");
  EXPECT_FALSE(outcome.red);
  EXPECT_TRUE(outcome.green);
  EXPECT_TRUE(outcome.subscribed);
}

TEST_F(GuiBackendTest, MnemonicOfALabelFocusesItsBoxAndEscapeCancels) {
  Outcome outcome;
  g_outcome = &outcome;
  // Alt+M goes to the box after "Na&me:"; Shift+Tab goes back to the number
  // box; Escape is Cancel (command 2).
  ASSERT_NO_FATAL_FAILURE(Drive({"key alt+m", "type Bo", "key shift+Tab", "type 7", "key Escape"}));
  EXPECT_EQ(DialogBoxIndirectParam(&kDialog, nullptr, OutcomeProc, nullptr), 2);
  g_outcome = nullptr;
  EXPECT_EQ(outcome.name, "Bo");
  EXPECT_EQ(outcome.number, "7");
  EXPECT_TRUE(outcome.red);
}

constexpr ControlTemplate kStatusControls[] = {
    {-1, ControlKind::kText, kStyleNone, "Status:", 7, 7, 30, 8},
    {401, ControlKind::kText, kStyleNone, "", 40, 7, 120, 8},
    {2, ControlKind::kPushButton, kStyleTabStop, "&Cancel", 60, 22, 50, 14},
};
constexpr DialogTemplate kStatus = {901,
                                    "Status Check",
                                    170,
                                    42,
                                    kDialogCentered | kDialogVisible,
                                    "MS Sans Serif",
                                    8,
                                    kStatusControls,
                                    std::size(kStatusControls)};

bool g_cancelRequested = false;

bool StatusProc(DialogHandle dialog, const DialogMessage& message) {
  if (message.kind == kDialogInit) {
    SetItemFocus(dialog, 2);
    return false;
  }
  if (message.kind == kDialogCommand && message.controlId == 2) {
    g_cancelRequested = true;
    EnableItem(dialog, 2, false);
    return true;
  }
  return false;
}

// Long work with a status window, as a transmission does: the window shows
// at once and takes its Cancel through the event pump while the wait cursor
// shows.
TEST_F(GuiBackendTest, AStatusWindowTakesItsCancelWhileWorkRuns) {
  g_cancelRequested = false;
  ASSERT_NO_FATAL_FAILURE(Drive({"key Return"}, "Status Check"));
  DialogHandle status = CreateDialogIndirectParam(&kStatus, nullptr, StatusProc, nullptr);
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(IsDialogVisible(status));
  const bool wasWaiting = SetWaitCursor(true);
  int step = 0;
  for (; step < 1000 && !g_cancelRequested; ++step) {
    SetItemText(status, 401, ("step " + std::to_string(step)).c_str());
    PumpEvents();
    usleep(10 * 1000);
  }
  SetWaitCursor(wasWaiting);
  EXPECT_TRUE(g_cancelRequested) << "no Cancel within " << step << " steps";
  EXPECT_FALSE(IsItemEnabled(status, 2));
  EXPECT_TRUE(DestroyDialog(status));
}

// Larger than the test's screen at the dialog font, with a button in its
// bottom-right corner.
constexpr ControlTemplate kLargeControls[] = {
    {10, ControlKind::kEdit, kStyleTabStop, "", 7, 7, 60, 12},
    {2, ControlKind::kPushButton, kStyleTabStop, "Cancel", 7, 25, 50, 14},
    {40, ControlKind::kPushButton, kStyleTabStop, "&Far", 850, 640, 150, 60},
};
constexpr DialogTemplate kLarge = {902,
                                   "Large Check",
                                   1000,
                                   700,
                                   kDialogSystemMenu | kDialogCentered,
                                   "MS Sans Serif",
                                   8,
                                   kLargeControls,
                                   std::size(kLargeControls)};

// Ends the dialog with the button that was pressed.
bool PressedButtonProc(DialogHandle dialog, const DialogMessage& message) {
  if (message.kind == kDialogInit) return true;
  if (message.kind != kDialogCommand || message.notification != kNotifyClicked) return false;
  EndDialog(dialog, message.controlId);
  return true;
}

// The dialog's window fits the screen and scrolls. Shift+Tab takes the
// focus from the first box round to the far button, which scrolls into
// view: then it fills the bottom-right corner of the window, left of and
// above the scroll bars, and a click there presses it. Unscrolled, the
// dialog shows empty space there, and the Escape that follows cancels.
TEST_F(GuiBackendTest, AButtonTakingTheFocusOnADialogLargerThanTheScreenScrollsIntoView) {
  const GuiFontMetrics metrics = MeasureDialogFont(AskedDialogFontPoints());
  const Extent page{metrics.X(kLarge.width), metrics.Y(kLarge.height)};
  const Extent window = PageWindowSize(page, PageRoom(ScreenWorkArea()), Fl::scrollbar_size());
  ASSERT_LT(window.width, page.width);
  ASSERT_LT(window.height, page.height);
  const Extent view = ScrolledView(page, window, Fl::scrollbar_size());
  const int x = view.width - 10;
  const int y = view.height - 10;
  ASSERT_LT(y, metrics.Y(640)) << "the button's place would show unscrolled";
  const std::string click =
      "mousemove --window $id " + std::to_string(x) + " " + std::to_string(y) + " click 1";
  ASSERT_NO_FATAL_FAILURE(
      Drive({"key shift+Tab", "sleep 0.3", click, "sleep 0.5", "key Escape"}, "Large Check"));
  EXPECT_EQ(DialogBoxIndirectParam(&kLarge, nullptr, PressedButtonProc, nullptr), 40);
}

}  // namespace
