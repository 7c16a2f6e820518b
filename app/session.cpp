/*
 * Runs one wizard session. StartSession loads the configuration and records and counts the launch.
 * A two-page loop then shows the welcome page and follows its choice with the electronic flow or
 * the mail page, and finally the records are saved with an exit-code text. electronicFlow can be
 * swapped for another function with the same contract, and the session's records live in one
 * static SessionContext that is reset on each call.
 */
#include "app/session.h"

#include <cstdio>
#include <cstring>

#include "app/electronic_registration.h"
#include "app/single_pages.h"
#include "platform/navigation.h"
#include "platform/text.h"
#include "resources/version.h"

namespace {

constexpr int kSessionPages = 2;
constexpr int kWelcomePageIndex = 1;

ElectronicRegistrationFlow electronicFlow = RunElectronicRegistration;

struct ExitCodeEntry {
  int value;
  const char* text;
};

constexpr ExitCodeEntry kExitCodes[] = {
    {433, "IDC_BYWEB ;web site registration selected"},
    {434, "IDC_BYMODEM ;modem registration selected"},
    {427, "IDC_BYMAIL ;mail registration selected"},
    {1, "IDOK ;successful registration"},
    {2, "IDCANCEL ;unsuccessful registration"},
};

// Loads the configuration and the records and does the bookkeeping of a
// start: version, program type, launch count, product number, flag.
void StartSession(SessionContext* session, const char* configPath, long long* registerCount) {
  LoadProductConfig(&session->productConfig, configPath);
  // Survey answers start empty on each run; nothing here loads them.
  std::memset(&session->surveyAnswers, 0, sizeof session->surveyAnswers);
  LoadProductIdentification(configPath, &session->identification);
  LoadUserInfo(&session->userInfo, session->identification);
  ClientProgramInfo& client = session->clientInfo;
  LoadClientProgramInfo(&client, session->identification);
  // The stored version and program type are overwritten by this program's own.
  GetProgramVersion(client.exeVersion, sizeof client.exeVersion);
  CopyTextBounded(client.exeType, sizeof client.exeType, "WIN32");
  *registerCount = TextToInt(client.registerCount);
  // The launch count is kept as text and raised here, before any page is shown.
  IncrementCounterText(client.launchCount, sizeof client.launchCount);
  LoadProductInfo(&session->productInfo, session->identification);
  CopyProductIdNumber(&session->productInfo, session->identification);
  NormalizeRegisteredFlag(&session->productInfo);
}

// How the run ended, for the record: a completed electronic registration,
// a confirmed choice of mail, or a cancel. Any other last result (a page that
// ended with a button nobody handles) is written as it is.
int ExitCodeOfRun(int lastResult, int choice) {
  // Only a mail page ended with OK gives the mail exit code; a cancelled mail page keeps
  // kIdCancel.
  if (lastResult == kIdOk && choice == kIdRegisterByMail) return kIdRegisterByMail;
  return lastResult;
}

}  // namespace

void SetElectronicRegistrationFlow(ElectronicRegistrationFlow flow) {
  // Null puts the default flow back, so electronicFlow is never null.
  electronicFlow = flow != nullptr ? flow : RunElectronicRegistration;
}

void GetProgramVersion(char* out, size_t outSize) {
  if (out == nullptr || outSize == 0) return;
  char text[32] = {};
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", kProductVersionParts[0], kProductVersionParts[1],
                kProductVersionParts[2], kProductVersionParts[3]);
  CopyTextBounded(out, outSize, text);
}

void ExitCodeText(int value, char* out, size_t outSize) {
  if (out == nullptr || outSize == 0) return;
  // The first matching entry wins; 412 is not listed, so it gives "412 ;unknown exit code".
  for (const ExitCodeEntry& entry : kExitCodes) {
    if (entry.value == value) {
      CopyTextBounded(out, outSize, entry.text);
      return;
    }
  }
  char text[64] = {};
  std::snprintf(text, sizeof text, "%d ;unknown exit code", value);
  CopyTextBounded(out, outSize, text);
}

int RunRegistrationSession(DialogHandle owner, const char* configPath) {
  static SessionContext session;
  // Reset on each call so no record of an earlier session carries over.
  session = SessionContext{};
  long long registerCount = 0;
  StartSession(&session, configPath, &registerCount);

  int choice = 0;
  int lastResult = 0;
  SetNavigationIds(kIdError, kIdCancel, kIdOk, kIdBack);
  int page = 0;
  ClampPage(kNavigateNext, kSessionPages, &page);
  int code = kNavigateNext;
  while (StepPage(code, kSessionPages, &page)) {
    if (page == kWelcomePageIndex) {
      int result = ShowWelcomePage(owner, &session.productConfig);
      // A welcome page that could not be shown ends the session before any record is saved.
      if (result == kIdError) return -1;
      if (result == kIdCancel) {
        lastResult = kIdCancel;
        code = kNavigateCancel;
      } else {
        // Every result other than Cancel or an error is taken as the choice and moves forward.
        choice = result;
        lastResult = kIdOk;
        code = kNavigateNext;
      }
      continue;
    }
    // A choice that is neither electronic nor mail leaves lastResult at kIdOk from the welcome
    // page.
    if (choice == kIdRegisterElectronically) {
      lastResult =
          electronicFlow(owner, code, configPath, &session.productConfig, &session.userInfo,
                         &session.clientInfo, &session.productInfo, &session.surveyAnswers);
      // Only a finished electronic registration marks the product registered and raises the count.
      if (lastResult == kIdOk) {
        CopyTextBounded(session.productInfo.registeredFlag,
                        sizeof session.productInfo.registeredFlag, "1");
        ++registerCount;
      }
      // The user's entries are saved even after an error, so what was typed is kept.
      SaveUserInfo(session.userInfo, session.identification);
      if (lastResult != kIdError) {
        // What the attempt did (sent or not, and how it ended) is on disk
        // before anything else is shown.
        SetCounterText(registerCount, session.clientInfo.registerCount,
                       sizeof session.clientInfo.registerCount);
        SaveClientProgramInfo(session.clientInfo, session.identification);
        SaveProductInfo(session.productInfo, session.identification);
      }
      if (lastResult == kIdOk) ShowRegisteredPage(owner, &session.productConfig);
    } else if (choice == kIdRegisterByMail) {
      lastResult = ShowMailPage(owner, &session.productConfig);
    }
    if (lastResult == kIdError) return -1;
    code = MapDialogResult(lastResult);
  }

  // A cancelled run shows the later page before the final save.
  if (lastResult == kIdCancel) ShowLaterPage(owner, &session.productConfig);
  SetCounterText(registerCount, session.clientInfo.registerCount,
                 sizeof session.clientInfo.registerCount);
  ExitCodeText(ExitCodeOfRun(lastResult, choice), session.clientInfo.programExitCode,
               sizeof session.clientInfo.programExitCode);
  SaveClientProgramInfo(session.clientInfo, session.identification);
  SaveProductInfo(session.productInfo, session.identification);
  // Every run that reaches the end answers kIdCancel, whatever lastResult was.
  return kIdCancel;
}
