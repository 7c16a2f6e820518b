#pragma once
// What a backend of the dialog runtime sees and implements. A backend only
// draws the state of the windows and turns a person's actions into
// UserAction values; the runtime decides what an action means, runs the
// modal loops and calls the dialog procedures.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "resources/dialog_templates.h"

// Live state of one control.
struct ControlState {
  const ControlTemplate* source = nullptr;  // null for the controls of a message box
  int id = -1;
  ControlKind kind = ControlKind::kText;
  std::uint32_t style = 0;  // ControlStyle flags of the template
  std::string text;         // unused by drop-down lists, which show their selected item
  bool enabled = true;
  bool visible = true;
  bool checked = false;
  bool textSelected = false;  // edit: the whole text is selected
  bool digitsOnly = false;
  bool readOnly = false;
  size_t textLimit = 0;  // edit: bytes accepted by typing, 0 = no limit
  std::vector<std::string> items;
  int selection = -1;
  // A drop-down list whose list is open, and the item highlighted in it
  // (-1: none). Enter takes the highlighted item; Escape leaves the
  // selection as it was.
  bool dropped = false;
  int highlight = -1;
};

enum class WindowKind { kModal, kModeless, kMessageBox };

// A dialog as the runtime keeps it. Backends read it; only the runtime
// changes it.
struct DialogWindow {
  WindowKind kind = WindowKind::kModal;
  const DialogTemplate* source = nullptr;  // null for a message box
  int templateId = 0;
  std::string caption;
  unsigned messageBoxFlags = 0;
  DialogWindow* owner = nullptr;
  DialogProc proc = nullptr;
  bool visible = false;
  bool ended = false;
  int result = 0;
  int focusIndex = -1;  // index into `controls`
  std::vector<ControlState> controls;
  // Runtime bookkeeping: calls into the procedure in progress, and a
  // destruction requested while one was running.
  int busy = 0;
  bool destroyPending = false;
  // Type-ahead in a drop-down list: the letters typed so far, into which
  // control, and when the last one came (milliseconds, 0: no clock).
  std::string typeAhead;
  int typeAheadIndex = -1;
  unsigned long long typeAheadTime = 0;
  // The main window only (CreateMainWindow): its class, show state and
  // whether it stays on top. Empty class for every dialog.
  std::string windowClass;
  WindowShowState showState = WindowShowState::kNormal;
  bool topmost = false;
};

// The control the message box text is shown in.
constexpr int kMessageBoxTextId = 65535;

enum class UserActionKind {
  kClick,      // push button, check box, radio button
  kType,       // replace the text of an edit box as typing would
  kSelect,     // choose the drop-down item whose text is exactly `text` (closes an open list)
  kClose,      // the close box
  kKey,        // a key of `key`, for the focused control or the dialog
  kTypeAhead,  // `text` typed in one go into drop-down list `controlId`
  kMouseMove,
  kFocus,  // the person moved the keyboard focus to a control (a click)
};

// The keys a backend turns keystrokes into. What a key does is the
// runtime's rule (platform/dialog_keyboard.h); a backend decides nothing.
enum class DialogKey {
  kNone,
  kTab,
  kShiftTab,
  kEnter,
  kEscape,
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kSpace,
  kAltDown,
  kAltUp,
  kF4,
  kMnemonic,   // Alt and the letter or digit in `text`
  kCharacter,  // a character typed without Alt where no edit box has the focus
};

struct UserAction {
  UserActionKind kind = UserActionKind::kClick;
  DialogHandle target = nullptr;  // null: the window that has the input
  int controlId = 0;
  std::string text;
  DialogKey key = DialogKey::kNone;
  // When a key was pressed, in milliseconds of a steady clock (never 0);
  // 0 when the backend has no clock (a script). Letters typed into a
  // drop-down list within a short time of each other spell one prefix.
  unsigned long long timeMs = 0;
};

class DialogBackend {
 public:
  virtual ~DialogBackend() = default;

  // Blocks until the person acts on `active`, the window that has the input
  // (the topmost modal dialog or message box), and fills `action`. Returns
  // false when no input will ever come; the runtime then ends the waiting
  // run with -1 and creates no further modal windows. Also returns false
  // once EndSignalReceived (platform/single_instance.h) is set; the runtime
  // then ends the waiting run, and every later one, with kIdCancel.
  virtual bool WaitForAction(DialogHandle active, UserAction* action) = 0;

  // An action waiting for any window, without blocking (the event pump).
  virtual bool PollAction(UserAction* /*action*/) { return false; }

  // The runtime could not carry out an action: `reason` says why.
  virtual void ActionRefused(const UserAction& action, const char* reason) = 0;

  // A modeless dialog was shown, changed while visible, or hidden.
  virtual void WindowShown(DialogHandle /*dialog*/) {}
  virtual void WindowChanged(DialogHandle /*dialog*/) {}
  virtual void WindowHidden(DialogHandle /*dialog*/) {}
  // A modal dialog or message box ended with `result`.
  virtual void ModalEnded(DialogHandle /*dialog*/, int /*result*/) {}
  // Any window is about to be freed.
  virtual void WindowDestroyed(DialogHandle /*dialog*/) {}
  virtual void WaitCursorChanged(bool /*wait*/) {}
  // `window` was brought to the front (BringActiveWindowForward).
  virtual void WindowBroughtForward(DialogHandle /*window*/) {}
  // A notice (ShowNotice). A backend that records it rather than showing a
  // message box answers true.
  virtual bool RecordNotice(const char* /*text*/, const char* /*caption*/) { return false; }
};

// Installs the backend every window is shown with (not owned; null: none).
// Returns the previous one. Clears a loss of input reported earlier.
DialogBackend* SetDialogBackend(DialogBackend* backend);
DialogBackend* GetDialogBackend();

// Where DialogBoxParam and CreateDialogParam find templates by number.
using DialogTemplateSource = const DialogTemplate* (*)(int id);
void SetDialogTemplateSource(DialogTemplateSource source);

// The window that has the input: the topmost modal dialog or message box,
// or null.
DialogHandle GetActiveWindow();

// Every window that exists, in creation order.
std::vector<DialogHandle> GetAllWindows();

// Short lower-case names used by backends and transcripts ("edit",
// "default-button", ...).
const char* ControlKindName(ControlKind kind);

// Whether the control can have the keyboard focus: an enabled, visible edit
// box, drop-down list, push button, check box or radio button.
bool ControlTakesFocus(const ControlState& control);
