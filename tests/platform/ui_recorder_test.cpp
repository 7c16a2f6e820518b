// Recording a person's actions as a script: what is written, and that the
// script replays headless to the same end.
#include "platform/ui_recorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/dialog.h"
#include "platform/script_backend.h"
#include "support/temp_dir.h"

namespace {

constexpr ControlTemplate kControls[] = {
    {10, ControlKind::kEdit, kStyleTabStop, "", 7, 7, 80, 12},
    {2, ControlKind::kPushButton, kStyleTabStop, "Cancel", 7, 25, 50, 14},
    {1, ControlKind::kDefaultButton, kStyleTabStop, "OK", 60, 25, 50, 14},
};
constexpr DialogTemplate kDialog = {
    900, "Name", 120, 45, kDialogSystemMenu, "MS Sans Serif", 8, kControls, std::size(kControls)};

std::string g_name;

bool NameProc(DialogHandle dialog, const DialogMessage& message) {
  if (message.kind == kDialogInit) return true;
  if (message.kind != kDialogCommand || message.notification != kNotifyClicked) return false;
  char text[64];
  GetItemText(dialog, 10, text, sizeof text);
  g_name = text;
  EndDialog(dialog, message.controlId);
  return true;
}

// Plays the part of the desktop backend: a person's actions, in order.
class PersonBackend final : public DialogBackend {
 public:
  explicit PersonBackend(std::vector<UserAction> actions) : actions_(std::move(actions)) {}
  bool WaitForAction(DialogHandle, UserAction* action) override {
    if (next_ >= actions_.size()) return false;
    *action = actions_[next_++];
    return true;
  }
  void ActionRefused(const UserAction&, const char*) override {}

 private:
  std::vector<UserAction> actions_;
  size_t next_ = 0;
};

UserAction Act(UserActionKind kind, int controlId = 0, std::string text = {}) {
  return UserAction{kind, nullptr, controlId, std::move(text)};
}

TEST(UiRecorder, WritesAScriptThatReplaysToTheSameEnd) {
  TempDir dir;
  const std::string path = dir.File("recorded.txt");
  // Keystrokes one by one, a mouse move, Tab to Cancel, Enter (which then
  // presses Cancel, the focused push button).
  std::vector<UserAction> actions = {
      Act(UserActionKind::kType, 10, "A"), Act(UserActionKind::kType, 10, "Ad"),
      Act(UserActionKind::kMouseMove),     Act(UserActionKind::kType, 10, "Ada"),
      Act(UserActionKind::kFocus, 1),      Act(UserActionKind::kFocus, 2),
      Act(UserActionKind::kKeyEnter)};
  {
    std::FILE* out = std::fopen(path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    auto backend =
        MakeRecordingBackend(std::make_unique<PersonBackend>(std::move(actions)), out, true);
    SetDialogBackend(backend.get());
    EXPECT_EQ(DialogBoxIndirectParam(&kDialog, nullptr, NameProc, nullptr), 2);
    SetDialogBackend(nullptr);
  }
  EXPECT_EQ(g_name, "Ada");
  const std::string script = TempDir::ReadFile(path);
  EXPECT_NE(script.find("\nexpect 900\ntype 10 Ada\nfocus 2\nkey enter\n"), std::string::npos)
      << script;

  g_name.clear();
  std::string error;
  std::FILE* transcript = std::fopen(dir.File("transcript.txt").c_str(), "w");
  ASSERT_NE(transcript, nullptr);
  auto replay = MakeScriptBackend(script, transcript, true, &error);
  ASSERT_NE(replay, nullptr) << error;
  SetDialogBackend(replay.get());
  EXPECT_EQ(DialogBoxIndirectParam(&kDialog, nullptr, NameProc, nullptr), 2);
  SetDialogBackend(nullptr);
  EXPECT_EQ(g_name, "Ada");
}

}  // namespace
