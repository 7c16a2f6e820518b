#pragma once
// The dialog runtime: every window the wizard shows is a dialog built from a
// template (resources/dialog_templates.h) with live control state. A page is
// one dialog procedure; it works on its dialog only through the functions
// below and never knows which backend draws it.
//
// Modal runs nest: a procedure may open a message box or another dialog while
// it handles a message. Keyboard rules are the usual ones: Enter presses the
// focused push button or else the default button (command 1 when the dialog
// has none), Escape sends command 2, and the close box sends kDialogClose
// (command 2 when the procedure does not handle it). Disabled and hidden
// controls cannot be used. Edit limits and digits-only apply to typing only;
// texts set by the program are taken as they are. Drop-down lists keep the
// order in which items were added. Clicking a radio button unchecks the other
// radio buttons of its group (from a kStyleGroup radio button to before the
// next kStyleGroup control); clicking a check box toggles it.
//
// Texts are UTF-8. Functions that fill a buffer copy at most outSize - 1
// bytes without cutting a character, always terminate, and return the
// length written.
#include <cstddef>

#include "resources/dialog_templates.h"

struct DialogWindow;
// A dialog, modal or modeless, or a message box. Valid until the dialog is
// destroyed; functions given a handle that is not (or no longer) valid do
// nothing and report failure.
using DialogHandle = DialogWindow*;

// Identifiers of the standard buttons.
enum StandardButtonId : int {
  kIdOk = 1,
  kIdCancel = 2,
  kIdYes = 6,
  kIdNo = 7,
};

enum DialogMessageKind : int {
  kDialogInit,       // `param` is the creation parameter
  kDialogCommand,    // `controlId` and `notification`
  kDialogClose,      // the close box
  kDialogMouseMove,  // the pointer moved over the dialog
};

// Notification codes of kDialogCommand.
enum DialogNotification : int {
  kNotifyClicked = 0,           // push button, check box, radio button, Enter, Escape
  kNotifySelectionChanged = 1,  // the person chose an item of a drop-down list
  kNotifyEditChanged = 2,       // the person changed the text of an edit box
};

struct DialogMessage {
  DialogMessageKind kind;
  int controlId;
  int notification;
  void* param;
};

// Returns whether the message was handled. For kDialogInit, true asks the
// runtime to put the focus on the first enabled, visible tab-stop control;
// false means the procedure placed the focus itself.
using DialogProc = bool (*)(DialogHandle dialog, const DialogMessage& message);

// Runs dialog `templateId` modally and returns the value given to EndDialog,
// or -1 when the dialog cannot be created (unknown template, no user
// interface) or no input can reach it any more. `owner` may be null.
// Once a signal has asked the program to end (EndSignalReceived in
// platform/single_instance.h), the dialog ends with kIdCancel instead of
// waiting for input.
int DialogBoxParam(int templateId, DialogHandle owner, DialogProc proc, void* param);

// The same with a template given directly.
int DialogBoxIndirectParam(const DialogTemplate* dialogTemplate, DialogHandle owner,
                           DialogProc proc, void* param);

// Creates a modeless dialog; it is shown at once when its template says
// kDialogVisible and its procedure did not end it during init. Returns null
// when it cannot be created or its procedure destroyed it during init.
DialogHandle CreateDialogParam(int templateId, DialogHandle owner, DialogProc proc, void* param);
DialogHandle CreateDialogIndirectParam(const DialogTemplate* dialogTemplate, DialogHandle owner,
                                       DialogProc proc, void* param);

// How a top-level window is shown.
enum class WindowShowState { kNormal, kMinimized, kMaximized };

// Creates and shows the program's main window: an empty backdrop of window
// class `className` with `caption` that owns the dialogs of a session;
// `topmost` keeps it above other windows. Its procedure receives kDialogClose
// for the close box. It is a modeless window without controls: DestroyDialog
// destroys it. Returns null when there is no user interface.
DialogHandle CreateMainWindow(const char* className, const char* caption, bool topmost,
                              WindowShowState state, DialogProc proc);

// Brings the window that has the input to the front, and the main window
// with it, restored when it was minimized. Another copy of the program asks
// for this (platform/single_instance.h); the modal loops and the event pump
// take such requests.
void BringActiveWindowForward();

// Destroys a modeless dialog and the modeless dialogs it owns. A modal dialog
// is ended with EndDialog instead; for it this returns false.
bool DestroyDialog(DialogHandle dialog);

// Ends a modal run with `result` once the current message is handled. For a
// modeless dialog it only hides the window.
bool EndDialog(DialogHandle dialog, int result);

bool ShowDialogWindow(DialogHandle dialog, bool show);
bool IsDialogVisible(DialogHandle dialog);

// The template number, 0 for a message box or an invalid handle.
int GetDialogTemplateId(DialogHandle dialog);
DialogHandle GetDialogOwner(DialogHandle dialog);

bool SetDialogCaption(DialogHandle dialog, const char* caption);
size_t GetDialogCaption(DialogHandle dialog, char* out, size_t outSize);

// The text of a control; for a drop-down list, the text of its selected item.
size_t GetItemText(DialogHandle dialog, int controlId, char* out, size_t outSize);
// Sets the text of a control that holds one (not of a drop-down list). An
// edit box takes the text whole, whatever its limit.
bool SetItemText(DialogHandle dialog, int controlId, const char* text);

bool EnableItem(DialogHandle dialog, int controlId, bool enable);
bool ShowItem(DialogHandle dialog, int controlId, bool show);
bool IsItemEnabled(DialogHandle dialog, int controlId);
bool IsItemVisible(DialogHandle dialog, int controlId);

// Check boxes and radio buttons.
bool CheckItem(DialogHandle dialog, int controlId, bool checked);
bool IsItemChecked(DialogHandle dialog, int controlId);
// Checks `checkId` and unchecks every other check box or radio button whose
// identifier lies from `firstId` to `lastId`.
bool CheckRadioButton(DialogHandle dialog, int firstId, int lastId, int checkId);

// Drop-down lists. Indexes are zero-based; -1 means no item or failure.
bool ComboResetContent(DialogHandle dialog, int controlId);
// Adds at the end; returns the new item's index.
int ComboAddString(DialogHandle dialog, int controlId, const char* text);
int ComboGetCount(DialogHandle dialog, int controlId);
// Selects item `index`; -1 or an index outside the list clears the
// selection. Returns the selected index, -1 when nothing is selected.
int ComboSetCurSel(DialogHandle dialog, int controlId, int index);
int ComboGetCurSel(DialogHandle dialog, int controlId);
// The text of item `index`; -1 when there is no such item.
int ComboGetItemText(DialogHandle dialog, int controlId, int index, char* out, size_t outSize);
// Selects the first item, searching from the top, whose text begins with
// `prefix` (ASCII letters without regard to case). Returns its index, or -1
// with the selection unchanged when none matches.
int ComboSelectByPrefix(DialogHandle dialog, int controlId, const char* prefix);

// Moves the keyboard focus to an enabled, visible control.
bool SetItemFocus(DialogHandle dialog, int controlId);
// The identifier of the focused control, 0 when none has the focus.
int GetFocusedItem(DialogHandle dialog);

// Edit boxes: select the whole text (so typing replaces it); limit typing to
// `maxBytes` bytes (0: no limit); accept only the digits 0-9 when typing.
bool SelectAllText(DialogHandle dialog, int controlId);
bool SetTextLimit(DialogHandle dialog, int controlId, size_t maxBytes);
bool SetDigitsOnly(DialogHandle dialog, int controlId, bool digitsOnly);

enum MessageBoxFlags : unsigned {
  kMessageBoxOk = 0,
  kMessageBoxYesNo = 1,
  kMessageBoxIconInformation = 1u << 4,
  kMessageBoxIconExclamation = 2u << 4,
  kMessageBoxIconQuestion = 3u << 4,
};
constexpr unsigned kMessageBoxButtonMask = 0xf;
constexpr unsigned kMessageBoxIconMask = 0xf0;

// Shows a message box modally: OK, or Yes and No (Yes is the default
// button). Returns kIdOk, kIdYes or kIdNo for the button pressed, kIdCancel
// when it was closed with the close box or Escape, 0 when it cannot be shown.
int MessageBox(DialogHandle owner, const char* text, const char* caption, unsigned flags);

// Tells the person something that needs no answer, such as a save that
// failed. In a window it is a message box with OK, owned by `owner`; a
// backend that records instead of showing (the script backend) writes it as
// a record of its own, and no action is needed.
void ShowNotice(DialogHandle owner, const char* text, const char* caption);

// Shows the wait cursor (true) or the normal one (false); returns whether
// the wait cursor was shown before, so a caller can restore it.
bool SetWaitCursor(bool wait);

// Lets windows take the input that is waiting for them, without blocking:
// called during long work so that a modeless window's Cancel button can be
// pressed. Returns the number of actions handled.
int PumpEvents();
