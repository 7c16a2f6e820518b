#include "platform/ui_recorder.h"

#include <string>

namespace {

class RecordingBackend final : public DialogBackend {
 public:
  RecordingBackend(std::unique_ptr<DialogBackend> inner, std::FILE* out, bool ownsOut)
      : inner_(std::move(inner)), out_(out), ownsOut_(ownsOut) {
    std::fprintf(out_, "# Recorded by kerv32; replay with KERV_UI_SCRIPT=<this file>.\n");
    std::fflush(out_);
  }

  ~RecordingBackend() override {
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
    if (dialog == focusTarget_) focusTarget_ = nullptr;
    inner_->WindowDestroyed(dialog);
  }
  void WaitCursorChanged(bool wait) override { inner_->WaitCursorChanged(wait); }
  void WindowBroughtForward(DialogHandle window) override { inner_->WindowBroughtForward(window); }

 private:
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
      case UserActionKind::kKeyEnter:
        return "key enter";
      case UserActionKind::kKeyEscape:
        return "key escape";
      case UserActionKind::kFocus:
        return "focus " + id;
      case UserActionKind::kMouseMove:
        break;
    }
    return "";
  }

  void Record(DialogHandle active, const UserAction& action) {
    if (action.kind == UserActionKind::kMouseMove) return;
    const DialogHandle target = action.target != nullptr ? action.target : active;
    const bool typing = action.kind == UserActionKind::kType;
    if (typing && target == pendingTarget_ && action.controlId == pendingControlId_ &&
        !pendingLine_.empty()) {
      pendingLine_ = ActionLine(action);
      return;
    }
    FlushPendingType();
    if (action.kind == UserActionKind::kFocus) {
      // Only Enter depends on where the focus is: kept until then.
      focusTarget_ = target;
      focusLine_ = ActionLine(action);
      return;
    }
    std::string line = ActionLine(action);
    if (action.kind == UserActionKind::kKeyEnter && target == focusTarget_ && !focusLine_.empty()) {
      line = focusLine_ + "\n" + line;
    }
    focusLine_.clear();
    focusTarget_ = nullptr;
    if (target == nullptr || target != active) {
      const int id = target != nullptr ? target->templateId : 0;
      std::fprintf(out_, "# on modeless window %d: %s\n", id, line.c_str());
      std::fflush(out_);
      return;
    }
    if (target != expected_) {
      if (target->kind == WindowKind::kMessageBox) {
        std::fprintf(out_, "expect message\n");
      } else {
        std::fprintf(out_, "expect %d\n", target->templateId);
      }
      expected_ = target;
    }
    if (typing) {
      // Held back: the next keystroke into the same box replaces it.
      pendingTarget_ = target;
      pendingControlId_ = action.controlId;
      pendingLine_ = line;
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
};

}  // namespace

std::unique_ptr<DialogBackend> MakeRecordingBackend(std::unique_ptr<DialogBackend> inner,
                                                    std::FILE* out, bool ownsOut) {
  if (inner == nullptr || out == nullptr) return inner;
  return std::make_unique<RecordingBackend>(std::move(inner), out, ownsOut);
}
