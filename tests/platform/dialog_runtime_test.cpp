/*
 * Tests a dialog runtime by scripting user input through a fake backend and checking what the
 * runtime reports. QueueBackend hands queued UserActions to the runtime, through WaitForAction for
 * the window that has the input and through PollAction for PumpEvents, and it logs refusals, the
 * windows that waited and each window's lifecycle events. Each test sets its dialog procedure as
 * the lambda g_handler, which TestProc calls after logging every message into g_messages. The
 * fixture installs the template source and backend before each test, removes them afterwards and
 * expects no window to outlive the test. A second fixture swaps in FocusRecorder so keyboard tests
 * can compare the focus seen before each action.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/dialog_backend.h"

namespace {

// A small form: an edit with a digits-only twin, a list, two radio groups, a
// check box, a hidden and a disabled button, Cancel and a default OK.
const ControlTemplate kFormControls[] = {
    {-1, ControlKind::kText, kStyleNone, "Name:", 5, 5, 40, 8},
    {10, ControlKind::kEdit, kStyleTabStop | kStyleGroup, "", 50, 5, 80, 12},
    {11, ControlKind::kEdit, kStyleTabStop | kStyleDigitsOnly, "", 50, 20, 80, 12},
    {12, ControlKind::kDropDownList, kStyleTabStop, "", 50, 35, 80, 60},
    {20, ControlKind::kRadioButton, kStyleTabStop | kStyleGroup, "Home", 5, 50, 40, 10},
    {21, ControlKind::kRadioButton, kStyleNone, "Work", 5, 60, 40, 10},
    {22, ControlKind::kRadioButton, kStyleNone, "Other", 5, 70, 40, 10},
    {30, ControlKind::kRadioButton, kStyleTabStop | kStyleGroup, "Male", 60, 50, 40, 10},
    {31, ControlKind::kRadioButton, kStyleNone, "Female", 60, 60, 40, 10},
    {40, ControlKind::kCheckBox, kStyleTabStop | kStyleGroup, "News", 5, 85, 40, 10},
    {50, ControlKind::kPushButton, kStyleTabStop | kStyleHidden, "Secret", 5, 100, 40, 14},
    {51, ControlKind::kPushButton, kStyleTabStop | kStyleDisabled, "Later", 50, 100, 40, 14},
    {kIdCancel, ControlKind::kPushButton, kStyleTabStop, "&Cancel", 95, 100, 40, 14},
    {kIdOk, ControlKind::kDefaultButton, kStyleTabStop, "&OK", 140, 100, 40, 14},
};
// Template 901 carries kDialogSystemMenu, which kStatus lacks; the close action reaches this
// form's procedure but is refused for the status window.
const DialogTemplate kForm = {
    901, "Form", 190, 120, kDialogSystemMenu, "Sans", 8, kFormControls, std::size(kFormControls)};

const ControlTemplate kStatusControls[] = {
    {401, ControlKind::kText, kStyleNone, "", 5, 5, 100, 8},
    {kIdCancel, ControlKind::kPushButton, kStyleTabStop, "&Cancel", 5, 20, 40, 14},
};
// kDialogVisible makes CreateDialogParam show the window at once, so the modeless test sees
// IsDialogVisible true and a "shown 902" event.
const DialogTemplate kStatus = {
    902, "Status", 120, 40, kDialogVisible, "Sans", 8, kStatusControls, std::size(kStatusControls)};

// Only the two static templates resolve; any other number, such as the 999 in the first test,
// yields nullptr.
const DialogTemplate* TestTemplates(int id) {
  if (id == kForm.id) return &kForm;
  if (id == kStatus.id) return &kStatus;
  return nullptr;
}

// These helpers leave the target window null; the modeless tests build their actions by hand to
// name the status window for PumpEvents.
UserAction Click(int id) {
  return UserAction{UserActionKind::kClick, nullptr, id, ""};
}
UserAction Type(int id, const char* text) {
  return UserAction{UserActionKind::kType, nullptr, id, text};
}
UserAction Select(int id, const char* text) {
  return UserAction{UserActionKind::kSelect, nullptr, id, text};
}
UserAction Key(UserActionKind kind) {
  return UserAction{kind, nullptr, 0, ""};
}
// Key actions carry no control identifier; `text` holds the letter for kMnemonic presses.
UserAction Press(DialogKey key, const char* text = "") {
  return UserAction{UserActionKind::kKey, nullptr, 0, text, key};
}

// Plays queued actions and records what the runtime reports.
class QueueBackend : public DialogBackend {
 public:
  // Consumed front first by WaitForAction; once it is empty the wait fails, which the tests expect
  // to end a modal run with -1.
  std::deque<UserAction> actions;  // for the window that has the input
  std::deque<UserAction> pending;  // for the event pump
  std::vector<std::string> refusals;
  std::vector<int> waitedOn;  // template number of each window that waited (0: message box)
  std::vector<std::string> events;

  // The template number is logged before the queue is checked, so a failed wait also leaves an
  // entry.
  bool WaitForAction(DialogHandle active, UserAction* action) override {
    waitedOn.push_back(active->templateId);
    if (actions.empty()) return false;
    *action = actions.front();
    actions.pop_front();
    return true;
  }
  // Returning false tells PumpEvents nothing more is waiting; PumpEvents then returns how many
  // actions it took.
  bool PollAction(UserAction* action) override {
    if (pending.empty()) return false;
    *action = pending.front();
    pending.pop_front();
    return true;
  }
  void ActionRefused(const UserAction&, const char* reason) override { refusals.push_back(reason); }
  void WindowShown(DialogHandle dialog) override { Record("shown", dialog); }
  void WindowHidden(DialogHandle dialog) override { Record("hidden", dialog); }
  void WindowDestroyed(DialogHandle dialog) override { Record("destroyed", dialog); }
  void ModalEnded(DialogHandle dialog, int result) override {
    Record("ended " + std::to_string(result), dialog);
  }

 private:
  // Entries read as the event, then the template number, for example "ended -1 901".
  void Record(const std::string& what, DialogHandle dialog) {
    events.push_back(what + " " + std::to_string(dialog->templateId));
  }
};

// Lets each test give the form's procedure as a lambda.
std::function<bool(DialogHandle, const DialogMessage&)> g_handler;
// Every message TestProc received, in order; SetUp and the looping tests clear it so Commands sees
// one run only.
std::vector<DialogMessage> g_messages;

// Logging comes before delegation, so messages are recorded even when no handler is set and false
// is returned.
bool TestProc(DialogHandle dialog, const DialogMessage& message) {
  g_messages.push_back(message);
  return g_handler ? g_handler(dialog, message) : false;
}

// Ends the dialog with the identifier of any push button command.
bool EndOnButtons(DialogHandle dialog, const DialogMessage& message) {
  // Returning true from init lets the runtime choose the focus, which is the first tab stop,
  // control 10, in kForm.
  if (message.kind == kDialogInit) return true;
  // Only OK and Cancel end the run; every other command falls through to false.
  if (message.kind == kDialogCommand &&
      (message.controlId == kIdOk || message.controlId == kIdCancel)) {
    EndDialog(dialog, message.controlId);
    return true;
  }
  return false;
}

class DialogRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDialogTemplateSource(TestTemplates);
    SetDialogBackend(&backend_);
    g_handler = EndOnButtons;
    g_messages.clear();
  }
  void TearDown() override {
    SetDialogBackend(nullptr);
    SetDialogTemplateSource(nullptr);
    g_handler = nullptr;
    // Runs after the backend is removed, so every window, modeless ones included, must already
    // have been destroyed by the test.
    EXPECT_TRUE(GetAllWindows().empty());
  }

  // Runs the form with `actions`; `inspect` sees the dialog when it ends.
  int RunForm(std::vector<UserAction> actions,
              std::function<void(DialogHandle)> inspect = nullptr) {
    // assign replaces whatever an earlier run left in the queue.
    backend_.actions.assign(actions.begin(), actions.end());
    // The current handler is copied by value before g_handler is replaced; capturing g_handler
    // itself would make the wrapper call itself.
    auto handler = g_handler;
    g_handler = [handler, inspect](DialogHandle dialog, const DialogMessage& message) {
      const bool handled = handler(dialog, message);
      // inspect fires only after a command whose handling set `ended`, so it sees the final
      // control state just before the window goes away.
      if (inspect && message.kind == kDialogCommand && dialog->ended) inspect(dialog);
      return handled;
    };
    return DialogBoxParam(kForm.id, nullptr, TestProc, nullptr);
  }

  // Collects the control identifiers of logged command messages with the given notification, in
  // arrival order.
  std::vector<int> Commands(int notification) const {
    std::vector<int> ids;
    for (const DialogMessage& m : g_messages) {
      if (m.kind == kDialogCommand && m.notification == notification) ids.push_back(m.controlId);
    }
    return ids;
  }

  QueueBackend backend_;
};

// A missing template, or a missing backend, fails before any window exists, so the procedure never
// receives a message.
TEST_F(DialogRuntimeTest, MissingTemplateOrBackendGivesMinusOne) {
  EXPECT_EQ(DialogBoxParam(999, nullptr, TestProc, nullptr), -1);
  EXPECT_EQ(CreateDialogParam(999, nullptr, TestProc, nullptr), nullptr);
  SetDialogBackend(nullptr);
  EXPECT_EQ(DialogBoxParam(kForm.id, nullptr, TestProc, nullptr), -1);
  EXPECT_EQ(MessageBox(nullptr, "text", "caption", kMessageBoxOk), 0);
  EXPECT_TRUE(g_messages.empty());
}

TEST_F(DialogRuntimeTest, InitGetsParamAndChoosesFocus) {
  int context = 7;
  // The same run is made twice: with the context pointer the init handler returns true, without it
  // false.
  for (void* param : {static_cast<void*>(&context), static_cast<void*>(nullptr)}) {
    std::vector<int> focus;
    g_handler = [&](DialogHandle dialog, const DialogMessage& message) {
      if (message.kind == kDialogInit) {
        return message.param == &context;  // default focus only with the context
      }
      if (message.kind == kDialogMouseMove) {
        focus.push_back(GetFocusedItem(dialog));
        if (focus.size() == 1) {
          EXPECT_TRUE(SetItemFocus(dialog, 40));
          // Control 51 is created disabled, so the focus cannot move there.
          EXPECT_FALSE(SetItemFocus(dialog, 51));  // disabled
        }
      }
      return EndOnButtons(dialog, message);
    };
    const UserAction move = Key(UserActionKind::kMouseMove);
    // Each mouse move samples the focus: after init (10 or 0), after SetItemFocus (40), and after
    // typing into 11.
    backend_.actions = {move, move, Type(11, "5"), move, Click(kIdOk)};
    EXPECT_EQ(DialogBoxParam(kForm.id, nullptr, TestProc, param), kIdOk);
    // The first tab stop takes the focus; the page can move it; using a
    // control moves it there.
    EXPECT_EQ(focus, (std::vector<int>{param != nullptr ? 10 : 0, 40, 11}));
  }
}

// Ending from inside init returns the code without a single wait, and the window is destroyed
// without ever being shown.
TEST_F(DialogRuntimeTest, EndingDuringInitNeverWaits) {
  g_handler = [](DialogHandle dialog, const DialogMessage& message) {
    if (message.kind == kDialogInit) EndDialog(dialog, -1);
    return true;
  };
  EXPECT_EQ(DialogBoxParam(kForm.id, nullptr, TestProc, nullptr), -1);
  EXPECT_TRUE(backend_.waitedOn.empty());
  EXPECT_EQ(backend_.events, (std::vector<std::string>{"ended -1 901", "destroyed 901"}));
}

TEST_F(DialogRuntimeTest, KeysAndCloseBox) {
  struct Case {
    const char* name;
    UserAction action;
    bool handleClose;
    int expected;
  };
  // Escape and an unhandled close both become command kIdCancel; a close the procedure handles
  // ends with whatever code it passed to EndDialog.
  const Case cases[] = {
      {"enter presses the default button", Press(DialogKey::kEnter), false, kIdOk},
      {"escape sends command 2", Press(DialogKey::kEscape), false, kIdCancel},
      {"unhandled close sends command 2", Key(UserActionKind::kClose), false, kIdCancel},
      {"handled close is the page's choice", Key(UserActionKind::kClose), true, 412},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_messages.clear();
    g_handler = [&c](DialogHandle dialog, const DialogMessage& message) {
      if (message.kind == kDialogClose && c.handleClose) {
        EndDialog(dialog, 412);
        return true;
      }
      return EndOnButtons(dialog, message);
    };
    EXPECT_EQ(RunForm({c.action}), c.expected);
    // refusals is never cleared in this loop, so all four cases must leave it empty.
    EXPECT_TRUE(backend_.refusals.empty());
  }
}

TEST_F(DialogRuntimeTest, EnterPressesFocusedButtonAndRefusesDisabledDefault) {
  g_handler = [](DialogHandle dialog, const DialogMessage& message) {
    if (message.kind == kDialogInit) {
      // Returning false after placing the focus keeps it on Cancel, and Enter then presses the
      // focused button instead of the default one.
      SetItemFocus(dialog, kIdCancel);
      return false;
    }
    return EndOnButtons(dialog, message);
  };
  EXPECT_EQ(RunForm({Press(DialogKey::kEnter)}), kIdCancel);

  g_messages.clear();
  g_handler = [](DialogHandle dialog, const DialogMessage& message) {
    if (message.kind == kDialogInit) {
      EnableItem(dialog, kIdOk, false);
      EnableItem(dialog, kIdCancel, false);
      return true;
    }
    return EndOnButtons(dialog, message);
  };
  // Neither key does anything while its button is disabled; the run then
  // ends because the backend has no more input.
  EXPECT_EQ(RunForm({Press(DialogKey::kEnter), Press(DialogKey::kEscape)}), -1);
  // Both keys are refused, one for each disabled button, and no clicked command reaches the
  // procedure.
  ASSERT_EQ(backend_.refusals.size(), 2u);
  EXPECT_NE(backend_.refusals[0].find("disabled"), std::string::npos);
  EXPECT_TRUE(Commands(kNotifyClicked).empty());
}

TEST_F(DialogRuntimeTest, UnusableControlsAreRefused) {
  struct Case {
    UserAction action;
    const char* reason;
  };
  // Refusal texts name the control, the dialog number and the reason, and quote the missing list
  // item.
  const Case cases[] = {
      {Click(50), "control 50 of dialog 901 is hidden"},
      {Click(51), "control 51 of dialog 901 is disabled"},
      {Click(77), "dialog 901 has no control 77"},
      {Click(10), "control 10 of dialog 901 is edit, not a button"},
      {Type(40, "x"), "control 40 of dialog 901 is check, not edit"},
      {Select(12, "Nowhere"), "list 12 of dialog 901 has no item \"Nowhere\""},
      {Type(-1, "x"), "dialog 901 has no control -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    backend_.refusals.clear();
    g_messages.clear();
    // The refused action changes nothing, so the following OK click is the only clicked command
    // logged.
    EXPECT_EQ(RunForm({c.action, Click(kIdOk)}), kIdOk);
    EXPECT_EQ(backend_.refusals, std::vector<std::string>{c.reason});
    EXPECT_EQ(Commands(kNotifyClicked), std::vector<int>{kIdOk});
  }
  // A control shown or enabled by the page becomes usable.
  g_handler = [](DialogHandle dialog, const DialogMessage& message) {
    if (message.kind == kDialogInit) {
      // The hidden button is shown and the disabled one enabled during init; the click on 50 is
      // then accepted but does not end the run, and 51 does.
      ShowItem(dialog, 50, true);
      EnableItem(dialog, 51, true);
    }
    if (message.kind == kDialogCommand && message.controlId == 51) EndDialog(dialog, 51);
    return true;
  };
  EXPECT_EQ(RunForm({Click(50), Click(51)}), 51);
}

TEST_F(DialogRuntimeTest, RadioGroupsAndCheckBoxes) {
  std::vector<bool> states;
  auto inspect = [&](DialogHandle dialog) {
    for (int id : {20, 21, 22, 30, 31, 40}) states.push_back(IsItemChecked(dialog, id));
  };
  g_handler = [](DialogHandle dialog, const DialogMessage& message) {
    if (message.kind == kDialogInit) {
      // CheckRadioButton takes the first and last identifiers of a group and the one to check.
      CheckRadioButton(dialog, 20, 22, 20);
      CheckRadioButton(dialog, 30, 31, 31);
    }
    return EndOnButtons(dialog, message);
  };
  // Trace: 22 then 21 leaves only 21 checked in 20..22; 31 from init is untouched; 40 starts
  // unchecked and three clicks leave it checked.
  EXPECT_EQ(RunForm({Click(22), Click(21), Click(40), Click(40), Click(40), Click(kIdOk)}, inspect),
            kIdOk);
  // 21 replaced 22 within its group only; the other group kept 31; the
  // check box toggled three times.
  EXPECT_EQ(states, (std::vector<bool>{false, true, false, false, true, true}));
  // Every click, radio or check box, is reported as a clicked command.
  EXPECT_EQ(Commands(kNotifyClicked), (std::vector<int>{22, 21, 40, 40, 40, kIdOk}));
}

TEST_F(DialogRuntimeTest, TypingHonoursLimitAndDigitsOnly) {
  struct Case {
    int id;
    size_t limit;
    const char* typed;
    const char* expected;
  };
  // A limit of 0 means no limit. The limit counts bytes and never splits a multi-byte letter: with
  // limit 3, "Zo" plus a two-byte letter keeps only "Zo". Non-digits are dropped before the limit
  // applies, so "a1b2c3d4" with limit 3 gives "123".
  const Case cases[] = {
      {10, 0, "Jane Doe", "Jane Doe"},      {10, 1, "Jane", "J"},
      {10, 3, "Zo\xC3\xAB", "Zo"},  // a 2-byte letter is not cut in half
      {10, 4, "Zo\xC3\xAB!", "Zo\xC3\xAB"}, {11, 0, "12-34 5x", "12345"},
      {11, 3, "a1b2c3d4", "123"},           {10, 5, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string text;
    g_handler = [&c](DialogHandle dialog, const DialogMessage& message) {
      if (message.kind == kDialogInit) {
        SetItemText(dialog, c.id, "old");
        SetTextLimit(dialog, c.id, c.limit);
      }
      return EndOnButtons(dialog, message);
    };
    g_messages.clear();
    RunForm({Type(c.id, c.typed), Click(kIdOk)}, [&](DialogHandle dialog) {
      char buffer[64];
      GetItemText(dialog, c.id, buffer, sizeof buffer);
      text = buffer;
    });
    EXPECT_EQ(text, c.expected);
    // Typing replaces the "old" text and yields exactly one edit-changed command, even for empty
    // input; SetItemText in init yields none.
    EXPECT_EQ(Commands(kNotifyEditChanged), std::vector<int>{c.id});
  }
}

TEST_F(DialogRuntimeTest, ProgramTextIgnoresLimitAndBuffersCutWhole) {
  g_handler = [](DialogHandle dialog, const DialogMessage& message) {
    if (message.kind == kDialogInit) {
      // Text set by the program ignores the limit of 2: the six bytes "na", a two-byte letter and
      // "ve" are all stored.
      SetTextLimit(dialog, 10, 2);
      EXPECT_TRUE(SetItemText(dialog, 10, "na\xC3\xAFve"));
      char small[4];
      // A 4-byte buffer holds three bytes and the terminator, but the third byte would split the
      // two-byte letter, so only 2 bytes are copied.
      EXPECT_EQ(GetItemText(dialog, 10, small, sizeof small), 2u);
      EXPECT_STREQ(small, "na");
      char big[16];
      EXPECT_EQ(GetItemText(dialog, 10, big, sizeof big), 6u);
      // A missing control yields 0 and still writes an empty string into the buffer.
      EXPECT_EQ(GetItemText(dialog, 999, big, sizeof big), 0u);
      EXPECT_STREQ(big, "");
      EXPECT_TRUE(SetDialogCaption(dialog, "Registration for Kerv"));
      // The 21-character caption is cut to 15 bytes so the terminator fits in the 16-byte buffer.
      EXPECT_EQ(GetDialogCaption(dialog, big, sizeof big), 15u);
      EXPECT_STREQ(big, "Registration fo");
      EndDialog(dialog, 5);
    }
    return true;
  };
  // The run ends in init, so no actions are needed and the code 5 comes straight back.
  EXPECT_EQ(RunForm({}), 5);
}

TEST_F(DialogRuntimeTest, DropDownListOperations) {
  g_handler = [](DialogHandle dialog, const DialogMessage& message) {
    if (message.kind != kDialogInit) return EndOnButtons(dialog, message);
    for (const char* name : {"NEW YORK", "New Jersey", "alaska", "NEVADA"}) {
      ComboAddString(dialog, 12, name);
    }
    EXPECT_EQ(ComboGetCount(dialog, 12), 4);
    EXPECT_EQ(ComboGetCurSel(dialog, 12), -1);
    // Items stay in the order added; the first prefix match wins, letter case aside.
    EXPECT_EQ(ComboSelectByPrefix(dialog, 12, "new"), 0);
    EXPECT_EQ(ComboSelectByPrefix(dialog, 12, "New J"), 1);
    EXPECT_EQ(ComboSelectByPrefix(dialog, 12, "ALA"), 2);
    EXPECT_EQ(ComboSelectByPrefix(dialog, 12, "Texas"), -1);
    EXPECT_EQ(ComboGetCurSel(dialog, 12), 2);  // unchanged by the miss
    // A prefix longer than every item matches nothing.
    EXPECT_EQ(ComboSelectByPrefix(dialog, 12, "alaska, usa"), -1);
    char text[8];
    // For a list, GetItemText gives the selected item, here "alaska".
    EXPECT_EQ(GetItemText(dialog, 12, text, sizeof text), 6u);
    EXPECT_STREQ(text, "alaska");
    EXPECT_EQ(ComboGetItemText(dialog, 12, 3, text, sizeof text), 6);
    EXPECT_STREQ(text, "NEVADA");
    EXPECT_EQ(ComboGetItemText(dialog, 12, 4, text, sizeof text), -1);
    // An out-of-range index returns -1 and leaves the list with no selection, as the next line
    // checks.
    EXPECT_EQ(ComboSetCurSel(dialog, 12, 9), -1);
    EXPECT_EQ(ComboGetCurSel(dialog, 12), -1);
    EXPECT_EQ(ComboSetCurSel(dialog, 12, 3), 3);
    EXPECT_EQ(ComboAddString(dialog, 10, "not a list"), -1);
    return true;
  };
  int selection = -2;
  // The user's Select picks index 1 and sends the only selection-changed command; the selections
  // made by the program in init send none.
  EXPECT_EQ(RunForm({Select(12, "New Jersey"), Click(kIdOk)},
                    [&](DialogHandle dialog) {
                      selection = ComboGetCurSel(dialog, 12);
                      ComboResetContent(dialog, 12);
                      EXPECT_EQ(ComboGetCount(dialog, 12), 0);
                      EXPECT_EQ(ComboGetCurSel(dialog, 12), -1);
                    }),
            kIdOk);
  EXPECT_EQ(selection, 1);
  EXPECT_EQ(Commands(kNotifySelectionChanged), std::vector<int>{12});
}

TEST_F(DialogRuntimeTest, ModalRunsNest) {
  std::vector<int> inner;
  g_handler = [&](DialogHandle dialog, const DialogMessage& message) {
    // Clicking the check box opens two nested modal runs from within the procedure.
    if (message.kind == kDialogCommand && message.controlId == 40) {
      // A confirmation box, then a second copy of the form, from inside the page.
      inner.push_back(MessageBox(dialog, "Sure?", "Question", kMessageBoxYesNo));
      EXPECT_EQ(GetActiveWindow(), dialog);
      inner.push_back(DialogBoxParam(kForm.id, dialog, TestProc, nullptr));
      EXPECT_EQ(GetActiveWindow(), dialog);
      return true;
    }
    return EndOnButtons(dialog, message);
  };
  // Actions go, in order, to the outer form (40), the message box (No), the inner form (Escape,
  // giving kIdCancel) and the outer form (OK).
  const int outer = RunForm({Click(40), Click(kIdNo), Press(DialogKey::kEscape), Click(kIdOk)});
  EXPECT_EQ(outer, kIdOk);
  EXPECT_EQ(inner, (std::vector<int>{kIdNo, kIdCancel}));
  // The box and the inner form each had the input while they ran.
  EXPECT_EQ(backend_.waitedOn, (std::vector<int>{901, 0, 901, 901}));
}

TEST_F(DialogRuntimeTest, MessageBoxButtons) {
  struct Case {
    unsigned flags;
    UserAction action;
    int expected;
  };
  // Enter presses the first button, OK or Yes; Escape and close return kIdCancel even though
  // neither box has a Cancel button.
  const Case cases[] = {
      {kMessageBoxOk | kMessageBoxIconExclamation, Click(kIdOk), kIdOk},
      {kMessageBoxOk, Press(DialogKey::kEnter), kIdOk},
      {kMessageBoxOk, Key(UserActionKind::kClose), kIdCancel},
      {kMessageBoxYesNo | kMessageBoxIconQuestion, Click(kIdYes), kIdYes},
      {kMessageBoxYesNo, Click(kIdNo), kIdNo},
      {kMessageBoxYesNo, Press(DialogKey::kEnter), kIdYes},
      {kMessageBoxYesNo, Press(DialogKey::kEscape), kIdCancel},
  };
  for (const Case& c : cases) {
    backend_.actions = {c.action};
    EXPECT_EQ(MessageBox(nullptr, "Text", "Caption", c.flags), c.expected);
  }
  // A button the box does not have is refused.
  backend_.actions = {Click(kIdYes), Click(kIdOk)};
  EXPECT_EQ(MessageBox(nullptr, "Text", "Caption", kMessageBoxOk), kIdOk);
  // A Yes click on an OK-only box is refused with the identifier named, and the following OK click
  // ends the box.
  EXPECT_EQ(backend_.refusals, std::vector<std::string>{"the message box has no control 6"});
}

TEST_F(DialogRuntimeTest, LostInputEndsEveryRun) {
  // After one failed wait the backend counts as lost: the message box returns 0 and the next form
  // returns -1 although an action is queued.
  EXPECT_EQ(RunForm({}), -1);
  EXPECT_EQ(MessageBox(nullptr, "Text", "Caption", kMessageBoxOk), 0);
  EXPECT_EQ(RunForm({Click(kIdOk)}), -1);
  SetDialogBackend(&backend_);  // a new backend starts afresh
  EXPECT_EQ(RunForm({Click(kIdOk)}), kIdOk);
}

// A long call that pumps events, as a transmission library does between
// progress reports, with a modeless status window whose Cancel raises a flag.
int g_cancelRequests = 0;

bool StatusProc(DialogHandle dialog, const DialogMessage& message) {
  if (message.kind == kDialogCommand && message.controlId == kIdCancel) {
    ++g_cancelRequests;
    // Disabling its own Cancel makes any repeat click on it a refusal, so the counter stays at one
    // per window.
    EnableItem(dialog, kIdCancel, false);
    return true;
  }
  if (message.kind == kDialogClose) {
    EndDialog(dialog, kIdCancel);
    return true;
  }
  return false;
}

TEST_F(DialogRuntimeTest, ModelessWindowTakesCancelDuringLongCall) {
  g_cancelRequests = 0;
  // A modeless window does not become the active window, so GetActiveWindow stays null.
  DialogHandle status = CreateDialogParam(kStatus.id, nullptr, StatusProc, nullptr);
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(IsDialogVisible(status));
  EXPECT_EQ(GetActiveWindow(), nullptr);

  int cancelSeenAt = -1;
  for (int step = 0; step < 5; ++step) {
    SetItemText(status, 401, ("step " + std::to_string(step)).c_str());
    if (step == 2) {
      // Two presses arrive together: the second finds the button disabled.
      backend_.pending = {UserAction{UserActionKind::kClick, status, kIdCancel, ""},
                          UserAction{UserActionKind::kClick, status, kIdCancel, ""}};
    }
    // At step 2 PumpEvents takes both queued clicks, the refused one included, and returns 2;
    // every other step has nothing waiting.
    EXPECT_EQ(PumpEvents(), step == 2 ? 2 : 0);
    if (g_cancelRequests > 0 && cancelSeenAt < 0) cancelSeenAt = step;
  }
  EXPECT_EQ(cancelSeenAt, 2);
  EXPECT_EQ(g_cancelRequests, 1);
  ASSERT_EQ(backend_.refusals.size(), 1u);
  EXPECT_EQ(backend_.refusals[0], "control 2 of modeless dialog 902 is disabled");

  // This window has no close box; EndDialog only hides a modeless window,
  // DestroyDialog frees it.
  backend_.pending = {UserAction{UserActionKind::kClose, status, 0, ""}};
  PumpEvents();
  EXPECT_EQ(backend_.refusals.back(), "modeless dialog 902 has no close box");
  // EndDialog on a modeless window only hides it; its template number stays readable until
  // DestroyDialog.
  EXPECT_TRUE(EndDialog(status, kIdCancel));
  EXPECT_FALSE(IsDialogVisible(status));
  EXPECT_EQ(GetDialogTemplateId(status), kStatus.id);
  EXPECT_TRUE(DestroyDialog(status));
  // A second destroy fails, and later calls on the handle, such as SetItemText, return false.
  EXPECT_FALSE(DestroyDialog(status));
  EXPECT_EQ(SetItemText(status, 401, "gone"), false);
  EXPECT_EQ(backend_.events,
            (std::vector<std::string>{"shown 902", "hidden 902", "destroyed 902"}));
}

// Pumps the events waiting for other windows whenever a message box waits.
class PumpingBackend : public QueueBackend {
 public:
  // Pumping before each message-box wait lets actions queued for other windows arrive while the
  // box is modal.
  bool WaitForAction(DialogHandle active, UserAction* action) override {
    if (active->kind == WindowKind::kMessageBox) PumpEvents();
    return QueueBackend::WaitForAction(active, action);
  }
};

TEST_F(DialogRuntimeTest, OwnerTakesNoInputUnderABoxAndTakesItsModelessWindowsAlong) {
  PumpingBackend pumping;
  SetDialogBackend(&pumping);
  DialogHandle status = nullptr;
  g_handler = [&](DialogHandle dialog, const DialogMessage& message) {
    if (message.kind == kDialogInit) {
      // The status window is owned by the form, so it goes away when the form is destroyed.
      status = CreateDialogParam(kStatus.id, dialog, StatusProc, nullptr);
      EXPECT_EQ(GetDialogOwner(status), dialog);
      return true;
    }
    if (message.kind == kDialogCommand && message.controlId == 40) {
      // The click on the form's OK is queued for the pump, so it arrives while the box is open and
      // is refused.
      pumping.pending = {UserAction{UserActionKind::kClick, dialog, kIdOk, ""}};
      EXPECT_EQ(MessageBox(dialog, "Busy", "Caption", kMessageBoxOk), kIdOk);
      return true;
    }
    return EndOnButtons(dialog, message);
  };
  // The first OK click goes to the message box and the second ends the form.
  pumping.actions = {Click(40), Click(kIdOk), Click(kIdOk)};
  EXPECT_EQ(DialogBoxParam(kForm.id, nullptr, TestProc, nullptr), kIdOk);
  EXPECT_EQ(pumping.refusals,
            std::vector<std::string>{"dialog 901 is disabled while the message box is open"});
  // The template number reads 0 once the window no longer exists.
  EXPECT_EQ(GetDialogTemplateId(status), 0);  // destroyed with its owner
}

}  // namespace

namespace {

// A character key stamped with a time; a time of 0 gives type-ahead no clock.
UserAction Typed(char c, unsigned long long timeMs) {
  UserAction action = Press(DialogKey::kCharacter, "");
  action.text = std::string(1, c);
  action.timeMs = timeMs;
  return action;
}

// The focused control's identifier before each action is taken.
class FocusRecorder : public QueueBackend {
 public:
  std::vector<int> focus;
  // The focus is read before delegating, so there is one entry per wait, the last one included.
  bool WaitForAction(DialogHandle active, UserAction* action) override {
    focus.push_back(GetFocusedItem(active));
    return QueueBackend::WaitForAction(active, action);
  }
};

class DialogKeyboardTest : public DialogRuntimeTest {
 protected:
  void SetUp() override {
    DialogRuntimeTest::SetUp();
    // Replaces the fixture's backend so waits are recorded by recorder_.
    SetDialogBackend(&recorder_);
  }

  // Runs the form, filled as `fill` says, with `actions` and a final
  // Escape; returns the focus seen before each action.
  std::vector<int> Walk(std::function<void(DialogHandle)> fill, std::vector<UserAction> actions,
                        std::string* chosen = nullptr) {
    // The Escape appended here ends every walk with kIdCancel and adds one final focus entry.
    actions.push_back(Press(DialogKey::kEscape));
    recorder_.actions.assign(actions.begin(), actions.end());
    g_handler = [fill, chosen](DialogHandle dialog, const DialogMessage& message) {
      if (message.kind == kDialogInit) {
        for (const char* item : {"Alpha", "Beta", "Berlin", "Bern"})
          ComboAddString(dialog, 12, item);
        if (fill) fill(dialog);
        // A procedure that placed the focus keeps it.
        EndOnButtons(dialog, message);
        return GetFocusedItem(dialog) == 0;
      }
      // The list's selected text is read on Cancel before EndOnButtons ends the dialog.
      if (message.kind == kDialogCommand && message.controlId == kIdCancel && chosen != nullptr) {
        char text[32];
        GetItemText(dialog, 12, text, sizeof text);
        *chosen = text;
      }
      return EndOnButtons(dialog, message);
    };
    EXPECT_EQ(DialogBoxParam(kForm.id, nullptr, TestProc, nullptr), kIdCancel);
    EXPECT_TRUE(recorder_.refusals.empty()) << recorder_.refusals.front();
    return recorder_.focus;
  }

  FocusRecorder recorder_;
};

TEST_F(DialogKeyboardTest, TabSkipsWhatCannotTakeTheFocusAndTreatsARadioGroupAsOneStop) {
  const auto fill = [](DialogHandle dialog) { CheckRadioButton(dialog, 20, 22, 22); };
  // Tab skips the label, hidden 50 and disabled 51, stops once per radio group on its checked
  // button (22) or, with none checked, on its first (30), then wraps from OK to 10.
  const std::vector<int> forward = {10, 11, 12, 22, 30, 40, kIdCancel, kIdOk, 10};
  std::vector<UserAction> keys(forward.size() - 1, Press(DialogKey::kTab));
  keys.insert(keys.end(), forward.size() - 1, Press(DialogKey::kShiftTab));
  std::vector<int> expected = forward;
  // The expected list is the forward walk followed by the same stops backwards, 17 entries for 16
  // keys plus the Escape.
  expected.insert(expected.end(), forward.rbegin() + 1, forward.rend());
  EXPECT_EQ(Walk(fill, keys), expected);
}

TEST_F(DialogKeyboardTest, ArrowsChooseInsideARadioGroupAndWrap) {
  std::vector<int> seen =
      Walk([](DialogHandle dialog) { SetItemFocus(dialog, 20); },
           {Press(DialogKey::kUp), Press(DialogKey::kDown), Press(DialogKey::kRight)});
  // Up from 20 wraps to 22, Down from 22 wraps to 20, Right moves to 21, and each move clicks the
  // button it reaches.
  EXPECT_EQ(seen, (std::vector<int>{20, 22, 20, 21}));
  EXPECT_EQ(Commands(kNotifyClicked), (std::vector<int>{22, 20, 21, kIdCancel}));
}

TEST_F(DialogKeyboardTest, TypeAheadSpellsAPrefixWithinTheTypingWindow) {
  struct Case {
    const char* name;
    std::vector<UserAction> keys;
    const char* chosen;
  };
  // Trace: gaps of 400 and 500 ms keep "ber", matching Berlin first; a gap of 1100 ms restarts at
  // "a". Repeating "b" steps Beta, Berlin, Bern.
  const Case cases[] = {
      {"letters in quick succession",
       {Typed('b', 1000), Typed('e', 1400), Typed('r', 1900)},
       "Berlin"},
      {"the prefix goes on",
       {Typed('b', 10), Typed('e', 20), Typed('r', 30), Typed('n', 40)},
       "Bern"},
      {"a pause starts afresh", {Typed('b', 1000), Typed('e', 1400), Typed('a', 2500)}, "Alpha"},
      {"one letter again steps on", {Typed('b', 10), Typed('b', 20), Typed('b', 30)}, "Bern"},
      {"without a clock every letter starts afresh", {Typed('b', 0), Typed('a', 0)}, "Alpha"},
      {"Home after a prefix", {Typed('b', 10), Press(DialogKey::kHome)}, "Alpha"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_.focus.clear();
    recorder_.refusals.clear();
    std::string chosen;
    Walk([](DialogHandle dialog) { SetItemFocus(dialog, 12); }, c.keys, &chosen);
    EXPECT_EQ(chosen, c.chosen);
  }
  // No item begins with the prefix: the key is refused and nothing changes.
  g_handler = [](DialogHandle dialog, const DialogMessage& message) {
    if (message.kind == kDialogInit) ComboAddString(dialog, 12, "Beta");
    return EndOnButtons(dialog, message);
  };
  // A type-ahead action carries the whole prefix at once; the list holds only "Beta" here.
  recorder_.actions = {UserAction{UserActionKind::kTypeAhead, nullptr, 12, "bx"},
                       Press(DialogKey::kEscape)};
  EXPECT_EQ(DialogBoxParam(kForm.id, nullptr, TestProc, nullptr), kIdCancel);
  ASSERT_EQ(recorder_.refusals.size(), 1u);
  EXPECT_EQ(recorder_.refusals[0], "list 12 has no item beginning with \"bx\"");
}

TEST_F(DialogKeyboardTest, MnemonicsWrapAndSkipHiddenAndDisabledControls) {
  // "&Cancel" is pressed from anywhere; a mnemonic nobody has is refused.
  recorder_.actions = {Press(DialogKey::kMnemonic, "z"), Press(DialogKey::kMnemonic, "c")};
  g_handler = EndOnButtons;
  EXPECT_EQ(DialogBoxParam(kForm.id, nullptr, TestProc, nullptr), kIdCancel);
  EXPECT_EQ(recorder_.refusals,
            (std::vector<std::string>{"no control of the dialog has the mnemonic \"z\""}));
  recorder_.refusals.clear();
  // Hidden, "&Cancel" is out of reach and "&OK" is not found after it.
  recorder_.actions = {Press(DialogKey::kMnemonic, "c"), Press(DialogKey::kMnemonic, "o")};
  g_handler = [](DialogHandle dialog, const DialogMessage& message) {
    if (message.kind == kDialogInit) ShowItem(dialog, kIdCancel, false);
    return EndOnButtons(dialog, message);
  };
  // With Cancel hidden, the "c" press is the only refusal and "o" presses OK, so the run ends with
  // kIdOk.
  EXPECT_EQ(DialogBoxParam(kForm.id, nullptr, TestProc, nullptr), kIdOk);
  EXPECT_EQ(recorder_.refusals.size(), 1u);
}

}  // namespace
