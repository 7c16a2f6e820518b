// The dialog runtime: window bookkeeping, the modal loop, and the meaning of
// a person's actions. Backends draw and deliver actions; procedures decide.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialog.h"
#include "platform/dialog_backend.h"
#include "platform/dialog_keyboard.h"
#include "platform/single_instance.h"
#include "platform/text.h"

namespace {

// Null means no backend: windows are still kept, but nothing is drawn or reported, and no modal
// run can start (CanRunModal).
DialogBackend* g_backend = nullptr;
// While unset, LookUpTemplate yields null, so DialogBoxParam returns -1 and CreateDialogParam
// returns null.
DialogTemplateSource g_templateSource = nullptr;
// Set once a backend reported that no input will come; every later modal
// run fails instead of waiting forever.
bool g_inputLost = false;
// The last state passed to SetWaitCursor; the backend hears only of real changes.
bool g_waitCursor = false;
// Owns every window. A DialogHandle is a raw pointer to one of these, and erasing its entry frees
// it. Live() checks a handle by comparing it against these entries.
std::vector<std::unique_ptr<DialogWindow>> g_windows;
// Windows of the modal runs in progress, innermost last. The last one is the active window and
// receives actions that name no target.
std::vector<DialogWindow*> g_modalStack;

// The window behind a handle, or null when the handle is stale: only
// compared, never read, until it is known to be alive.
DialogWindow* Live(DialogHandle dialog) {
  for (const auto& window : g_windows) {
    // A window whose destruction waits for its procedure to return already counts as gone.
    if (window.get() == dialog) return dialog->destroyPending ? nullptr : dialog;
  }
  return nullptr;
}

ControlState* FindControl(DialogWindow* dialog, int controlId) {
  // A stale handle reaches here as null through Live(). Id -1 never matches. With duplicate ids,
  // the first control in template order wins.
  if (dialog == nullptr || controlId == -1) return nullptr;
  for (ControlState& control : dialog->controls) {
    if (control.id == controlId) return &control;
  }
  return nullptr;
}

ControlState* FindLiveControl(DialogHandle dialog, int controlId) {
  return FindControl(Live(dialog), controlId);
}

// Declared ahead because ChangeControl below calls it.
void NotifyChanged(DialogWindow* dialog);

// Applies a program's change to a control and tells the backend.
template <typename Change>
bool ChangeControl(DialogHandle dialog, ControlState* control, Change change) {
  // A null control (stale handle, unknown id, or wrong kind from FindEdit) changes nothing, tells
  // no backend and reports false.
  if (control == nullptr) return false;
  change(*control);
  NotifyChanged(dialog);
  return true;
}

// The default button is also a button, so it takes clicks and Space like a push button.
bool IsButton(ControlKind kind) {
  return kind == ControlKind::kPushButton || kind == ControlKind::kDefaultButton;
}

void NotifyChanged(DialogWindow* dialog) {
  // Changes to a hidden window are not reported; the backend gets the whole window through
  // WindowShown when it appears.
  if (g_backend != nullptr && dialog->visible) g_backend->WindowChanged(dialog);
}

// Names used in refusal texts, e.g. a modal dialog from template 104 reads "dialog 104" and a
// modeless one "modeless dialog 104".
std::string WindowName(const DialogWindow* dialog) {
  switch (dialog->kind) {
    case WindowKind::kMessageBox:
      return "the message box";
    case WindowKind::kModeless:
      return "modeless dialog " + std::to_string(dialog->templateId);
    case WindowKind::kModal:
      break;
  }
  return "dialog " + std::to_string(dialog->templateId);
}

// Gives the window its own copy of each control's state, with the template's style bits setting
// the starting flags. The window and its controls keep pointers to the template (`source`), so the
// template must outlive the window.
std::unique_ptr<DialogWindow> BuildWindow(const DialogTemplate* source, WindowKind kind,
                                          DialogHandle owner, DialogProc proc) {
  auto window = std::make_unique<DialogWindow>();
  window->kind = kind;
  window->source = source;
  window->templateId = source->id;
  window->caption = source->caption != nullptr ? source->caption : "";
  // A stale owner handle becomes no owner at all.
  window->owner = Live(owner);
  window->proc = proc;
  window->controls.reserve(source->controlCount);
  for (size_t i = 0; i < source->controlCount; ++i) {
    const ControlTemplate& from = source->controls[i];
    ControlState control;
    control.source = &from;
    control.id = from.id;
    control.kind = from.kind;
    control.style = from.style;
    control.text = from.text != nullptr ? from.text : "";
    control.enabled = (from.style & kStyleDisabled) == 0;
    control.visible = (from.style & kStyleHidden) == 0;
    control.digitsOnly = (from.style & kStyleDigitsOnly) != 0;
    control.readOnly = (from.style & kStyleReadOnly) != 0;
    window->controls.push_back(std::move(control));
  }
  return window;
}

// The returned pointer stays valid until FreeWindow erases the entry. unique_ptr keeps it fixed
// even when g_windows grows.
DialogWindow* AddWindow(std::unique_ptr<DialogWindow> window) {
  g_windows.push_back(std::move(window));
  return g_windows.back().get();
}

// Declared ahead because FreeWindow and DestroyWindowTree call each other.
void FreeWindow(DialogWindow* dialog);

// Destroys `dialog` now, or as soon as its procedure returns.
void DestroyWindowTree(DialogWindow* dialog) {
  // Hidden at once even when freeing must wait. busy > 0 means the window's procedure is running;
  // freeing it now would leave CallProc with a dangling pointer. CallProc frees it instead when
  // busy falls back to 0.
  dialog->visible = false;
  if (dialog->busy > 0) {
    dialog->destroyPending = true;
    return;
  }
  FreeWindow(dialog);
}

void FreeWindow(DialogWindow* dialog) {
  // Owned modeless windows go with their owner; owned modal ones outlive it
  // (their own run ends them) and lose the owner.
  std::vector<DialogWindow*> owned;
  for (const auto& window : g_windows) {
    if (window->owner == dialog) owned.push_back(window.get());
  }
  for (DialogWindow* window : owned) {
    if (window->kind == WindowKind::kModeless) {
      // Recurses, so a modeless window's own modeless windows go too; a busy one is only marked
      // pending.
      DestroyWindowTree(window);
    } else {
      window->owner = nullptr;
    }
  }
  // The backend hears of the destruction while the pointer is still valid.
  if (g_backend != nullptr) g_backend->WindowDestroyed(dialog);
  auto it = std::find_if(g_windows.begin(), g_windows.end(),
                         [dialog](const auto& window) { return window.get() == dialog; });
  if (it != g_windows.end()) g_windows.erase(it);
}

// Calls the procedure. The window may be gone afterwards (a modeless
// procedure may destroy its own window): callers check with Live().
bool CallProc(DialogWindow* dialog, const DialogMessage& message) {
  if (dialog->proc == nullptr) return false;
  // busy counts nested calls. A procedure that opens a nested modal run can be called again inside
  // its own call, and the window may be freed only after the outermost call returns.
  ++dialog->busy;
  const bool handled = dialog->proc(dialog, message);
  --dialog->busy;
  // After this the pointer may dangle. Only `handled` is returned, and callers recheck with
  // Live().
  if (dialog->busy == 0 && dialog->destroyPending) FreeWindow(dialog);
  return handled;
}

void SendCommand(DialogWindow* dialog, int controlId, int notification) {
  CallProc(dialog, DialogMessage{kDialogCommand, controlId, notification, nullptr});
}

// When no control takes the focus (-1), the previous focusIndex stays.
void SetDefaultFocus(DialogWindow* dialog) {
  const int index = InitialFocus(*dialog);
  if (index >= 0) dialog->focusIndex = index;
}

// A group runs from the nearest control with kStyleGroup at or before `index` (or control 0) up to
// the next kStyleGroup control after it. With kStyleGroup on controls 2 and 5 and index 3, radios
// 2 to 4 are set and only 3 is checked. Other kinds in the range keep their state.
void CheckRadioInGroup(DialogWindow* dialog, size_t index) {
  std::vector<ControlState>& controls = dialog->controls;
  size_t first = index;
  while (first > 0 && (controls[first].style & kStyleGroup) == 0) --first;
  size_t end = index + 1;
  while (end < controls.size() && (controls[end].style & kStyleGroup) == 0) ++end;
  for (size_t i = first; i < end; ++i) {
    if (controls[i].kind == ControlKind::kRadioButton) controls[i].checked = (i == index);
  }
}

// Builds the whole new text; it replaces the old text and is not appended. With digitsOnly, "a1b2"
// gives "12". A textLimit of 0 means no limit; otherwise the text is cut to the length
// Utf8PrefixLength gives for it.
std::string TypedText(const ControlState& edit, std::string_view typed) {
  std::string text;
  for (char c : typed) {
    if (!edit.digitsOnly || (c >= '0' && c <= '9')) text += c;
  }
  if (edit.textLimit > 0) text.resize(Utf8PrefixLength(text, edit.textLimit));
  return text;
}

// Checks that `control` exists and can be used; returns why not, or "".
std::string RefuseControl(const DialogWindow* dialog, const ControlState* control, int controlId) {
  // Checked in this order: a hidden control is reported as hidden even when it is also disabled.
  const std::string where = " of " + WindowName(dialog);
  if (control == nullptr)
    return WindowName(dialog) + " has no control " + std::to_string(controlId);
  if (!control->visible) return "control " + std::to_string(controlId) + where + " is hidden";
  if (!control->enabled) return "control " + std::to_string(controlId) + where + " is disabled";
  return "";
}

// e.g. "control 7 of dialog 104 is check, not a button".
std::string WrongKind(const DialogWindow* dialog, const ControlState& control, const char* want) {
  return "control " + std::to_string(control.id) + " of " + WindowName(dialog) + " is " +
         ControlKindName(control.kind) + ", not " + want;
}

// Gives `control` the keyboard focus. A control a person uses takes it
// before its procedure hears of the use; an open list closes when the focus
// leaves it.
void GiveFocus(DialogWindow* dialog, const ControlState* control) {
  // The index comes from the pointer's offset, so `control` must be an element of this dialog's
  // own controls.
  const int index = static_cast<int>(control - dialog->controls.data());
  // Moving the focus to the same control keeps its list open; moving it anywhere else closes the
  // open one.
  if (index != dialog->focusIndex) CloseDroppedList(*dialog);
  dialog->focusIndex = index;
}

// A click on `control`, by the mouse or by a key that acts as one.
std::string ClickControl(DialogWindow* dialog, ControlState* control, int controlId) {
  // A refused click moves no focus.
  std::string refusal = RefuseControl(dialog, control, controlId);
  if (!refusal.empty()) return refusal;
  GiveFocus(dialog, control);
  // The focus has already moved when a control of a kind that cannot be clicked is refused below.
  if (control->kind == ControlKind::kCheckBox) {
    control->checked = !control->checked;
  } else if (control->kind == ControlKind::kRadioButton) {
    CheckRadioInGroup(dialog, static_cast<size_t>(control - dialog->controls.data()));
  } else if (!IsButton(control->kind)) {
    return WrongKind(dialog, *control, "a button");
  }
  // The state changes before the procedure is told, so the procedure reads the new checked state.
  SendCommand(dialog, controlId, kNotifyClicked);
  return "";
}

// Does what the keyboard rules decided. `keyName` prefixes the reason when
// a key would press a button that cannot be used.
std::string CarryOut(DialogWindow* dialog, const KeyOutcome& outcome, const char* keyName) {
  // A refusal from the keyboard rules stops every other part of the outcome.
  if (!outcome.refusal.empty()) return outcome.refusal;
  std::vector<ControlState>& controls = dialog->controls;
  if (outcome.focus >= 0) GiveFocus(dialog, &controls[static_cast<size_t>(outcome.focus)]);
  // A changed list selection ends the outcome here: no click or command follows it.
  if (outcome.selectionChanged >= 0) {
    SendCommand(dialog, controls[static_cast<size_t>(outcome.selectionChanged)].id,
                kNotifySelectionChanged);
    return "";
  }
  if (outcome.click >= 0) {
    ControlState* control = &controls[static_cast<size_t>(outcome.click)];
    // A key that acts as a click passes the same checks as a mouse click.
    return ClickControl(dialog, control, control->id);
  }
  if (outcome.command != 0) {
    // The command is refused when its button cannot be used, e.g. "Enter: control 1 of dialog 104
    // is disabled".
    if (outcome.commandControl >= 0) {
      const ControlState& button = controls[static_cast<size_t>(outcome.commandControl)];
      std::string refusal = RefuseControl(dialog, &button, button.id);
      if (!refusal.empty()) return std::string(keyName) + ": " + refusal;
    }
    // The command id goes out as the control id with kNotifyClicked, so the procedure sees it as a
    // click on that button.
    SendCommand(dialog, outcome.command, kNotifyClicked);
  }
  return "";
}

// Only Enter and Escape, the keys that send commands, get their own name in refusals.
const char* KeyLabel(DialogKey key) {
  switch (key) {
    case DialogKey::kEnter:
      return "Enter";
    case DialogKey::kEscape:
      return "Escape";
    default:
      return "key";
  }
}

// Carries out `action` on `dialog`; returns why it was refused, or "".
std::string ApplyAction(DialogWindow* dialog, const UserAction& action) {
  // May be null. Every case that needs a control refuses through RefuseControl first.
  ControlState* control = FindControl(dialog, action.controlId);
  // An open list closes, unchanged, when the person does anything else.
  const bool choosesFromList =
      action.kind == UserActionKind::kSelect && control != nullptr && control->dropped;
  if (action.kind != UserActionKind::kKey && action.kind != UserActionKind::kTypeAhead &&
      action.kind != UserActionKind::kMouseMove && !choosesFromList) {
    CloseDroppedList(*dialog);
  }
  switch (action.kind) {
    case UserActionKind::kClick:
      return ClickControl(dialog, control, action.controlId);
    case UserActionKind::kType: {
      std::string refusal = RefuseControl(dialog, control, action.controlId);
      if (!refusal.empty()) return refusal;
      if (control->kind != ControlKind::kEdit) return WrongKind(dialog, *control, "edit");
      // A read-only edit is refused before it takes the focus.
      if (control->readOnly) {
        return "edit " + std::to_string(control->id) + " of " + WindowName(dialog) +
               " is read-only";
      }
      GiveFocus(dialog, control);
      control->text = TypedText(*control, action.text);
      // Typing clears the whole-text selection set by SelectAllText.
      control->textSelected = false;
      SendCommand(dialog, action.controlId, kNotifyEditChanged);
      return "";
    }
    case UserActionKind::kSelect: {
      std::string refusal = RefuseControl(dialog, control, action.controlId);
      if (!refusal.empty()) return refusal;
      if (control->kind != ControlKind::kDropDownList) return WrongKind(dialog, *control, "list");
      // Needs an exact match; with duplicate items, the first one is chosen.
      auto item = std::find(control->items.begin(), control->items.end(), action.text);
      if (item == control->items.end()) {
        return "list " + std::to_string(control->id) + " of " + WindowName(dialog) +
               " has no item \"" + action.text + "\"";
      }
      GiveFocus(dialog, control);
      // GiveFocus closes the list only when the focus moves, so a list that already had the focus
      // is closed here.
      CloseDroppedList(*dialog);
      control->selection = static_cast<int>(item - control->items.begin());
      SendCommand(dialog, action.controlId, kNotifySelectionChanged);
      return "";
    }
    case UserActionKind::kClose: {
      // Message boxes always have a close box. Dialogs need kDialogSystemMenu in their template.
      // The message box is tested first because it has no template to read.
      const bool hasCloseBox = dialog->kind == WindowKind::kMessageBox ||
                               (dialog->source->style & kDialogSystemMenu) != 0;
      if (!hasCloseBox) return WindowName(dialog) + " has no close box";
      // The procedure gets kDialogClose first. Only when it does not handle it and the window is
      // still alive does closing act as a click on Cancel.
      if (!CallProc(dialog, DialogMessage{kDialogClose, 0, 0, nullptr}) && Live(dialog)) {
        SendCommand(dialog, kIdCancel, kNotifyClicked);
      }
      return "";
    }
    case UserActionKind::kKey:
      // ResolveKey only decides and changes list and focus state; CarryOut gives the focus, clicks
      // and sends commands.
      return CarryOut(dialog, ResolveKey(*dialog, action), KeyLabel(action.key));
    case UserActionKind::kTypeAhead: {
      std::string refusal = RefuseControl(dialog, control, action.controlId);
      if (!refusal.empty()) return refusal;
      if (control->kind != ControlKind::kDropDownList) return WrongKind(dialog, *control, "list");
      // The list takes the focus before the rules run, so they see it as the focused list.
      GiveFocus(dialog, control);
      const int index = static_cast<int>(control - dialog->controls.data());
      return CarryOut(dialog, ResolveTypeAhead(*dialog, index, action.text), "type-ahead");
    }
    case UserActionKind::kMouseMove:
      // Mouse moves go to the procedure with no control and are never refused.
      CallProc(dialog, DialogMessage{kDialogMouseMove, 0, 0, nullptr});
      return "";
    case UserActionKind::kFocus: {
      std::string refusal = RefuseControl(dialog, control, action.controlId);
      if (!refusal.empty()) return refusal;
      // Hidden and disabled controls were refused just above, so this test only turns away kinds
      // that never take the focus.
      if (!ControlTakesFocus(*control))
        return WrongKind(dialog, *control, "a control that takes focus");
      GiveFocus(dialog, control);
      return "";
    }
  }
  // Reached only for an action kind outside this switch.
  return "unknown action";
}

DialogWindow* ActiveWindow() {
  // Null when no modal run is in progress.
  return g_modalStack.empty() ? nullptr : g_modalStack.back();
}

void Deliver(const UserAction& action) {
  DialogWindow* active = ActiveWindow();
  // Actions with no target go to the innermost modal run; an action whose target handle is stale
  // is refused.
  DialogWindow* target = action.target != nullptr ? Live(action.target) : active;
  std::string refusal;
  if (target == nullptr) {
    refusal = action.target != nullptr ? "the window no longer exists" : "no window has the input";
  } else if (target->kind != WindowKind::kModeless && target != active) {
    refusal = WindowName(target) + " is disabled while " + WindowName(active) + " is open";
  } else if (!target->visible) {
    refusal = WindowName(target) + " is hidden";
  } else {
    refusal = ApplyAction(target, action);
  }
  // Refusals are reported only to the backend; the person's action simply has no effect.
  if (!refusal.empty() && g_backend != nullptr) g_backend->ActionRefused(action, refusal.c_str());
}

int RunModal(DialogWindow* dialog, void* param) {
  g_modalStack.push_back(dialog);
  // Initialisation may end the run at once through EndDialog. A true return leaves the first focus
  // to the runtime.
  if (CallProc(dialog, DialogMessage{kDialogInit, 0, 0, param})) SetDefaultFocus(dialog);
  // A run ended during initialisation is never shown.
  if (!dialog->ended) {
    dialog->visible = true;
    if (g_backend != nullptr) g_backend->WindowShown(dialog);
  }
  while (!dialog->ended) {
    UserAction action;
    ServiceInstanceActivation();
    // A signal that ends the program (SIGTERM and the like) ends every run
    // that waits for input, now and later, as Cancel would; the page itself
    // is not asked, so none can hold the program up.
    if (EndSignalReceived() != 0) {
      dialog->result = kIdCancel;
      break;
    }
    // A failed wait sets g_inputLost, so this run ends with -1 and every later
    // DialogBoxIndirectParam or MessageBox returns without waiting.
    if (g_inputLost || g_backend == nullptr || !g_backend->WaitForAction(dialog, &action)) {
      // A backend woken by such a signal gives up its wait too.
      if (EndSignalReceived() != 0) continue;
      g_inputLost = true;
      dialog->result = -1;
      break;
    }
    Deliver(action);
  }
  // Popped before freeing, so the owner run becomes the active window again. The result is read
  // first because FreeWindow frees the window.
  g_modalStack.pop_back();
  dialog->visible = false;
  const int result = dialog->result;
  if (g_backend != nullptr) g_backend->ModalEnded(dialog, result);
  FreeWindow(dialog);
  return result;
}

const DialogTemplate* LookUpTemplate(int templateId) {
  return g_templateSource != nullptr ? g_templateSource(templateId) : nullptr;
}

// The same test makes DialogBoxIndirectParam return -1 and MessageBox return 0.
bool CanRunModal() {
  return g_backend != nullptr && !g_inputLost;
}

bool MessageBoxProc(DialogHandle dialog, const DialogMessage& message) {
  if (message.kind != kDialogCommand) return false;
  const int id = message.controlId;
  // Cancel (e.g. from the close box) or any of the box's own buttons ends the box with that id.
  // The text control and unknown ids do not end it.
  if (id == kIdCancel || (id != kMessageBoxTextId && FindControl(dialog, id) != nullptr)) {
    EndDialog(dialog, id);
    return true;
  }
  return false;
}

ControlState MessageBoxControl(int id, ControlKind kind, const char* text) {
  ControlState control;
  control.id = id;
  control.kind = kind;
  // The text gets kStyleNoPrefix so that "&" in it stays literal. Buttons are tab stops, and a
  // label like "&Yes" gives the mnemonic 'y'.
  control.style = kind == ControlKind::kText ? kStyleNoPrefix : kStyleTabStop;
  control.text = text;
  return control;
}

}  // namespace

// A new backend clears the input-lost state, so modal runs can start again. The previous backend
// is returned so the caller can restore it.
DialogBackend* SetDialogBackend(DialogBackend* backend) {
  DialogBackend* previous = g_backend;
  g_backend = backend;
  g_inputLost = false;
  return previous;
}

DialogBackend* GetDialogBackend() {
  return g_backend;
}

void SetDialogTemplateSource(DialogTemplateSource source) {
  g_templateSource = source;
}

DialogHandle GetActiveWindow() {
  return ActiveWindow();
}

// Windows whose destruction is pending are left out.
std::vector<DialogHandle> GetAllWindows() {
  std::vector<DialogHandle> windows;
  for (const auto& window : g_windows) {
    if (!window->destroyPending) windows.push_back(window.get());
  }
  return windows;
}

// Only these interactive kinds take the focus, and only while enabled and visible.
bool ControlTakesFocus(const ControlState& control) {
  switch (control.kind) {
    case ControlKind::kEdit:
    case ControlKind::kDropDownList:
    case ControlKind::kPushButton:
    case ControlKind::kDefaultButton:
    case ControlKind::kCheckBox:
    case ControlKind::kRadioButton:
      return control.enabled && control.visible;
    default:
      return false;
  }
}

const char* ControlKindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::kText:
      return "text";
    case ControlKind::kEdit:
      return "edit";
    case ControlKind::kDropDownList:
      return "list";
    case ControlKind::kPushButton:
      return "button";
    case ControlKind::kDefaultButton:
      return "default-button";
    case ControlKind::kCheckBox:
      return "check";
    case ControlKind::kRadioButton:
      return "radio";
    case ControlKind::kGroupBox:
      return "group";
    case ControlKind::kEtchedFrame:
      return "frame";
    case ControlKind::kGrayFrame:
      return "gray-frame";
    case ControlKind::kIcon:
      return "icon";
    case ControlKind::kBitmap:
      return "bitmap";
  }
  return "unknown";
}

// An unknown template id or a missing template source makes this return -1.
int DialogBoxParam(int templateId, DialogHandle owner, DialogProc proc, void* param) {
  return DialogBoxIndirectParam(LookUpTemplate(templateId), owner, proc, param);
}

int DialogBoxIndirectParam(const DialogTemplate* dialogTemplate, DialogHandle owner,
                           DialogProc proc, void* param) {
  // Nothing is created when this refuses. -1 is also what a run returns when input is lost.
  if (dialogTemplate == nullptr || proc == nullptr || !CanRunModal()) return -1;
  return RunModal(AddWindow(BuildWindow(dialogTemplate, WindowKind::kModal, owner, proc)), param);
}

DialogHandle CreateDialogParam(int templateId, DialogHandle owner, DialogProc proc, void* param) {
  return CreateDialogIndirectParam(LookUpTemplate(templateId), owner, proc, param);
}

DialogHandle CreateDialogIndirectParam(const DialogTemplate* dialogTemplate, DialogHandle owner,
                                       DialogProc proc, void* param) {
  // A modeless dialog needs a backend but not working input.
  if (dialogTemplate == nullptr || proc == nullptr || g_backend == nullptr) return nullptr;
  DialogWindow* dialog = AddWindow(BuildWindow(dialogTemplate, WindowKind::kModeless, owner, proc));
  // The procedure may destroy its own window during initialisation; then no handle is returned.
  if (CallProc(dialog, DialogMessage{kDialogInit, 0, 0, param}) && Live(dialog)) {
    SetDefaultFocus(dialog);
  }
  if (!Live(dialog)) return nullptr;
  // Shown only when the template asks for kDialogVisible and the window has not been marked ended.
  if ((dialogTemplate->style & kDialogVisible) != 0 && !dialog->ended) {
    ShowDialogWindow(dialog, true);
  }
  return dialog;
}

DialogHandle CreateMainWindow(const char* className, const char* caption, bool topmost,
                              WindowShowState state, DialogProc proc) {
  // Static, so the window's `source` pointer stays valid for the life of the program.
  static constexpr DialogTemplate kBackdrop = {0, "", 0, 0, kDialogVisible, "", 0, nullptr, 0};
  if (g_backend == nullptr) return nullptr;
  // A main window has no owner, and it is shown at once whatever its template says.
  DialogWindow* window = AddWindow(BuildWindow(&kBackdrop, WindowKind::kModeless, nullptr, proc));
  window->windowClass = className != nullptr ? className : "";
  window->caption = caption != nullptr ? caption : "";
  window->topmost = topmost;
  window->showState = state;
  ShowDialogWindow(window, true);
  return window;
}

// The active modal window comes forward first. Then every window with a window class (only
// CreateMainWindow sets one) comes forward, and minimized ones are first set back to normal.
void BringActiveWindowForward() {
  if (g_backend == nullptr) return;
  DialogWindow* active = ActiveWindow();
  if (active != nullptr) g_backend->WindowBroughtForward(active);
  for (const auto& window : g_windows) {
    if (window->windowClass.empty() || window.get() == active) continue;
    if (window->showState == WindowShowState::kMinimized) {
      window->showState = WindowShowState::kNormal;
    }
    g_backend->WindowBroughtForward(window.get());
  }
}

bool DestroyDialog(DialogHandle handle) {
  DialogWindow* dialog = Live(handle);
  // Only modeless windows can be destroyed here. A modal run or message box ends through EndDialog
  // instead.
  if (dialog == nullptr || dialog->kind != WindowKind::kModeless) return false;
  // The backend hears of the hiding here; DestroyWindowTree then clears `visible` without telling
  // it.
  if (dialog->visible && g_backend != nullptr) g_backend->WindowHidden(dialog);
  DestroyWindowTree(dialog);
  return true;
}

// For a modal window this only sets `ended`; RunModal stops after the action being delivered and
// then frees the window. A modeless window keeps the result and is merely hidden, not destroyed.
bool EndDialog(DialogHandle handle, int result) {
  DialogWindow* dialog = Live(handle);
  if (dialog == nullptr) return false;
  dialog->result = result;
  if (dialog->kind == WindowKind::kModeless) return ShowDialogWindow(dialog, false);
  dialog->ended = true;
  return true;
}

bool ShowDialogWindow(DialogHandle handle, bool show) {
  DialogWindow* dialog = Live(handle);
  if (dialog == nullptr) return false;
  // Modal windows are shown by their run; only modeless ones come and go.
  if (dialog->kind != WindowKind::kModeless) return dialog->visible == show;
  if (dialog->visible == show) return true;
  dialog->visible = show;
  // Showing a modeless window again clears `ended`.
  if (show) dialog->ended = false;
  if (g_backend != nullptr) {
    if (show) {
      g_backend->WindowShown(dialog);
    } else {
      g_backend->WindowHidden(dialog);
    }
  }
  return true;
}

bool IsDialogVisible(DialogHandle handle) {
  DialogWindow* dialog = Live(handle);
  return dialog != nullptr && dialog->visible;
}

int GetDialogTemplateId(DialogHandle handle) {
  DialogWindow* dialog = Live(handle);
  return dialog != nullptr ? dialog->templateId : 0;
}

DialogHandle GetDialogOwner(DialogHandle handle) {
  DialogWindow* dialog = Live(handle);
  return dialog != nullptr ? dialog->owner : nullptr;
}

bool SetDialogCaption(DialogHandle handle, const char* caption) {
  DialogWindow* dialog = Live(handle);
  if (dialog == nullptr || caption == nullptr) return false;
  dialog->caption = caption;
  NotifyChanged(dialog);
  return true;
}

// A stale handle copies the empty string.
size_t GetDialogCaption(DialogHandle handle, char* out, size_t outSize) {
  DialogWindow* dialog = Live(handle);
  return CopyTextBounded(
      out, outSize, dialog != nullptr ? std::string_view(dialog->caption) : std::string_view(""));
}

size_t GetItemText(DialogHandle dialog, int controlId, char* out, size_t outSize) {
  const ControlState* control = FindLiveControl(dialog, controlId);
  std::string_view text = "";
  if (control != nullptr) {
    // A list reports the text of its selected item, or "" when nothing is selected.
    if (control->kind != ControlKind::kDropDownList) {
      text = control->text;
    } else if (control->selection >= 0) {
      text = control->items[static_cast<size_t>(control->selection)];
    }
  }
  return CopyTextBounded(out, outSize, text);
}

bool SetItemText(DialogHandle dialog, int controlId, const char* text) {
  ControlState* control = FindLiveControl(dialog, controlId);
  // The text of a list comes only from its items, so it cannot be set here.
  if (control == nullptr || text == nullptr || control->kind == ControlKind::kDropDownList) {
    return false;
  }
  control->text = text;
  control->textSelected = false;
  NotifyChanged(dialog);
  return true;
}

bool EnableItem(DialogHandle dialog, int controlId, bool enable) {
  return ChangeControl(dialog, FindLiveControl(dialog, controlId), [&](ControlState& control) {
    control.enabled = enable;
    // A disabled or hidden list cannot stay open.
    if (!enable) control.dropped = false;
  });
}

bool ShowItem(DialogHandle dialog, int controlId, bool show) {
  return ChangeControl(dialog, FindLiveControl(dialog, controlId), [&](ControlState& control) {
    control.visible = show;
    if (!show) control.dropped = false;
  });
}

bool IsItemEnabled(DialogHandle dialog, int controlId) {
  const ControlState* control = FindLiveControl(dialog, controlId);
  return control != nullptr && control->enabled;
}

bool IsItemVisible(DialogHandle dialog, int controlId) {
  const ControlState* control = FindLiveControl(dialog, controlId);
  return control != nullptr && control->visible;
}

bool CheckItem(DialogHandle dialog, int controlId, bool checked) {
  return ChangeControl(dialog, FindLiveControl(dialog, controlId),
                       [&](ControlState& control) { control.checked = checked; });
}

bool IsItemChecked(DialogHandle dialog, int controlId) {
  const ControlState* control = FindLiveControl(dialog, controlId);
  return control != nullptr && control->checked;
}

// Covers radio buttons and check boxes with ids from firstId to lastId inclusive. With checkId
// outside the range, all of them are unchecked. Returns true even when no id matched.
bool CheckRadioButton(DialogHandle handle, int firstId, int lastId, int checkId) {
  DialogWindow* dialog = Live(handle);
  if (dialog == nullptr) return false;
  for (ControlState& control : dialog->controls) {
    const bool checkable =
        control.kind == ControlKind::kRadioButton || control.kind == ControlKind::kCheckBox;
    if (checkable && control.id >= firstId && control.id <= lastId) {
      control.checked = control.id == checkId;
    }
  }
  NotifyChanged(dialog);
  return true;
}

namespace {

ControlState* FindList(DialogHandle dialog, int controlId) {
  ControlState* control = FindLiveControl(dialog, controlId);
  return control != nullptr && control->kind == ControlKind::kDropDownList ? control : nullptr;
}

// Folds only ASCII letters. "Apple" starts with "ap". An empty prefix matches every item.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

}  // namespace

// Also closes the list and clears its highlight and selection, since both would point at removed
// items.
bool ComboResetContent(DialogHandle dialog, int controlId) {
  ControlState* list = FindList(dialog, controlId);
  if (list == nullptr) return false;
  list->items.clear();
  list->selection = -1;
  list->dropped = false;
  list->highlight = -1;
  NotifyChanged(dialog);
  return true;
}

// Returns the new item's index; items are always appended at the end.
int ComboAddString(DialogHandle dialog, int controlId, const char* text) {
  ControlState* list = FindList(dialog, controlId);
  if (list == nullptr || text == nullptr) return -1;
  list->items.emplace_back(text);
  NotifyChanged(dialog);
  return static_cast<int>(list->items.size()) - 1;
}

int ComboGetCount(DialogHandle dialog, int controlId) {
  const ControlState* list = FindList(dialog, controlId);
  return list != nullptr ? static_cast<int>(list->items.size()) : -1;
}

// An out-of-range index, -1 included, clears the selection and returns -1. Only the backend is
// told, not the procedure.
int ComboSetCurSel(DialogHandle dialog, int controlId, int index) {
  ControlState* list = FindList(dialog, controlId);
  if (list == nullptr) return -1;
  const bool valid = index >= 0 && static_cast<size_t>(index) < list->items.size();
  list->selection = valid ? index : -1;
  NotifyChanged(dialog);
  return list->selection;
}

int ComboGetCurSel(DialogHandle dialog, int controlId) {
  const ControlState* list = FindList(dialog, controlId);
  return list != nullptr ? list->selection : -1;
}

// On failure the buffer still receives "" and -1 is returned.
int ComboGetItemText(DialogHandle dialog, int controlId, int index, char* out, size_t outSize) {
  const ControlState* list = FindList(dialog, controlId);
  if (list == nullptr || index < 0 || static_cast<size_t>(index) >= list->items.size()) {
    CopyTextBounded(out, outSize, "");
    return -1;
  }
  return static_cast<int>(CopyTextBounded(out, outSize, list->items[static_cast<size_t>(index)]));
}

// The first matching item wins. With no match the selection is unchanged.
int ComboSelectByPrefix(DialogHandle dialog, int controlId, const char* prefix) {
  ControlState* list = FindList(dialog, controlId);
  if (list == nullptr || prefix == nullptr) return -1;
  for (size_t i = 0; i < list->items.size(); ++i) {
    if (StartsWithIgnoringCase(list->items[i], prefix)) {
      list->selection = static_cast<int>(i);
      NotifyChanged(dialog);
      return list->selection;
    }
  }
  return -1;
}

// Moving the focus from a program tells the backend but sends the procedure nothing.
bool SetItemFocus(DialogHandle dialog, int controlId) {
  ControlState* control = FindLiveControl(dialog, controlId);
  if (control == nullptr || !ControlTakesFocus(*control)) return false;
  GiveFocus(dialog, control);
  NotifyChanged(dialog);
  return true;
}

int GetFocusedItem(DialogHandle handle) {
  DialogWindow* dialog = Live(handle);
  // 0 means no control has the focus.
  if (dialog == nullptr || dialog->focusIndex < 0) return 0;
  return dialog->controls[static_cast<size_t>(dialog->focusIndex)].id;
}

namespace {

ControlState* FindEdit(DialogHandle dialog, int controlId) {
  ControlState* control = FindLiveControl(dialog, controlId);
  return control != nullptr && control->kind == ControlKind::kEdit ? control : nullptr;
}

}  // namespace

bool SelectAllText(DialogHandle dialog, int controlId) {
  return ChangeControl(dialog, FindEdit(dialog, controlId),
                       [&](ControlState& edit) { edit.textSelected = true; });
}

bool SetTextLimit(DialogHandle dialog, int controlId, size_t maxBytes) {
  return ChangeControl(dialog, FindEdit(dialog, controlId),
                       [&](ControlState& edit) { edit.textLimit = maxBytes; });
}

bool SetDigitsOnly(DialogHandle dialog, int controlId, bool digitsOnly) {
  return ChangeControl(dialog, FindEdit(dialog, controlId),
                       [&](ControlState& edit) { edit.digitsOnly = digitsOnly; });
}

// A message box has no template; its controls are built here.
int MessageBox(DialogHandle owner, const char* text, const char* caption, unsigned flags) {
  if (!CanRunModal()) return 0;
  auto box = std::make_unique<DialogWindow>();
  box->kind = WindowKind::kMessageBox;
  box->caption = caption != nullptr ? caption : "";
  box->messageBoxFlags = flags;
  box->owner = Live(owner);
  box->proc = MessageBoxProc;
  box->controls.push_back(
      MessageBoxControl(kMessageBoxTextId, ControlKind::kText, text != nullptr ? text : ""));
  // Any button flags other than kMessageBoxYesNo give a single OK button.
  if ((flags & kMessageBoxButtonMask) == kMessageBoxYesNo) {
    box->controls.push_back(MessageBoxControl(kIdYes, ControlKind::kDefaultButton, "&Yes"));
    box->controls.push_back(MessageBoxControl(kIdNo, ControlKind::kPushButton, "&No"));
  } else {
    box->controls.push_back(MessageBoxControl(kIdOk, ControlKind::kDefaultButton, "OK"));
  }
  // Control 0 is the text, so the focus starts on the first button, which is the default one.
  box->focusIndex = 1;
  return RunModal(AddWindow(std::move(box)), nullptr);
}

void ShowNotice(DialogHandle owner, const char* text, const char* caption) {
  // A backend that records the notice shows no box; otherwise it becomes an OK message box.
  if (g_backend != nullptr &&
      g_backend->RecordNotice(text != nullptr ? text : "", caption != nullptr ? caption : "")) {
    return;
  }
  MessageBox(owner, text, caption, kMessageBoxOk | kMessageBoxIconExclamation);
}

bool SetWaitCursor(bool wait) {
  const bool previous = g_waitCursor;
  g_waitCursor = wait;
  if (previous != wait && g_backend != nullptr) g_backend->WaitCursorChanged(wait);
  return previous;
}

// Never waits. It delivers every pending action and returns their count plus what
// ServiceInstanceActivation reports.
int PumpEvents() {
  int handled = ServiceInstanceActivation();
  UserAction action;
  while (g_backend != nullptr && g_backend->PollAction(&action)) {
    Deliver(action);
    ++handled;
  }
  return handled;
}
