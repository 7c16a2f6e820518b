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

// NameProc ends the dialog with the clicked button's id, and the tests compare that result with
// kIdOk and kIdCancel, so these ids must match them.
constexpr ControlTemplate kControls[] = {
    {10, ControlKind::kEdit, kStyleTabStop, "", 7, 7, 80, 12},
    {2, ControlKind::kPushButton, kStyleTabStop, "Cancel", 7, 25, 50, 14},
    {1, ControlKind::kDefaultButton, kStyleTabStop, "OK", 60, 25, 50, 14},
};
constexpr DialogTemplate kDialog = {
    900, "Name", 120, 45, kDialogSystemMenu, "MS Sans Serif", 8, kControls, std::size(kControls)};

// Both dialog procedures set this on any button click. The tests clear it between recording and
// replay, so the replay has to set it again.
std::string g_name;

// On any button click, reads edit control 10 into g_name and ends the dialog with that button's
// id. Every other message except init returns false.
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
  // Hands out the stored actions one per call and returns false once they run out.
  bool WaitForAction(DialogHandle, UserAction* action) override {
    if (next_ >= actions_.size()) return false;
    *action = actions_[next_++];
    return true;
  }
  // Refused actions are ignored, so play simply moves on to the next one.
  void ActionRefused(const UserAction&, const char*) override {}

 private:
  std::vector<UserAction> actions_;
  size_t next_ = 0;
};

UserAction Act(UserActionKind kind, int controlId = 0, std::string text = {}) {
  return UserAction{kind, nullptr, controlId, std::move(text)};
}

// The timeMs values let the recorder see gaps between keys. The second test shows that close
// keystrokes are grouped and a long pause starts anew.
UserAction KeyAt(DialogKey key, unsigned long long timeMs, std::string text = {}) {
  return UserAction{UserActionKind::kKey, nullptr, 0, std::move(text), key, timeMs};
}

constexpr ControlTemplate kListControls[] = {
    {12, ControlKind::kDropDownList, kStyleTabStop, "", 7, 7, 80, 60},
    {2, ControlKind::kPushButton, kStyleTabStop, "Cancel", 7, 70, 50, 14},
    {1, ControlKind::kDefaultButton, kStyleTabStop, "&OK", 60, 70, 50, 14},
};
constexpr DialogTemplate kListDialog = {901,
                                        "City",
                                        120,
                                        90,
                                        kDialogSystemMenu,
                                        "MS Sans Serif",
                                        8,
                                        kListControls,
                                        std::size(kListControls)};

// Fills list 12 with five cities and puts the focus on Cancel, so only the recorded click moves
// the focus to the list.
bool CityProc(DialogHandle dialog, const DialogMessage& message) {
  if (message.kind == kDialogInit) {
    for (const char* city : {"Bergen", "Berlin", "Bern", "Boston", "New York"}) {
      ComboAddString(dialog, 12, city);
    }
    SetItemFocus(dialog, kIdCancel);
    return false;
  }
  if (message.kind != kDialogCommand || message.notification != kNotifyClicked) return false;
  char text[64];
  GetItemText(dialog, 12, text, sizeof text);
  g_name = text;
  EndDialog(dialog, message.controlId);
  return true;
}

// Records `actions` played on `dialog` into a script and checks the run
// ended with `result`; returns the script.
std::string Record(const TempDir& dir, std::vector<UserAction> actions,
                   const DialogTemplate& dialog, DialogProc proc, int result) {
  // Runs the person's actions through a recording backend wrapped around PersonBackend, then
  // returns whatever the recorder wrote to recorded.txt.
  const std::string path = dir.File("recorded.txt");
  std::FILE* out = std::fopen(path.c_str(), "w");
  EXPECT_NE(out, nullptr);
  // The failed open has already been reported, and the empty script makes the caller's find checks
  // fail as well.
  if (out == nullptr) return {};
  auto backend =
      MakeRecordingBackend(std::make_unique<PersonBackend>(std::move(actions)), out, true);
  SetDialogBackend(backend.get());
  EXPECT_EQ(DialogBoxIndirectParam(&dialog, nullptr, proc, nullptr), result);
  // The backend is unset before reset, so the dialog code never points at a destroyed backend.
  SetDialogBackend(nullptr);
  backend.reset();
  return TempDir::ReadFile(path);
}

// Plays `script` headless on `dialog` and checks it ends with `result`;
// returns the transcript.
std::string Replay(const TempDir& dir, const std::string& script, const DialogTemplate& dialog,
                   DialogProc proc, int result) {
  const std::string path = dir.File("transcript.txt");
  std::string error;
  std::FILE* transcript = std::fopen(path.c_str(), "w");
  EXPECT_NE(transcript, nullptr);
  if (transcript == nullptr) return {};
  // A script that does not parse yields null and fills error, which is streamed into the failure
  // message.
  auto replay = MakeScriptBackend(script, transcript, true, &error);
  EXPECT_NE(replay, nullptr) << error;
  if (replay == nullptr) return {};
  SetDialogBackend(replay.get());
  EXPECT_EQ(DialogBoxIndirectParam(&dialog, nullptr, proc, nullptr), result);
  SetDialogBackend(nullptr);
  replay.reset();
  return TempDir::ReadFile(path);
}

TEST(UiRecorder, WritesAScriptThatReplaysToTheSameEnd) {
  TempDir dir;
  // Keystrokes one by one, a mouse move, a click that moves the focus to
  // Cancel, Enter (which then presses Cancel, the focused push button).
  const std::string script = Record(
      dir,
      {Act(UserActionKind::kType, 10, "A"), Act(UserActionKind::kType, 10, "Ad"),
       Act(UserActionKind::kMouseMove), Act(UserActionKind::kType, 10, "Ada"),
       Act(UserActionKind::kFocus, 1), Act(UserActionKind::kFocus, 2), KeyAt(DialogKey::kEnter, 0)},
      kDialog, NameProc, kIdCancel);
  EXPECT_EQ(g_name, "Ada");
  EXPECT_NE(script.find("\nexpect 900\ntype 10 Ada\nfocus 2\nkey enter\n"), std::string::npos)
      << script;
  g_name.clear();
  // No person takes part in the replay, so ending with the same result and the same g_name shows
  // that the script alone reproduces the run.
  Replay(dir, script, kDialog, NameProc, kIdCancel);
  EXPECT_EQ(g_name, "Ada");
}

TEST(UiRecorder, KeysKeepTheirFocusAndTypeAheadBecomesOneLinePerPrefix) {
  TempDir dir;
  // A click on the list, "ber" typed quickly, a pause, "n" alone (which
  // starts afresh: "New York"), the list opened and stepped with the arrows,
  // Enter taking the item, then Alt+O.
  const std::string script = Record(dir,
                                    {
                                        Act(UserActionKind::kFocus, 12),
                                        KeyAt(DialogKey::kCharacter, 1000, "b"),
                                        KeyAt(DialogKey::kCharacter, 1200, "e"),
                                        KeyAt(DialogKey::kCharacter, 1300, "r"),
                                        KeyAt(DialogKey::kCharacter, 5000, "n"),
                                        KeyAt(DialogKey::kF4, 5100),
                                        KeyAt(DialogKey::kUp, 5200),
                                        KeyAt(DialogKey::kUp, 5300),
                                        KeyAt(DialogKey::kEnter, 5400),
                                        KeyAt(DialogKey::kMnemonic, 5500, "o"),
                                    },
                                    kListDialog, CityProc, kIdOk);
  // "n" selects New York at index 4. Two Up presses move the highlight through Boston (3) to Bern
  // (2), Enter takes it, and OK then reads Bern.
  EXPECT_EQ(g_name, "Bern");
  EXPECT_NE(script.find("\nexpect 901\ntype-ahead 12 ber\ntype-ahead 12 n\nkey f4\nkey up\n"
                        "key up\nkey enter\nkey alt+o\n"),
            std::string::npos)
      << script;
  g_name.clear();
  const std::string transcript = Replay(dir, script, kListDialog, CityProc, kIdOk);
  EXPECT_EQ(g_name, "Bern");
  // The transcript shows the open list and its highlight.
  EXPECT_NE(transcript.find("control 12 list \"New York\" focused selection=4 open highlight=3\n"),
            std::string::npos)
      << transcript;
}

}  // namespace
