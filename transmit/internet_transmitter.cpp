/*
 * Runs one Internet registration attempt and sorts its outcome into a result code.
 * TransmitByInternet writes and checks a stamp file, then opens the modeless status window and
 * calls the transport. While the transport works, it calls InternetProgressCallback, which updates
 * the status line, pumps events and passes on the Cancel request that InternetStatusDlgProc
 * records. The file-level globals connect these pieces, and g_statusWindow is set only while the
 * transport runs. When the transport returns, InternetResultText turns its outputs into a result
 * code. Any code other than registered opens the modal problem dialog, and the button pressed
 * there becomes the return value.
 */
#include "transmit/internet_transmitter.h"

#include <string>

#include "libs/pelt/pelt.h"
#include "platform/navigation.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "records/stamp.h"
#include "records/transmit_settings.h"
#include "resources/strings.h"

namespace {

constexpr int kStatusDialogId = 123;
constexpr int kProblemDialogId = 124;
constexpr int kStatusLineId = 401;
constexpr int kProblemTextId = 209;
constexpr int kAccessErrorString = 508;
constexpr int kServerErrorString = 509;
constexpr int kRefusedString = 510;
constexpr size_t kTextSize = 256;

// What lives for the whole run: the status window of the attempt under way,
// the person's request to cancel it, and the last progress text.
DialogHandle g_statusWindow = nullptr;
// Set by the status window's Cancel, read and cleared by the progress callback, and reset before
// each transport call.
int g_cancelRequested = 0;
char g_progressText[kTextSize] = "";

// Puts the product name in place of "%1" in the window's caption.
void FormatWindowCaption(DialogHandle dialog, const char* productName) {
  char pattern[kTextSize];
  char caption[kTextSize];
  GetDialogCaption(dialog, pattern, sizeof pattern);
  const char* inserts[] = {productName};
  FormatMessageText(pattern, inserts, 1, caption, sizeof caption);
  SetDialogCaption(dialog, caption);
}

}  // namespace

// The checks run in a fixed order, so a transport failure outweighs any status or reply that came
// back. For example, result 0 with status "503" gives "503; internet server error" and
// kInternetServerError, while result 0 with status "200" and an empty reply gives
// kInternetRegistered.
int InternetResultText(int transportResult, const char* serverStatus, const char* registrationReply,
                       char* out, size_t outSize) {
  const char* status = serverStatus != nullptr ? serverStatus : "";
  const char* reply = registrationReply != nullptr ? registrationReply : "";
  if (transportResult != 0) {
    CopyTextBounded(out, outSize, std::to_string(transportResult) + " ;internet access error");
    return kInternetAccessError;
  }
  const int statusNumber = TextToInt(status);
  if (*status != '\0' && statusNumber >= 400 && statusNumber <= 599) {
    CopyTextBounded(out, outSize, std::string(status) + "; internet server error");
    return kInternetServerError;
  }
  // The reply is copied unchanged, so the server's own wording ends up in the result text.
  if (*reply != '\0' && TextToInt(reply) >= 400) {
    CopyTextBounded(out, outSize, reply);
    return kInternetRefused;
  }
  CopyTextBounded(out, outSize, "0 ;successful transmission");
  return kInternetRegistered;
}

int InternetProgressCallback(const char* text) {
  if (text != nullptr) {
    CopyTextBounded(g_progressText, sizeof g_progressText, text);
    if (g_statusWindow != nullptr) SetItemText(g_statusWindow, kStatusLineId, g_progressText);
  }
  // The transport calls back often while it waits: the windows take their
  // input meanwhile, the status window's Cancel among it.
  PumpEvents();
  // Reading and then clearing the flag reports each Cancel press once, on the first callback after
  // the press.
  const int cancel = g_cancelRequested;
  g_cancelRequested = 0;
  return cancel;
}

bool InternetStatusDlgProc(DialogHandle dialog, const DialogMessage& message) {
  switch (message.kind) {
    case kDialogInit:
      // Without a product name the caption cannot be built, so the window closes at once with
      // kIdError.
      if (message.param == nullptr) {
        EndDialog(dialog, kIdError);
        return true;
      }
      FormatWindowCaption(dialog, static_cast<const char*>(message.param));
      // The template creates Cancel hidden; shown, it is the person's way
      // out of a slow transmission.
      ShowItem(dialog, kIdCancel, true);
      SetItemFocus(dialog, kIdCancel);
      return false;
    case kDialogCommand:
      if (message.controlId != kIdCancel) return false;
      g_cancelRequested = 1;
      // The button stays disabled for the rest of the attempt, so one attempt raises at most one
      // cancel request.
      EnableItem(dialog, kIdCancel, false);
      return true;
    case kDialogMouseMove:
      SetWaitCursor(true);
      return true;
    case kDialogClose:
      EndDialog(dialog, kIdCancel);
      return true;
  }
  return false;
}

bool InternetProblemDlgProc(DialogHandle dialog, const DialogMessage& message) {
  switch (message.kind) {
    case kDialogInit: {
      const auto* problem = static_cast<const InternetProblem*>(message.param);
      if (problem == nullptr || problem->productName == nullptr) {
        EndDialog(dialog, kIdError);
        return true;
      }
      FormatWindowCaption(dialog, problem->productName);
      // Codes with no string of their own, kInternetRegistered among them, leave the problem text
      // empty.
      const int text = problem->code == kInternetAccessError   ? kAccessErrorString
                       : problem->code == kInternetServerError ? kServerErrorString
                       : problem->code == kInternetRefused     ? kRefusedString
                                                               : 0;
      const char* shown = text != 0 ? FindStringResource(text) : nullptr;
      SetItemText(dialog, kProblemTextId, shown != nullptr ? shown : "");
      return true;
    }
    case kDialogCommand:
      // Each of these ids closes the dialog and becomes the value that TransmitByInternet returns.
      if (message.controlId == kIdCancel || message.controlId == kIdRetry ||
          message.controlId == kIdBack) {
        EndDialog(dialog, message.controlId);
        return true;
      }
      return false;
    case kDialogClose:
      EndDialog(dialog, kIdCancel);
      return true;
    default:
      return false;
  }
}

int TransmitByInternet(DialogHandle owner, const char* configPath, UserInfo* user,
                       ProductInfo* product, ClientProgramInfo* client, const ProductConfig* config,
                       SurveyAnswers* answers) {
  CopyTextBounded(client->transmitType, sizeof client->transmitType, "IP");
  char stampPath[kStampPathSize] = "";
  // If no stamp name can be made, nothing is written and the attempt counts as not sent.
  if (MakeStampFileName(stampPath, sizeof stampPath) != 0) return kIdCancel;
  WriteStamp(*user, product->sku, *client, *answers, stampPath);
  if (VerifyStamp(owner, stampPath, product->sku) == 0) {
    // The file holds personal data: it goes even when it was not written
    // as it should have been.
    DeleteStampFile(stampPath);
    return kIdCancel;
  }
  TransmitSettings settings;
  ReadTransmitSettings(configPath, &settings);
  // A maker may verify its server against an authority of its own.
  char authority[kTextSize];
  ReadProfileString("Transmission", "CA File", "", authority, sizeof authority, configPath);
  PeltSetCertificateAuthority(authority);

  g_statusWindow = CreateDialogParam(kStatusDialogId, owner, InternetStatusDlgProc,
                                     const_cast<char*>(config->productName));
  // The flag is reset after the window exists, so a Cancel pressed after the last callback of an
  // earlier attempt cannot stop this one.
  g_cancelRequested = 0;
  const bool previousCursor = SetWaitCursor(true);
  // These buffers are zeroed so the classification sees empty texts when the transport fills
  // neither one.
  char serverStatus[PELT_TEXT_SIZE] = {};
  char reply[PELT_TEXT_SIZE] = {};
  const int transportResult = PeltTransmit(settings.cgiProtocolVersion, stampPath, settings.url,
                                           InternetProgressCallback, serverStatus, reply);
  // Clearing the global after destroying the window means any later callback leaves the status
  // line alone.
  if (g_statusWindow != nullptr) DestroyDialog(g_statusWindow);
  g_statusWindow = nullptr;
  SetWaitCursor(previousCursor);

  const int code = InternetResultText(transportResult, serverStatus, reply,
                                      client->modemTransResult, sizeof client->modemTransResult);
  if (code == kInternetRegistered) {
    DeleteStampFile(stampPath);
    return kIdOk;
  }
  InternetProblem problem = {config->productName, code};
  // The stamp is deleted only after the modal dialog closes, whichever button was pressed.
  const int choice = DialogBoxParam(kProblemDialogId, owner, InternetProblemDlgProc, &problem);
  DeleteStampFile(stampPath);
  return choice;
}
