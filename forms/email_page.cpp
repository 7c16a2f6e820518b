// Dialog 114: the e-mail page, shown when the product insists on an e-mail
// address, and its confirmation box 116.
#include <cstddef>
#include <iterator>

#include "forms/form_pages.h"
#include "forms/page_support.h"
#include "platform/navigation.h"

namespace {

constexpr int kExplanationTextId = 442;
constexpr int kNoEmailDialogId = 116;

constexpr EditBinding kEmailField[] = {
    {429, offsetof(UserInfo, email), sizeof(UserInfo::email)},
};

FormPageContext* g_context;

// An empty value leaves its placeholder in the text.
const char* OrPlaceholder(const char* value, const char* placeholder) {
  return value[0] != '\0' ? value : placeholder;
}

bool Open(DialogHandle dialog, void* param) {
  FormPageContext* context = TakeFormPageContext(dialog, param);
  g_context = context;
  if (context == nullptr) return true;
  const ProductConfig* config = context->config;
  FormatCaption(dialog, config->productName);
  FormatItemText(dialog, kExplanationTextId, OrPlaceholder(config->productName, "%1"),
                 OrPlaceholder(config->freeMapUrl, "%2"));
  ShowEditFields(dialog, context->user, kEmailField, std::size(kEmailField));
  // With an address already given the focus stays on Next, the first button.
  if (context->user->email[0] != '\0') return true;
  SetItemFocus(dialog, kEmailField[0].controlId);
  return false;
}

void Next(DialogHandle dialog) {
  UserInfo* user = g_context->user;
  ReadEditFields(dialog, user, kEmailField, std::size(kEmailField));
  if (user->email[0] != '\0' ||
      DialogBoxParam(kNoEmailDialogId, dialog, NoEmailConfirmProc, nullptr) != kIdNo) {
    EndDialog(dialog, kIdOk);
    return;
  }
  SetItemFocus(dialog, kEmailField[0].controlId);
}

}  // namespace

int RunEmailPage(DialogHandle owner, const ProductConfig* config, UserInfo* user) {
  FormPageContext context = {config, user};
  return DialogBoxParam(114, owner, EmailPageProc, &context);
}

bool EmailPageProc(DialogHandle dialog, const DialogMessage& message) {
  return HandleFormPageMessage(dialog, message, g_context != nullptr, {Open, nullptr, Next});
}

bool NoEmailConfirmProc(DialogHandle dialog, const DialogMessage& message) {
  // Only "No" returns to the page; Yes, Escape and the close box go on.
  if (message.kind == kDialogCommand) {
    EndDialog(dialog, message.controlId == kIdNo ? kIdNo : kIdYes);
    return true;
  }
  if (message.kind == kDialogClose) {
    EndDialog(dialog, kIdYes);
    return true;
  }
  return message.kind == kDialogInit;
}
