#pragma once
// The keyboard rules of every dialog, whatever backend draws it: Tab and
// Shift+Tab over the tab stops in template order (a radio group is one stop,
// entered at its chosen button), arrows inside a radio group or a closed
// drop-down list, mnemonics, Enter and Escape, Space, and the keys of an
// open drop-down list. The rules read and change only the dialog's state;
// the runtime (platform/dialog_runtime.cpp) carries out what they ask of
// the dialog procedure.
#include <string>
#include <string_view>

#include "platform/dialog_backend.h"

// What a key asks of the runtime once the rules have looked at the dialog.
struct KeyOutcome {
  int focus = -1;             // control index that takes the focus, -1: unchanged
  int click = -1;             // control index used as a click would use it (after the focus)
  int command = 0;            // command sent as a click (Enter, Escape), 0: none
  int commandControl = -1;    // control index that must be usable for `command`
  int selectionChanged = -1;  // index of a list whose selection the person changed
  std::string refusal;        // why the key could do nothing; "" otherwise
};

// Applies `action` (kind kKey) to `dialog`: the open list, the type-ahead
// and the focus it holds may change here; commands are left to the caller.
KeyOutcome ResolveKey(DialogWindow& dialog, const UserAction& action);

// `text` typed in one go into the drop-down list at `listIndex`: the prefix
// starts afresh and every character of `text` continues it.
KeyOutcome ResolveTypeAhead(DialogWindow& dialog, int listIndex, std::string_view text);

// Whether a character typed into the list at `listIndex` at `timeMs`
// continues the prefix typed before it.
bool TypeAheadContinues(const DialogWindow& dialog, int listIndex, unsigned long long timeMs);

// The control index Tab (direction 1) or Shift+Tab (-1) moves to from
// `from` (-1: from outside the dialog); `from` when there is no other stop.
int NextTabStop(const DialogWindow& dialog, int from, int direction);

// Where the focus goes when a dialog opens and its procedure leaves it to
// the runtime: the first tab stop (a radio group's chosen button), else the
// first control that takes the focus; -1 when none does.
int InitialFocus(const DialogWindow& dialog);

// The control that takes the focus for the control at `index`: the chosen
// button of a radio group, the control itself otherwise.
int FocusTargetOf(const DialogWindow& dialog, int index);

// Closes an open drop-down list without changing its selection.
void CloseDroppedList(DialogWindow& dialog);

// The rows an open list shows at once, and so how far Page Up and Page Down
// move in it.
int ListPageSize(const ControlState& list);

// The mnemonic of a label: the character after its single "&", lower-cased
// for ASCII letters, or 0.
char MnemonicOf(std::string_view label);

// Script names of the keys: "tab", "shift+tab", "alt+down", "alt+x" ...
// Parse fills `key` and, for a mnemonic, `text`; false for an unknown name.
std::string DialogKeyName(DialogKey key, std::string_view text);
bool ParseDialogKey(std::string_view name, DialogKey* key, std::string* text);
