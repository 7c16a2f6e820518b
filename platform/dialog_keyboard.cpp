/*
 * Turns the keys a backend reports into KeyOutcome values: a control to focus, one to click, a
 * command, a list whose selection changed, or a refusal text. It changes the dialog only in
 * drop-down list state (selection, open state, highlight) and in type-ahead bookkeeping.
 * ResolveKey is the entry point: an open list takes every key first, Tab, Enter, Escape and Alt
 * mnemonics then act on the whole dialog, and other keys go by the kind of the focused control.
 * Typed letters build one prefix in the dialog's typeAhead, tied to one list and a time stamp. The
 * caller checks TypeAheadContinues before feeding characters and stores typeAheadTime after.
 */
#include "platform/dialog_keyboard.h"

#include <iterator>
#include <vector>

namespace {

// Letters typed within this time of each other spell one prefix.
constexpr unsigned long long kTypeAheadWindowMs = 1000;

// Heights in dialog units: a closed list and one row of an open one.
constexpr int kClosedListHeight = 12;
constexpr int kListRowHeight = 8;

using Controls = std::vector<ControlState>;

bool IsRadio(const ControlState& control) {
  return control.kind == ControlKind::kRadioButton;
}

bool IsButton(const ControlState& control) {
  return control.kind == ControlKind::kPushButton || control.kind == ControlKind::kDefaultButton;
}

bool StartsGroup(const ControlState& control) {
  return (control.style & kStyleGroup) != 0;
}

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Remainder kept in [0, count) for negative indexes too: Wrap(-1, 5) is 4 and Wrap(6, 5) is 1.
// `count` must be positive.
int Wrap(int index, int count) {
  return (index % count + count) % count;
}

// The run of radio buttons that forms the group of the radio button at
// `index`: from its group's first button up to the first control that is
// not a radio button or starts another group. [first, end)
void RadioRun(const Controls& controls, int index, int* first, int* end) {
  // Walks back while the control does not start a group and the one before it is a radio button.
  // With [text, radio(group), radio, radio, button(group)] and index 3, lo stops at 1 and hi at 4,
  // giving the run [1, 4).
  int lo = index;
  while (lo > 0 && !StartsGroup(controls[static_cast<size_t>(lo)]) &&
         IsRadio(controls[static_cast<size_t>(lo - 1)])) {
    --lo;
  }
  int hi = index + 1;
  while (hi < static_cast<int>(controls.size()) && IsRadio(controls[static_cast<size_t>(hi)]) &&
         !StartsGroup(controls[static_cast<size_t>(hi)])) {
    ++hi;
  }
  *first = lo;
  *end = hi;
}

// The controls the arrow keys move over from the check box at `index`: the
// check boxes from the group's first control to before the next group.
void CheckBoxGroup(const Controls& controls, int index, int* first, int* end) {
  // Unlike RadioRun, the bounds ignore the kind of control, so labels or buttons inside the group
  // fall in the range; MoveInGroup skips whatever is not a check box.
  int lo = index;
  while (lo > 0 && !StartsGroup(controls[static_cast<size_t>(lo)])) --lo;
  int hi = index + 1;
  while (hi < static_cast<int>(controls.size()) &&
         !StartsGroup(controls[static_cast<size_t>(hi)])) {
    ++hi;
  }
  *first = lo;
  *end = hi;
}

// A checked radio button is the stop of its group, as is a control marked
// as one in the template.
bool IsTabStop(const ControlState& control) {
  // A hidden or disabled control is never a stop, whatever its style.
  if (!ControlTakesFocus(control)) return false;
  return (control.style & kStyleTabStop) != 0 || (IsRadio(control) && control.checked);
}

ControlState* Focused(DialogWindow& dialog) {
  // A focus index outside the controls counts as no focus.
  if (dialog.focusIndex < 0 || static_cast<size_t>(dialog.focusIndex) >= dialog.controls.size()) {
    return nullptr;
  }
  return &dialog.controls[static_cast<size_t>(dialog.focusIndex)];
}

// Only the first open list is found; CloseDroppedList closes them all.
ControlState* DroppedList(DialogWindow& dialog) {
  for (ControlState& control : dialog.controls) {
    if (control.dropped) return &control;
  }
  return nullptr;
}

int IndexOf(const DialogWindow& dialog, const ControlState& control) {
  // `control` must be an element of `dialog.controls`; the index comes from pointer arithmetic on
  // its storage.
  return static_cast<int>(&control - dialog.controls.data());
}

std::string ControlName(const ControlState& control) {
  return std::string(ControlKindName(control.kind)) + " " + std::to_string(control.id);
}

// Moves between the radio buttons of a group (choosing the one reached) or
// the check boxes of a group.
KeyOutcome MoveInGroup(const DialogWindow& dialog, int from, int direction) {
  KeyOutcome outcome;
  const Controls& controls = dialog.controls;
  const bool radio = IsRadio(controls[static_cast<size_t>(from)]);
  int first = 0;
  int end = 0;
  if (radio) {
    RadioRun(controls, from, &first, &end);
  } else {
    CheckBoxGroup(controls, from, &first, &end);
  }
  // Steps run from 1 to size - 1, so `from` itself is never revisited, and the index wraps inside
  // the group. With the group [2, 5), from 4 and direction +1, the first step reaches 2. An empty
  // outcome means no other control of the group qualifies.
  const int size = end - first;
  for (int step = 1; step < size; ++step) {
    const int index = first + Wrap(from - first + direction * step, size);
    const ControlState& control = controls[static_cast<size_t>(index)];
    // Other kinds within a check box group, and controls that cannot take the focus, are passed
    // over.
    if (control.kind != controls[static_cast<size_t>(from)].kind || !ControlTakesFocus(control)) {
      continue;
    }
    outcome.focus = index;
    // Moving onto a radio button chooses it, as clicking would.
    if (radio && !control.checked) outcome.click = index;
    return outcome;
  }
  return outcome;
}

// Selects `index` of a closed list, or highlights it in an open one.
void MoveListTo(DialogWindow& dialog, ControlState& list, int index, KeyOutcome* outcome) {
  // The index is clamped to the items, so Up on the first item or Down on the last changes
  // nothing. An open list only moves its highlight and reports no change until the item is taken;
  // an empty list ignores the key.
  const int count = static_cast<int>(list.items.size());
  if (count == 0) return;
  if (index < 0) index = 0;
  if (index >= count) index = count - 1;
  if (list.dropped) {
    list.highlight = index;
  } else if (index != list.selection) {
    list.selection = index;
    outcome->selectionChanged = IndexOf(dialog, list);
  }
}

// -1 when nothing is selected (closed) or highlighted (open).
int ListPosition(const ControlState& list) {
  return list.dropped ? list.highlight : list.selection;
}

// One character typed into a list. A character typed again and again on its
// own steps through the items that begin with it; a longer prefix may still
// fit the item already reached.
void TypeAheadCharacter(DialogWindow& dialog, ControlState& list, char typed, bool continues,
                        KeyOutcome* outcome) {
  const char letter = LowerAscii(typed);
  if (!continues) dialog.typeAhead.clear();
  dialog.typeAheadIndex = IndexOf(dialog, list);
  // The same single letter typed again keeps the prefix one letter long, so each press searches on
  // from the next item: with "Apple", "Avocado", "Banana" at 0, "a" again reaches "Avocado".
  const bool repeated = dialog.typeAhead.size() == 1 && dialog.typeAhead[0] == letter;
  if (!repeated) dialog.typeAhead += letter;
  const std::string& prefix = dialog.typeAhead;
  const int count = static_cast<int>(list.items.size());
  const int current = ListPosition(list);
  // A prefix longer than one letter tests the current item first (step 0), since "av" may still
  // fit "Avocado". Otherwise the search starts at the next item and reaches the current one last
  // (step == count). With no position (-1), step 1 starts at item 0.
  const int first = prefix.size() > 1 && current >= 0 ? 0 : 1;
  for (int step = first; step <= count; ++step) {
    const int candidate = Wrap(current + step, count);
    const std::string& item = list.items[static_cast<size_t>(candidate)];
    if (item.size() < prefix.size()) continue;
    bool matches = true;
    for (size_t i = 0; i < prefix.size() && matches; ++i)
      matches = LowerAscii(item[i]) == prefix[i];
    if (!matches) continue;
    MoveListTo(dialog, list, candidate, outcome);
    return;
  }
  // No match leaves the position as it was and only reports why.
  outcome->refusal = ControlName(list) + " has no item beginning with \"" + prefix + "\"";
}

// Opens a closed list; in an open one takes the highlighted item.
void ToggleList(DialogWindow& dialog, ControlState& list, KeyOutcome* outcome) {
  // Opening highlights the current selection. Closing with nothing highlighted leaves the
  // selection unchanged.
  if (!list.dropped) {
    list.dropped = true;
    list.highlight = list.selection;
    return;
  }
  const int highlight = list.highlight;
  list.dropped = false;
  list.highlight = -1;
  if (highlight >= 0) MoveListTo(dialog, list, highlight, outcome);
}

// The keys of an open list. Nothing pressed while it is open reaches the
// page behind it.
KeyOutcome ResolveListKey(DialogWindow& dialog, ControlState& list, const UserAction& action) {
  KeyOutcome outcome;
  // Position -1 makes Up and Down both land on item 0. Page keys move page - 1 rows, so one row
  // stays in view: with a page of 5, PageUp from 7 gives 3, and PageDown with no position gives 4.
  const int position = ListPosition(list);
  const int page = ListPageSize(list);
  switch (action.key) {
    case DialogKey::kUp:
    case DialogKey::kLeft:
      MoveListTo(dialog, list, position < 0 ? 0 : position - 1, &outcome);
      break;
    case DialogKey::kDown:
    case DialogKey::kRight:
      MoveListTo(dialog, list, position + 1, &outcome);
      break;
    case DialogKey::kHome:
      MoveListTo(dialog, list, 0, &outcome);
      break;
    case DialogKey::kEnd:
      MoveListTo(dialog, list, static_cast<int>(list.items.size()) - 1, &outcome);
      break;
    case DialogKey::kPageUp:
      MoveListTo(dialog, list, position < 0 ? 0 : position - (page - 1), &outcome);
      break;
    case DialogKey::kPageDown:
      MoveListTo(dialog, list, position < 0 ? page - 1 : position + (page - 1), &outcome);
      break;
    case DialogKey::kEnter:
    case DialogKey::kAltDown:
    case DialogKey::kAltUp:
    case DialogKey::kF4:
      // Enter reaches a list only while it is open.
      ToggleList(dialog, list, &outcome);
      break;
    // Escape closes the list without taking the highlighted item.
    case DialogKey::kEscape:
      CloseDroppedList(dialog);
      break;
    case DialogKey::kSpace:
    case DialogKey::kCharacter: {
      const std::string typed = action.key == DialogKey::kSpace ? std::string(" ") : action.text;
      // Whether the prefix continues is decided once, by the time since the last key; the later
      // characters of the same action always continue it.
      bool continues = TypeAheadContinues(dialog, IndexOf(dialog, list), action.timeMs);
      for (char c : typed) {
        TypeAheadCharacter(dialog, list, c, continues, &outcome);
        continues = true;
      }
      dialog.typeAheadTime = action.timeMs;
      break;
    }
    default:
      break;
  }
  return outcome;
}

// Alt and a letter: the next control after the focus, round the template,
// whose label has that mnemonic. A button is pressed, a check box or radio
// button clicked; a label or group box passes the focus to the next control
// after it that takes the focus.
KeyOutcome UseMnemonic(const DialogWindow& dialog, char typed) {
  KeyOutcome outcome;
  const Controls& controls = dialog.controls;
  const int count = static_cast<int>(controls.size());
  const char letter = LowerAscii(typed);
  for (int step = 1; step <= count; ++step) {
    // The search starts after the focused control, so pressing the same Alt+letter again cycles
    // through the controls that share it. With no focus it starts at control 0.
    const int index = Wrap((dialog.focusIndex < 0 ? -1 : dialog.focusIndex) + step, count);
    const ControlState& control = controls[static_cast<size_t>(index)];
    if (!control.visible || !control.enabled) continue;
    bool labelled = false;
    switch (control.kind) {
      case ControlKind::kText:
        labelled = (control.style & kStyleNoPrefix) == 0;
        break;
      case ControlKind::kGroupBox:
      case ControlKind::kPushButton:
      case ControlKind::kDefaultButton:
      case ControlKind::kCheckBox:
      case ControlKind::kRadioButton:
        labelled = true;
        break;
      default:
        break;
    }
    // A typed NUL never matches, although MnemonicOf returns 0 for labels without a mnemonic.
    if (!labelled || letter == 0 || MnemonicOf(control.text) != letter) continue;
    if (control.kind == ControlKind::kText || control.kind == ControlKind::kGroupBox) {
      // The focus passes to the next control, wrapping round, that can take it; a radio group is
      // entered on its checked button. With none, the outcome is empty and carries no refusal.
      for (int next = 1; next < count; ++next) {
        const int target = Wrap(index + next, count);
        if (ControlTakesFocus(controls[static_cast<size_t>(target)])) {
          outcome.focus = FocusTargetOf(dialog, target);
          return outcome;
        }
      }
      return outcome;
    }
    outcome.focus = index;
    outcome.click = index;
    return outcome;
  }
  outcome.refusal = std::string("no control of the dialog has the mnemonic \"") + typed + "\"";
  return outcome;
}

KeyOutcome PressEnter(const DialogWindow& dialog) {
  KeyOutcome outcome;
  // kIdOk is the command when neither a focused button nor a default button exists.
  outcome.command = kIdOk;
  const ControlState* focused =
      dialog.focusIndex >= 0 ? &dialog.controls[static_cast<size_t>(dialog.focusIndex)] : nullptr;
  if (focused != nullptr && IsButton(*focused) && ControlTakesFocus(*focused)) {
    // The focused button's own identifier is the command, and commandControl stays unset on this
    // path. It is set only when the default button is chosen.
    outcome.command = focused->id;
    return outcome;
  }
  for (const ControlState& control : dialog.controls) {
    if (control.kind == ControlKind::kDefaultButton) {
      outcome.command = control.id;
      outcome.commandControl = IndexOf(dialog, control);
      break;
    }
  }
  return outcome;
}

KeyOutcome PressEscape(const DialogWindow& dialog) {
  KeyOutcome outcome;
  // The command is always kIdCancel. commandControl is the last control whose identifier is
  // kIdCancel, if there is one.
  outcome.command = kIdCancel;
  for (const ControlState& control : dialog.controls) {
    if (control.id == kIdCancel) outcome.commandControl = IndexOf(dialog, control);
  }
  return outcome;
}

struct KeyName {
  DialogKey key;
  const char* name;
};

// Used both ways, by DialogKeyName and ParseDialogKey. kNone, kMnemonic and kCharacter have no
// entry.
constexpr KeyName kKeyNames[] = {
    {DialogKey::kTab, "tab"},       {DialogKey::kShiftTab, "shift+tab"},
    {DialogKey::kEnter, "enter"},   {DialogKey::kEscape, "escape"},
    {DialogKey::kUp, "up"},         {DialogKey::kDown, "down"},
    {DialogKey::kLeft, "left"},     {DialogKey::kRight, "right"},
    {DialogKey::kHome, "home"},     {DialogKey::kEnd, "end"},
    {DialogKey::kPageUp, "pageup"}, {DialogKey::kPageDown, "pagedown"},
    {DialogKey::kSpace, "space"},   {DialogKey::kAltDown, "alt+down"},
    {DialogKey::kAltUp, "alt+up"},  {DialogKey::kF4, "f4"},
};

bool IsMnemonicCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

// "&&" stands for a literal ampersand and is skipped; a trailing '&' has no letter. "Save &&
// &Quit" gives 'q'. The letter is lower-cased, and 0 means no mnemonic.
char MnemonicOf(std::string_view label) {
  for (size_t i = 0; i + 1 < label.size(); ++i) {
    if (label[i] != '&') continue;
    if (label[i + 1] == '&') {
      ++i;
      continue;
    }
    return LowerAscii(label[i + 1]);
  }
  return 0;
}

int ListPageSize(const ControlState& list) {
  // With a template height of 52, (52 - 12) / 8 gives 5 rows. The result is at least 1, which also
  // covers a control without a template.
  const int height = list.source != nullptr ? list.source->height : 0;
  const int rows = (height - kClosedListHeight) / kListRowHeight;
  return rows > 1 ? rows : 1;
}

bool TypeAheadContinues(const DialogWindow& dialog, int listIndex, unsigned long long timeMs) {
  // Both times must be non-zero (a script has no clock), the list must be the same and the prefix
  // non-empty. The clock must not have gone back, and at most 1000 ms may have passed.
  return timeMs != 0 && dialog.typeAheadTime != 0 && dialog.typeAheadIndex == listIndex &&
         !dialog.typeAhead.empty() && timeMs >= dialog.typeAheadTime &&
         timeMs - dialog.typeAheadTime <= kTypeAheadWindowMs;
}

int FocusTargetOf(const DialogWindow& dialog, int index) {
  const Controls& controls = dialog.controls;
  // A radio group is entered on its checked button when that button can take the focus; otherwise
  // the given index stands.
  if (index < 0 || !IsRadio(controls[static_cast<size_t>(index)])) return index;
  int first = 0;
  int end = 0;
  RadioRun(controls, index, &first, &end);
  for (int i = first; i < end; ++i) {
    const ControlState& control = controls[static_cast<size_t>(i)];
    if (control.checked && ControlTakesFocus(control)) return i;
  }
  return index;
}

int NextTabStop(const DialogWindow& dialog, int from, int direction) {
  const Controls& controls = dialog.controls;
  const int count = static_cast<int>(controls.size());
  if (count == 0) return from;
  // A radio group is one stop: leave it from its ends.
  int first = from;
  int end = from + 1;
  if (from >= 0 && IsRadio(controls[static_cast<size_t>(from)])) {
    RadioRun(controls, from, &first, &end);
  }
  // The start is placed so that the first step lands just past the group's end going forward, or
  // just before its first control going back. With no focus, forward starts at control 0 and
  // backward at the last control.
  const int start = from < 0 ? (direction > 0 ? -1 : count) : (direction > 0 ? end - 1 : first);
  for (int step = 1; step <= count; ++step) {
    const int index = Wrap(start + direction * step, count);
    // Wrapping back into the starting group means no other stop exists, so the focus stays where
    // it was.
    if (from >= 0 && index >= first && index < end) break;
    const ControlState& control = controls[static_cast<size_t>(index)];
    if (!IsTabStop(control)) continue;
    return FocusTargetOf(dialog, index);
  }
  return from;
}

// The first tab stop, else the first control that can take the focus at all, else -1.
int InitialFocus(const DialogWindow& dialog) {
  for (size_t i = 0; i < dialog.controls.size(); ++i) {
    if (IsTabStop(dialog.controls[i])) return FocusTargetOf(dialog, static_cast<int>(i));
  }
  for (size_t i = 0; i < dialog.controls.size(); ++i) {
    if (ControlTakesFocus(dialog.controls[i])) return FocusTargetOf(dialog, static_cast<int>(i));
  }
  return -1;
}

// Every control's open state and highlight are reset, not just one list's.
void CloseDroppedList(DialogWindow& dialog) {
  for (ControlState& control : dialog.controls) {
    control.dropped = false;
    control.highlight = -1;
  }
}

KeyOutcome ResolveKey(DialogWindow& dialog, const UserAction& action) {
  if (ControlState* list = DroppedList(dialog)) return ResolveListKey(dialog, *list, action);
  ControlState* focused = Focused(dialog);
  // A focused control that is now hidden or disabled is treated as no focus; its kind falls back
  // to kText, so no control-specific rule applies.
  if (focused != nullptr && !ControlTakesFocus(*focused)) focused = nullptr;
  const ControlKind kind = focused != nullptr ? focused->kind : ControlKind::kText;
  const int focus = dialog.focusIndex;
  KeyOutcome outcome;
  switch (action.key) {
    case DialogKey::kTab:
    case DialogKey::kShiftTab: {
      const int target = NextTabStop(dialog, focused != nullptr ? focus : -1,
                                     action.key == DialogKey::kTab ? 1 : -1);
      // A target equal to the current focus yields no focus change.
      if (target >= 0 && target != focus) outcome.focus = target;
      return outcome;
    }
    case DialogKey::kEnter:
      return PressEnter(dialog);
    case DialogKey::kEscape:
      return PressEscape(dialog);
    case DialogKey::kMnemonic:
      if (action.text.size() != 1) {
        outcome.refusal = "a mnemonic is one letter or digit";
        return outcome;
      }
      return UseMnemonic(dialog, action.text[0]);
    default:
      break;
  }
  // A focused closed drop-down list takes the arrows, Home, End, the page keys, Alt+Down, Alt+Up
  // and F4 (which open it), Space and typed letters. Enter and Escape were already taken above.
  if (kind == ControlKind::kDropDownList) return ResolveListKey(dialog, *focused, action);
  switch (action.key) {
    case DialogKey::kUp:
    case DialogKey::kDown:
    case DialogKey::kLeft:
    case DialogKey::kRight:
      if (kind == ControlKind::kRadioButton || kind == ControlKind::kCheckBox) {
        const bool back = action.key == DialogKey::kUp || action.key == DialogKey::kLeft;
        return MoveInGroup(dialog, focus, back ? -1 : 1);
      }
      return outcome;
    case DialogKey::kSpace:
      // Space clicks any focused control except an edit box, where it is typed text.
      if (focused != nullptr && kind != ControlKind::kEdit) outcome.click = focus;
      return outcome;
    case DialogKey::kCharacter:
      // Where the focus takes no text, a letter or digit is a mnemonic.
      if (kind == ControlKind::kEdit || action.text.size() != 1 ||
          !IsMnemonicCharacter(action.text[0])) {
        return outcome;
      }
      return UseMnemonic(dialog, action.text[0]);
    default:
      return outcome;
  }
}

KeyOutcome ResolveTypeAhead(DialogWindow& dialog, int listIndex, std::string_view text) {
  KeyOutcome outcome;
  // `listIndex` must be a valid index of a drop-down list. The first character starts a fresh
  // prefix, and the first character that matches nothing stops the line, keeping the moves the
  // earlier ones made.
  ControlState& list = dialog.controls[static_cast<size_t>(listIndex)];
  bool continues = false;
  for (char c : text) {
    TypeAheadCharacter(dialog, list, c, continues, &outcome);
    if (!outcome.refusal.empty()) break;
    continues = true;
  }
  // The prefix ends with the line: a later character starts afresh.
  dialog.typeAheadTime = 0;
  return outcome;
}

std::string DialogKeyName(DialogKey key, std::string_view text) {
  // Only the mnemonic's text goes into its name; kCharacter and kNone give an empty string.
  if (key == DialogKey::kMnemonic) return "alt+" + std::string(text);
  for (const KeyName& entry : kKeyNames) {
    if (entry.key == key) return entry.name;
  }
  return "";
}

bool ParseDialogKey(std::string_view name, DialogKey* key, std::string* text) {
  for (const KeyName& entry : kKeyNames) {
    if (name == entry.name) {
      *key = entry.key;
      text->clear();
      return true;
    }
  }
  // Only "alt+" followed by one letter or digit is a mnemonic, stored lower-cased. On false, `key`
  // and `text` are left untouched.
  if (name.size() == 5 && name.substr(0, 4) == "alt+" && IsMnemonicCharacter(name[4])) {
    *key = DialogKey::kMnemonic;
    *text = std::string(1, LowerAscii(name[4]));
    return true;
  }
  return false;
}
