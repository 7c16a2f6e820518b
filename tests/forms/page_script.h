#pragma once
// Drives the form pages in-process: each step names the window that must
// have the input (its template number, 0 for a message box), may look at it,
// and then acts on it the way a person would.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialog_backend.h"
#include "platform/text.h"
#include "records/session_records.h"
#include "resources/dialog_templates.h"

struct PageStep {
  int window;
  UserAction action;
  std::function<void(DialogHandle)> inspect;
};

inline UserAction Click(int id) {
  return UserAction{UserActionKind::kClick, nullptr, id, ""};
}
inline UserAction Type(int id, std::string text) {
  return UserAction{UserActionKind::kType, nullptr, id, std::move(text)};
}
inline UserAction Select(int id, std::string text) {
  return UserAction{UserActionKind::kSelect, nullptr, id, std::move(text)};
}
inline UserAction Close() {
  return UserAction{UserActionKind::kClose, nullptr, 0, ""};
}
inline UserAction Press(DialogKey key, std::string text = "") {
  return UserAction{UserActionKind::kKey, nullptr, 0, std::move(text), key};
}
inline UserAction Escape() {
  return Press(DialogKey::kEscape);
}

class PageScript : public DialogBackend {
 public:
  std::deque<PageStep> steps;
  std::vector<int> waitedOn;          // template number of every window that waited
  std::vector<std::string> messages;  // "caption|text" of every message box shown
  std::vector<std::string> refusals;

  bool WaitForAction(DialogHandle active, UserAction* action) override {
    waitedOn.push_back(active->templateId);
    if (active->kind == WindowKind::kMessageBox) {
      messages.push_back(active->caption + "|" + active->controls[0].text);
    }
    if (steps.empty()) {
      ADD_FAILURE() << "no step left for window " << active->templateId;
      return false;
    }
    PageStep step = std::move(steps.front());
    steps.pop_front();
    EXPECT_EQ(active->templateId, step.window);
    if (step.inspect) step.inspect(active);
    *action = step.action;
    return true;
  }
  void ActionRefused(const UserAction&, const char* reason) override { refusals.push_back(reason); }
};

// Installs the program's templates and a PageScript for one test.
class PageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDialogTemplateSource(FindDialogTemplate);
    SetDialogBackend(&script_);
  }
  void TearDown() override {
    SetDialogBackend(nullptr);
    EXPECT_TRUE(script_.steps.empty()) << script_.steps.size() << " steps not used";
    EXPECT_TRUE(script_.refusals.empty()) << script_.refusals.front();
  }

  void Steps(std::vector<PageStep> steps) { script_.steps.assign(steps.begin(), steps.end()); }

  PageScript script_;
};

// The live state of control `id` of `dialog`.
inline const ControlState& ControlOf(DialogHandle dialog, int id) {
  for (const ControlState& control : dialog->controls) {
    if (control.id == id) return control;
  }
  ADD_FAILURE() << "no control " << id;
  static const ControlState kNone;
  return kNone;
}

inline std::string SelectedItem(DialogHandle dialog, int id) {
  const ControlState& list = ControlOf(dialog, id);
  return list.selection < 0 ? std::string() : list.items[static_cast<size_t>(list.selection)];
}

inline int FocusedId(DialogHandle dialog) {
  return GetFocusedItem(dialog);
}

// Copies `text` into a record field.
template <size_t N>
void SetField(char (&field)[N], const char* text) {
  CopyTextBounded(field, N, text);
}

// A user record with every field the address pages require.
inline void FillCompleteAddress(UserInfo* user) {
  SetField(user->firstName, "Ada");
  SetField(user->lastName, "Lovelace");
  SetField(user->address, "1 Main St");
  SetField(user->city, "Springfield");
  SetField(user->country, "USA");
  SetField(user->state, "IL");
  SetField(user->zipCode, "62701");
}
