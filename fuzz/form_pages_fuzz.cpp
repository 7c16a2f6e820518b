// The form pages under anything a person can do: the input picks actions
// (typing any bytes into any edit box, choosing list items, clicking any
// control, Enter, Escape, the close box) on whichever page or box has the
// input, starting from a record loaded with any bytes. The records sit
// between guard bytes that must never change, and every text field must
// stay terminated within its size.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "forms/form_sequence.h"
#include "platform/dialog_backend.h"
#include "platform/navigation.h"
#include "resources/dialog_templates.h"

namespace {

class FuzzPerson : public DialogBackend {
 public:
  FuzzPerson(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool WaitForAction(DialogHandle active, UserAction* action) override {
    if (at_ + 2 > size_ || active->controls.empty()) return false;
    const uint8_t kind = data_[at_++];
    const ControlState& control = active->controls[data_[at_++] % active->controls.size()];
    action->target = nullptr;
    action->controlId = control.id;
    action->text.clear();
    switch (kind % 8) {
      case 0:
      case 1:
        action->kind = UserActionKind::kType;
        action->text = Text();
        break;
      case 2:
        action->kind = UserActionKind::kSelect;
        if (!control.items.empty() && at_ < size_) {
          action->text = control.items[data_[at_++] % control.items.size()];
        }
        break;
      case 3:
        // Any key, with a letter for mnemonics and typed characters.
        action->kind = UserActionKind::kKey;
        if (at_ + 1 < size_) {
          action->key =
              static_cast<DialogKey>(1 + data_[at_++] % static_cast<int>(DialogKey::kCharacter));
          action->text = std::string(1, static_cast<char>('a' + data_[at_++] % 26));
        } else {
          action->key = DialogKey::kEnter;
        }
        break;
      case 4:
        action->kind = UserActionKind::kTypeAhead;
        action->text = Text();
        break;
      case 5:
        action->kind = UserActionKind::kClose;
        break;
      default:
        action->kind = UserActionKind::kClick;
    }
    return true;
  }
  // Refused actions (a hidden control, a text typed into a button) are
  // simply lost, as they would be for a person.
  void ActionRefused(const UserAction&, const char*) override {}

  // Up to the next zero byte, at most 300 bytes.
  std::string Text() {
    std::string text;
    while (at_ < size_ && data_[at_] != 0 && text.size() < 300) text += char(data_[at_++]);
    if (at_ < size_) ++at_;
    return text;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

template <typename Record>
struct Guarded {
  uint8_t before[16];
  Record record;
  uint8_t after[16];
};

template <size_t N>
void Fill(char (&field)[N], FuzzPerson& person) {
  const std::string text = person.Text();
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

template <size_t N>
bool Terminated(const char (&field)[N]) {
  return std::memchr(field, '\0', N) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzPerson person(data, size);
  Guarded<UserInfo> user;
  Guarded<ProductConfig> config;
  Guarded<SurveyAnswers> answers;
  std::memset(&user, 0xa5, sizeof user);
  std::memset(&config, 0xa5, sizeof config);
  std::memset(&answers, 0xa5, sizeof answers);
  user.record = {};
  config.record = {};
  answers.record = {};
  UserInfo& info = user.record;
  Fill(info.firstName, person);
  Fill(info.country, person);
  Fill(info.state, person);
  Fill(info.zipCode, person);
  Fill(info.phone, person);
  Fill(info.email, person);
  Fill(info.gender, person);
  Fill(config.record.insistOnEmail, person);
  const int entry = size > 0 && (data[0] & 1) ? kNavigateBack : kNavigateNext;

  SetDialogTemplateSource(FindDialogTemplate);
  SetDialogBackend(&person);
  const int result = RunFormSequence(nullptr, entry, &config.record, &info, &answers.record);
  SetDialogBackend(nullptr);

  if (result != kIdOk && result != kIdCancel && result != kIdBack && result != kIdError)
    __builtin_trap();
  for (const auto* guard : {&user.before, &user.after, &config.before, &config.after,
                            &answers.before, &answers.after}) {
    for (uint8_t byte : *guard) {
      if (byte != 0xa5) __builtin_trap();
    }
  }
  const bool terminated =
      Terminated(info.firstName) && Terminated(info.middleInitial) && Terminated(info.lastName) &&
      Terminated(info.company) && Terminated(info.address) && Terminated(info.address2) &&
      Terminated(info.city) && Terminated(info.state) && Terminated(info.zipCode) &&
      Terminated(info.phone) && Terminated(info.phoneExtension) && Terminated(info.email) &&
      Terminated(info.country) && Terminated(info.email2) && Terminated(info.gender) &&
      Terminated(info.addressType) && Terminated(info.phoneType) && Terminated(info.productUse);
  if (!terminated) __builtin_trap();
  return 0;
}
