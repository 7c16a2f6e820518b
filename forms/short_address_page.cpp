// Dialog 101: the short address page, shown while a required address field
// is empty. It does not let the person go on until every field is filled.
#include <cstddef>
#include <cstring>
#include <iterator>

#include "forms/address_controls.h"
#include "forms/field_checks.h"
#include "forms/form_pages.h"
#include "forms/page_support.h"
#include "platform/navigation.h"

namespace {

// Identifier of the box that Next shows while a field is still empty; AllFieldsRequiredProc runs
// it.
constexpr int kAllFieldsRequiredDialogId = 115;
constexpr int kStateListLabelId = 384;

// Kept for the one open dialog. Open clears it, and a non-null context is what tells
// HandleFormPageMessage that the page is open.
struct ShortAddressPage {
  FormPageContext* context;
  AddressPageState address;
};

ShortAddressPage g_page;

// Returns true when nothing is missing or no context was taken. It returns false after putting
// focus on the first empty field itself.
bool Open(DialogHandle dialog, void* param) {
  g_page = {};
  FormPageContext* context = TakeFormPageContext(dialog, param);
  if (context == nullptr) return true;
  g_page.context = context;
  g_page.address.stateListLabelId = kStateListLabelId;
  FormatCaption(dialog, context->config->productName);
  ShowEditFields(dialog, context->user, kNameAndAddressFields, std::size(kNameAndAddressFields));
  OpenAddressControls(dialog, context->user, &g_page.address);
  // Checked after OpenAddressControls, so the country and state controls already show the record's
  // values.
  const int missing = FirstMissingAddressField(dialog, context);
  if (missing == 0) return true;
  SetItemFocus(dialog, missing);
  return false;
}

void Next(DialogHandle dialog) {
  UserInfo* user = g_page.context->user;
  // The record is updated first because FirstMissingAddressField reads the state and country from
  // the record, not from the dialog.
  ReadAddressControls(dialog, user);
  const int missing = FirstMissingAddressField(dialog, g_page.context);
  if (missing != 0) {
    DialogBoxParam(kAllFieldsRequiredDialogId, dialog, AllFieldsRequiredProc, nullptr);
    SetItemFocus(dialog, missing);
    return;
  }
  // The edit boxes are copied into the record only once every required field has text.
  ReadEditFields(dialog, user, kNameAndAddressFields, std::size(kNameAndAddressFields));
  if (!CheckZipOrPostalCode(dialog, user)) {
    PointAtField(dialog, kZipBoxId);
    return;
  }
  EndDialog(dialog, kIdOk);
}

// Every command first follows a change of country.
void Command(DialogHandle dialog, const DialogMessage&) {
  FollowCountryChange(dialog, g_page.context->user, &g_page.address);
}

}  // namespace

// Checks boxes 403, 405, 407 and 408 in that order, then the stored state, then the zip box, and
// returns 0 when all are filled. For example, an empty state with country "GBR" gives
// kRegionBoxId, and so does "usa", because the comparison is exact.
int FirstMissingAddressField(DialogHandle dialog, const FormPageContext* context) {
  for (int controlId : {403, 405, 407, 408}) {
    if (!EditHasText(dialog, controlId)) return controlId;
  }
  const UserInfo* user = context->user;
  if (user->state[0] == '\0') {
    const bool hasStateList =
        std::strcmp(user->country, "USA") == 0 || std::strcmp(user->country, "CAN") == 0;
    return hasStateList ? kStateListId : kRegionBoxId;
  }
  return EditHasText(dialog, kZipBoxId) ? 0 : kZipBoxId;
}

bool ShortAddressPageProc(DialogHandle dialog, const DialogMessage& message) {
  return HandleFormPageMessage(dialog, message, g_page.context != nullptr, {Open, Command, Next});
}

bool AllFieldsRequiredProc(DialogHandle dialog, const DialogMessage& message) {
  // Only OK and the close box end the box; Escape leaves it open.
  if ((message.kind == kDialogCommand && message.controlId == kIdOk) ||
      message.kind == kDialogClose) {
    EndDialog(dialog, kIdOk);
    return true;
  }
  // Every other message except a mouse move is reported as handled, so commands from other
  // controls are swallowed.
  return message.kind != kDialogMouseMove;
}
