/*
 * Runs the registration's nested three-page sequence: the form pages, the method page, then the
 * step of the chosen method, either the modem notice or the Internet transmission. StepPage and
 * MapDialogResult move the page index from each page's raw result. g_methodContext lives for the
 * whole process, so a method chosen once is still set on later calls. The method page reaches it
 * through g_openMethodContext, set when the page opens.
 */
#include "app/electronic_registration.h"

#include <cstring>

#include "forms/form_sequence.h"
#include "forms/page_support.h"
#include "platform/navigation.h"
#include "transmit/internet_transmitter.h"

namespace {

constexpr int kMethodDialogId = 118;
constexpr int kPageCount = 3;

MethodChoiceContext g_methodContext = {nullptr, nullptr, 0};
// The context the open method page works on.
MethodChoiceContext* g_openMethodContext = nullptr;

// Until the modem transport is joined, choosing it says so and leads back
// to the method page.
int ExplainModemUnavailable(DialogHandle owner) {
  MessageBox(owner,
             "Registration by modem is not available in this version of the program. Please "
             "register by Internet, or by mail.",
             "Register By Modem", kMessageBoxOk | kMessageBoxIconInformation);
  // Back leads to the method page again.
  return kIdBack;
}

}  // namespace

MethodChoiceContext* GetMethodChoiceContext() {
  return &g_methodContext;
}

bool MethodChoiceProc(DialogHandle dialog, const DialogMessage& message) {
  switch (message.kind) {
    case kDialogInit: {
      auto* context = static_cast<MethodChoiceContext*>(message.param);
      g_openMethodContext = context;
      // Without a context or configuration the page ends at once with kIdError.
      if (context == nullptr || context->config == nullptr) {
        EndDialog(dialog, kIdError);
        return true;
      }
      if (context->config->productName[0] != '\0') {
        FormatCaption(dialog, context->config->productName);
      }
      const char* country = context->user != nullptr ? context->user->country : "";
      // The modem button is disabled unless the country is USA or CAN; with no user record the
      // country is empty, so it is disabled.
      if (std::strcmp(country, "USA") != 0 && std::strcmp(country, "CAN") != 0) {
        EnableItem(dialog, kIdByModem, false);
      }
      if (context->method == kIdByModem || context->method == kIdByInternet) {
        SetItemFocus(dialog, context->method);
        return false;
      }
      return true;
    }
    case kDialogCommand:
      // Commands that arrive before any page has opened with a context are left unhandled.
      if (g_openMethodContext == nullptr) return false;
      switch (message.controlId) {
        case kIdByModem:
        case kIdByInternet:
          g_openMethodContext->method = message.controlId;
          EndDialog(dialog, kIdOk);
          return true;
        case kIdBack:
        case kIdCancel:
          EndDialog(dialog, message.controlId);
          return true;
        default:
          return false;
      }
    case kDialogClose:
      // Closing the window counts as Cancel.
      EndDialog(dialog, kIdCancel);
      return true;
    default:
      return false;
  }
}

int RunElectronicRegistration(DialogHandle owner, int entryCode, const char* configPath,
                              const ProductConfig* config, UserInfo* userInfo,
                              ClientProgramInfo* clientInfo, ProductInfo* productInfo,
                              SurveyAnswers* surveyAnswers) {
  // The method chosen stays for the whole run; the records are those of
  // this call, so the page never reads records a caller has let go.
  g_methodContext.config = config;
  g_methodContext.user = userInfo;
  int page = 0;
  ClampPage(entryCode, kPageCount, &page);
  int code = entryCode;
  int result = entryCode;
  SetNavigationIds(kIdError, kIdCancel, kIdOk, kIdBack);
  while (StepPage(code, kPageCount, &page)) {
    if (page == 1) {
      result = RunFormSequence(owner, code, config, userInfo, surveyAnswers);
    } else if (page == 2) {
      result = DialogBoxParam(kMethodDialogId, owner, MethodChoiceProc, &g_methodContext);
    } else if (g_methodContext.method == kIdByModem) {
      result = ExplainModemUnavailable(owner);
    } else if (g_methodContext.method == kIdByInternet) {
      result = TransmitByInternet(owner, configPath, userInfo, productInfo, clientInfo, config,
                                  surveyAnswers);
    }
    // An error ends the run at once, whatever page it came from.
    if (result == kIdError) return kIdError;
    if (page == 3 && result == kIdRetry) {
      // Back from one page further on lands on the transmission again.
      ++page;
      result = kIdBack;
    }
    // The raw result becomes the navigation code for the next StepPage.
    code = MapDialogResult(result);
  }
  // The caller gets the last raw result, not a navigation code.
  return result;
}
