/*
 * Wraps another dialog backend and writes each action it delivers to a file as a script line,
 * while every call and notification still passes through to the wrapped backend unchanged. Record
 * turns an action into a line and writes an expect line when the input moves to another window. It
 * holds some lines back: the latest typed text for one edit box, a growing type-ahead line for one
 * drop-down list, and a focus line that is written only before a key. A held type line goes out
 * before the next action that does not extend it, and the destructor writes the last one.
 */
#include "platform/ui_recorder.h"

#include <string>

#include "platform/dialog_keyboard.h"

namespace {

class RecordingBackend final : public DialogBackend {
 public:
  RecordingBackend(std::unique_ptr<DialogBackend> inner, std::FILE* out, bool ownsOut)
      : inner_(std::move(inner)), out_(out), ownsOut_(ownsOut) {
    // The opening line starts with '#', the same form this class uses for its modeless-window
    // comments, so the file replays as written.
    std::fprintf(out_, "# Recorded by kerv32; replay with KERV_UI_SCRIPT=<this file>.\n");
    std::fflush(out_);
  }

  ~RecordingBackend() override {
    // The last held type or type-ahead line is written before the file is closed or flushed; a
    // held focus line with no key after it is dropped.
    FlushPendingType();
    if (ownsOut_) {
      std::fclose(out_);
    } else {
      std::fflush(out_);
    }
  }

  bool WaitForAction(DialogHandle active, UserAction* action) override {
    if (!inner_->WaitForAction(active, action)) return false;
    Record(active, *action);
    return true;
  }

  bool PollAction(UserAction* action) override {
    if (!inner_->PollAction(action)) return false;
    // A polled action has no window passed with it, so the window GetActiveWindow returns stands
    // in as the active one, and as the target when the action names none.
    Record(GetActiveWindow(), *action);
    return true;
  }

  void ActionRefused(const UserAction& action, const char* reason) override {
    inner_->ActionRefused(action, reason);
  }
  void WindowShown(DialogHandle dialog) override { inner_->WindowShown(dialog); }
  void WindowChanged(DialogHandle dialog) override { inner_->WindowChanged(dialog); }
  void WindowHidden(DialogHandle dialog) override { inner_->WindowHidden(dialog); }
  void ModalEnded(DialogHandle dialog, int result) override {
    // A later window may live at the same address: expect it afresh.
    if (dialog == expected_) expected_ = nullptr;
    inner_->ModalEnded(dialog, result);
  }
  void WindowDestroyed(DialogHandle dialog) override {
    if (dialog == expected_) expected_ = nullptr;
    // A destroyed window's address may be reused, so a held focus line must not be joined to a key
    // pressed on the new window.
    if (dialog == focusTarget_) focusTarget_ = nullptr;
    inner_->WindowDestroyed(dialog);
  }
  void WaitCursorChanged(bool wait) override { inner_->WaitCursorChanged(wait); }
  bool RecordNotice(const char* text, const char* caption) override {
    return inner_->RecordNotice(text, caption);
  }
  void WindowBroughtForward(DialogHandle window) override { inner_->WindowBroughtForward(window); }

 private:
  // Mouse moves give an empty line, but Record drops them before calling this. For example, a
  // click on control 12 gives "click 12", and typing abc into control 5 gives "type 5 abc".
  static std::string ActionLine(const UserAction& action) {
    const std::string id = std::to_string(action.controlId);
    switch (action.kind) {
      case UserActionKind::kClick:
        return "click " + id;
      case UserActionKind::kType:
        return "type " + id + " " + action.text;
      case UserActionKind::kSelect:
        return "select " + id + " " + action.text;
      case UserActionKind::kClose:
        return "close";
      case UserActionKind::kKey:
        // A letter typed where no text is taken is the letter's mnemonic.
        if (action.key == DialogKey::kCharacter) return "key alt+" + action.text;
        return "key " + DialogKeyName(action.key, action.text);
      case UserActionKind::kTypeAhead:
        return "type-ahead " + id + " " + action.text;
      case UserActionKind::kFocus:
        return "focus " + id;
      case UserActionKind::kMouseMove:
        break;
    }
    return "";
  }

  // The drop-down list that has the focus of `dialog` and takes typed
  // characters, as an index; -1 when the focus is elsewhere.
  static int FocusedList(DialogHandle dialog) {
    if (dialog == nullptr || dialog->focusIndex < 0) return -1;
    const ControlState& control = dialog->controls[static_cast<size_t>(dialog->focusIndex)];
    return control.kind == ControlKind::kDropDownList ? dialog->focusIndex : -1;
  }

  // Characters typed into a list become one "type-ahead" line for as long
  // as they spell one prefix.
  static bool TypesACharacter(const UserAction& action) {
    return action.kind == UserActionKind::kKey &&
           (action.key == DialogKey::kCharacter || action.key == DialogKey::kSpace);
  }

  // Held type lines leave only through FlushPendingType, which runs here for any action that does
  // not extend them, so the script keeps the order in which things happened.
  void Record(DialogHandle active, const UserAction& action) {
    if (action.kind == UserActionKind::kMouseMove) return;
    const DialogHandle target = action.target != nullptr ? action.target : active;
    const bool typing = action.kind == UserActionKind::kType;
    // A further kType into the held control replaces the held line, so only the latest text
    // survives: typing a, ab, abc into control 5 leaves "type 5 abc".
    if (typing && target == pendingTarget_ && action.controlId == pendingControlId_ &&
        !pendingLine_.empty()) {
      pendingLine_ = ActionLine(action);
      return;
    }
    std::string line = ActionLine(action);
    const int list = TypesACharacter(action) ? FocusedList(target) : -1;
    const bool typeAhead = list >= 0;
    // The control a held-back line is about.
    int pendingId = action.controlId;
    if (typeAhead) {
      const std::string typed = action.key == DialogKey::kSpace ? " " : action.text;
      pendingId = target->controls[static_cast<size_t>(list)].id;
      // The characters 'a' and then 'b' into list 7 give "type-ahead 7 a", then "type-ahead 7 ab"
      // when TypeAheadContinues accepts the second; otherwise the old line is flushed and a fresh
      // one starts for 'b'.
      if (target == pendingTarget_ && pendingId == pendingControlId_ && pendingTypeAhead_ &&
          TypeAheadContinues(*target, list, action.timeMs)) {
        pendingLine_ += typed;
        return;
      }
      line = "type-ahead " + std::to_string(pendingId) + " " + typed;
    }
    FlushPendingType();
    if (action.kind == UserActionKind::kFocus) {
      // Only keys depend on where the focus is: kept until one is pressed.
      focusTarget_ = target;
      focusLine_ = line;
      return;
    }
    // The held focus line is put in front only when the key goes to the same window, and both
    // lines then go out in one write.
    if (action.kind == UserActionKind::kKey && !typeAhead && target == focusTarget_ &&
        !focusLine_.empty()) {
      line = focusLine_ + "\n" + line;
    }
    focusLine_.clear();
    focusTarget_ = nullptr;
    if (target == nullptr || target != active) {
      // A click on a status window is a "status" line; a script cannot
      // express other actions on a window without the input.
      if (target != nullptr && action.kind == UserActionKind::kClick) {
        std::fprintf(out_, "status %s\n", line.c_str());
      } else {
        const int id = target != nullptr ? target->templateId : 0;
        std::fprintf(out_, "# on modeless window %d: %s\n", id, line.c_str());
      }
      std::fflush(out_);
      return;
    }
    if (target != expected_) {
      // A message box is expected by its kind, and any other window by its template id.
      if (target->kind == WindowKind::kMessageBox) {
        std::fprintf(out_, "expect message\n");
      } else {
        std::fprintf(out_, "expect %d\n", target->templateId);
      }
      expected_ = target;
    }
    if (typing || typeAhead) {
      // Held back: the next keystroke into the same control extends it.
      pendingTarget_ = target;
      pendingControlId_ = pendingId;
      pendingLine_ = line;
      pendingTypeAhead_ = typeAhead;
      return;
    }
    std::fprintf(out_, "%s\n", line.c_str());
    std::fflush(out_);
  }

  void FlushPendingType() {
    if (pendingLine_.empty()) return;
    std::fprintf(out_, "%s\n", pendingLine_.c_str());
    std::fflush(out_);
    pendingLine_.clear();
    pendingTarget_ = nullptr;
    pendingTypeAhead_ = false;
  }

  std::unique_ptr<DialogBackend> inner_;
  std::FILE* out_;
  bool ownsOut_;
  DialogHandle expected_ = nullptr;
  DialogHandle pendingTarget_ = nullptr;
  DialogHandle focusTarget_ = nullptr;
  std::string focusLine_;
  int pendingControlId_ = 0;
  std::string pendingLine_;
  bool pendingTypeAhead_ = false;
};

}  // namespace

// Without a wrapped backend or an output file, the inner backend comes back unwrapped and `out` is
// neither used nor closed.
std::unique_ptr<DialogBackend> MakeRecordingBackend(std::unique_ptr<DialogBackend> inner,
                                                    std::FILE* out, bool ownsOut) {
  if (inner == nullptr || out == nullptr) return inner;
  return std::make_unique<RecordingBackend>(std::move(inner), out, ownsOut);
}
