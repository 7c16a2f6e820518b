// Dialog 102: the full user information page, page 1 of the form sequence.
#include <cstddef>
#include <cstring>
#include <iterator>

#include "forms/address_controls.h"
#include "forms/dialog_helpers.h"
#include "forms/field_checks.h"
#include "forms/form_pages.h"
#include "forms/page_support.h"
#include "platform/navigation.h"
#include "platform/text.h"

namespace {

constexpr int kHeaderTextId = 435;
constexpr int kInitialBoxId = 404;
// The label identifier handed to the address controls; the short address page passes 384 instead.
constexpr int kStateListLabelId = 380;

// The boxes of this page besides kNameAndAddressFields.
constexpr EditBinding kMoreEditFields[] = {
    {404, offsetof(UserInfo, middleInitial), sizeof(UserInfo::middleInitial)},
    {430, offsetof(UserInfo, email2), sizeof(UserInfo::email2)},
    {429, offsetof(UserInfo, email), sizeof(UserInfo::email)},
    {406, offsetof(UserInfo, company), sizeof(UserInfo::company)},
    {409, offsetof(UserInfo, address2), sizeof(UserInfo::address2)},
    {411, offsetof(UserInfo, phone), sizeof(UserInfo::phone)},
    {423, offsetof(UserInfo, phoneExtension), sizeof(UserInfo::phoneExtension)},
};

// A radio group and the enumeration field it stands for: the button at
// position i of the group stores values[i].
struct RadioField {
  // field points to a 16-byte text member of UserInfo, which ShowRadioFields compares and
  // ReadRadioFields fills.
  int firstId;
  const char* const* values;
  int count;
  char (UserInfo::*field)[16];
};

constexpr const char* kGenderValues[] = {"MALE", "FEMALE", "NONE"};
constexpr const char* kUseValues[] = {"PERSONAL", "BUSINESS", "TEACHING"};
// Shared by the phone group (219–220) and the address group (221–222).
constexpr const char* kPlaceValues[] = {"HOME", "WORK"};

constexpr RadioField kRadioFields[] = {
    {210, kGenderValues, 3, &UserInfo::gender},
    {216, kUseValues, 3, &UserInfo::productUse},
    {219, kPlaceValues, 2, &UserInfo::phoneType},
    {221, kPlaceValues, 2, &UserInfo::addressType},
};

// Cleared by Open. A non-null context tells HandleFormPageMessage that the page is open.
struct UserInfoPage {
  FormPageContext* context;
  AddressPageState address;
};

UserInfoPage g_page;

// A value that matches no row (compared exactly, letter case included) sets
// the first button, so every group always shows a choice.
void ShowRadioFields(DialogHandle dialog, const UserInfo* user) {
  for (const RadioField& radio : kRadioFields) {
    int row = 0;
    for (int i = 0; i < radio.count; ++i) {
      if (std::strcmp(user->*radio.field, radio.values[i]) == 0) {
        row = i;
        break;
      }
    }
    CheckRadioButton(dialog, radio.firstId, radio.firstId + radio.count - 1, radio.firstId + row);
  }
}

// A negative position, where the group has no set button, leaves the field unchanged. The copy is
// bounded by the 16-byte field.
void ReadRadioFields(DialogHandle dialog, UserInfo* user) {
  for (const RadioField& radio : kRadioFields) {
    const int row = RadioGroupIndex(dialog, radio.firstId, radio.firstId + radio.count - 1);
    if (row >= 0)
      CopyTextBounded(user->*radio.field, sizeof(user->*radio.field), radio.values[row]);
  }
}

// The Initial box takes one character, however many bytes it needs.
void KeepOneCharacter(DialogHandle dialog) {
  // The lead byte gives the width: below 0xC0 it is 1 (continuation bytes included), below 0xE0 it
  // is 2, below 0xF0 it is 3, and otherwise 4. For example, "Zé" is 3 bytes with width 1, so it is
  // cut to "Z". The box is rewritten only when the text is longer than that width.
  char text[sizeof(UserInfo::middleInitial)];
  const size_t length = GetItemText(dialog, kInitialBoxId, text, sizeof text);
  if (length == 0) return;
  const auto lead = static_cast<unsigned char>(text[0]);
  const size_t width = lead < 0xc0 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
  if (length <= width) return;
  text[Utf8PrefixLength(text, width)] = '\0';
  SetItemText(dialog, kInitialBoxId, text);
}

// Focus goes to box 403, so it returns false.
bool Open(DialogHandle dialog, void* param) {
  g_page = {};
  FormPageContext* context = TakeFormPageContext(dialog, param);
  if (context == nullptr) return true;
  g_page.context = context;
  g_page.address.stateListLabelId = kStateListLabelId;
  UserInfo* user = context->user;

  FormatCaption(dialog, context->config->productName);
  FormatItemText(dialog, kHeaderTextId, context->config->companyName);
  ShowEditFields(dialog, user, kNameAndAddressFields, std::size(kNameAndAddressFields));
  ShowEditFields(dialog, user, kMoreEditFields, std::size(kMoreEditFields));
  ShowRadioFields(dialog, user);
  OpenAddressControls(dialog, user, &g_page.address);
  SetItemFocus(dialog, 403);
  return false;
}

// All controls are read into the record before any check. The zip, phone and email checks then run
// in that order, and the first failure points at its box and keeps the page open.
void Next(DialogHandle dialog) {
  UserInfo* user = g_page.context->user;
  ReadAddressControls(dialog, user);
  ReadRadioFields(dialog, user);
  ReadEditFields(dialog, user, kNameAndAddressFields, std::size(kNameAndAddressFields));
  ReadEditFields(dialog, user, kMoreEditFields, std::size(kMoreEditFields));
  if (!CheckZipOrPostalCode(dialog, user)) {
    PointAtField(dialog, kZipBoxId);
    return;
  }
  if (!CheckPhoneNumber(dialog, user)) {
    PointAtField(dialog, kPhoneBoxId);
    return;
  }
  // Starts on the first email box; CheckEmailAddresses can change it to the box that failed.
  int offending = kEmailBoxId;
  if (!CheckEmailAddresses(dialog, user, &offending)) {
    PointAtField(dialog, offending);
    return;
  }
  EndDialog(dialog, kIdOk);
}

// Every command first follows a change of country.
void Command(DialogHandle dialog, const DialogMessage& message) {
  FollowCountryChange(dialog, g_page.context->user, &g_page.address);
  // Only a text change in the Initial box is trimmed; other commands just follow the country.
  if (message.controlId == kInitialBoxId && message.notification == kNotifyEditChanged) {
    KeepOneCharacter(dialog);
  }
}

}  // namespace

bool UserInfoPageProc(DialogHandle dialog, const DialogMessage& message) {
  return HandleFormPageMessage(dialog, message, g_page.context != nullptr, {Open, Command, Next});
}
