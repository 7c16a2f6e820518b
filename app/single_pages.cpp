#include "app/single_pages.h"

#include <initializer_list>

#include "forms/page_support.h"
#include "platform/navigation.h"

namespace {

// Controls that take the product or company name.
constexpr int kWelcomeText = 438;
constexpr int kMailText = 422;
constexpr int kLaterText = 435;
constexpr int kRegisteredText = 413;

// The configuration each page was opened with, kept while its dialog is open.
const ProductConfig* welcomeConfig = nullptr;
const ProductConfig* mailConfig = nullptr;
const ProductConfig* laterConfig = nullptr;
const ProductConfig* registeredConfig = nullptr;

// Puts `value` in for "%1" in the control's template text. An empty value
// leaves the placeholder visible, so a missing name shows as "%1" rather than
// as a sentence with a hole in it.
void FillItem(DialogHandle dialog, int controlId, const char* value) {
  FormatItemText(dialog, controlId, value[0] != '\0' ? value : "%1");
}

// Keeps the page's configuration; without one the page ends with -1.
bool KeepConfig(DialogHandle dialog, const DialogMessage& message, const ProductConfig** kept) {
  *kept = static_cast<const ProductConfig*>(message.param);
  if (*kept == nullptr) EndDialog(dialog, -1);
  return *kept != nullptr;
}

// The buttons of a page end it with their own identifier; the close box ends
// it with `closeResult`. Other commands are left alone.
bool EndOnButton(DialogHandle dialog, const DialogMessage& message,
                 std::initializer_list<int> buttons, int closeResult) {
  if (message.kind == kDialogClose) return EndDialog(dialog, closeResult);
  if (message.kind != kDialogCommand) return false;
  for (int button : buttons) {
    if (message.controlId == button) return EndDialog(dialog, button);
  }
  return false;
}

}  // namespace

bool WelcomePageProc(DialogHandle dialog, const DialogMessage& message) {
  if (message.kind != kDialogInit) {
    return EndOnButton(dialog, message, {kIdRegisterElectronically, kIdRegisterByMail, kIdCancel},
                       kIdCancel);
  }
  if (!KeepConfig(dialog, message, &welcomeConfig)) return true;
  FormatCaption(dialog, welcomeConfig->productName);
  FillItem(dialog, kWelcomeText, welcomeConfig->productName);
  return true;
}

bool MailPageProc(DialogHandle dialog, const DialogMessage& message) {
  if (message.kind != kDialogInit) return EndOnButton(dialog, message, {kIdOk, kIdBack}, kIdOk);
  if (KeepConfig(dialog, message, &mailConfig)) {
    FillItem(dialog, kMailText, mailConfig->companyName);
  }
  return true;
}

bool LaterPageProc(DialogHandle dialog, const DialogMessage& message) {
  if (message.kind != kDialogInit) return EndOnButton(dialog, message, {kIdOk}, kIdOk);
  if (KeepConfig(dialog, message, &laterConfig)) {
    FillItem(dialog, kLaterText, laterConfig->productName);
  }
  return true;
}

bool RegisteredPageProc(DialogHandle dialog, const DialogMessage& message) {
  if (message.kind != kDialogInit) return EndOnButton(dialog, message, {kIdOk}, kIdOk);
  if (KeepConfig(dialog, message, &registeredConfig)) {
    FillItem(dialog, kRegisteredText, registeredConfig->productName);
  }
  return true;
}

int ShowWelcomePage(DialogHandle owner, const ProductConfig* config) {
  return DialogBoxParam(kWelcomeDialog, owner, WelcomePageProc, const_cast<ProductConfig*>(config));
}

int ShowMailPage(DialogHandle owner, const ProductConfig* config) {
  return DialogBoxParam(kMailDialog, owner, MailPageProc, const_cast<ProductConfig*>(config));
}

int ShowLaterPage(DialogHandle owner, const ProductConfig* config) {
  return DialogBoxParam(kLaterDialog, owner, LaterPageProc, const_cast<ProductConfig*>(config));
}

int ShowRegisteredPage(DialogHandle owner, const ProductConfig* config) {
  return DialogBoxParam(kRegisteredDialog, owner, RegisteredPageProc,
                        const_cast<ProductConfig*>(config));
}
