#include "forms/form_sequence.h"

#include <cstring>

#include "forms/form_pages.h"
#include "platform/navigation.h"

namespace {

constexpr int kFormPageCount = 6;
constexpr int kUserInfoDialogId = 102;
constexpr int kShortAddressDialogId = 101;

struct SurveyPage {
  int dialogId;
  DialogProc proc;
};

constexpr SurveyPage kSurveyPages[] = {
    {125, SurveyPage1Proc},
    {126, SurveyPage2Proc},
    {127, SurveyPage3Proc},
};

// The survey pages keep this address for as long as they are open.
SurveyPageContext g_surveyContext;

}  // namespace

int HasAllAddressFields(const UserInfo* user) {
  if (user == nullptr) return 0;
  const char* required[] = {user->firstName, user->lastName, user->address, user->city,
                            user->country,   user->state,    user->zipCode};
  for (const char* field : required) {
    if (field[0] == '\0') return 0;
  }
  return 1;
}

int InsistsOnEmail(const ProductConfig* config) {
  // Without a configuration the page is run, and ends at once as it cannot
  // work either.
  if (config == nullptr) return 1;
  return std::strcmp(config->insistOnEmail, "1") == 0 ? 1 : 0;
}

int RunFormSequence(DialogHandle owner, int entryCode, const ProductConfig* config, UserInfo* user,
                    SurveyAnswers* answers) {
  // Bound at every call: a run passes the same records each time, and a
  // context left pointing at records of an earlier caller would dangle.
  g_surveyContext = {answers, config};
  FormPageContext context = {config, user};

  SetNavigationIds(kIdError, kIdCancel, kIdOk, kIdBack);
  int page = 0;
  ClampPage(entryCode, kFormPageCount, &page);
  int code = entryCode;
  int result = entryCode;
  while (StepPage(code, kFormPageCount, &page)) {
    int raw = kIdError;
    if (page == 1) {
      raw = DialogBoxParam(kUserInfoDialogId, owner, UserInfoPageProc, &context);
    } else if (page == 2) {
      // A skipped page keeps the direction of travel.
      if (HasAllAddressFields(user)) continue;
      raw = DialogBoxParam(kShortAddressDialogId, owner, ShortAddressPageProc, &context);
    } else if (page == 3) {
      if (!InsistsOnEmail(config)) continue;
      raw = RunEmailPage(owner, config, user);
    } else {
      const SurveyPage& survey = kSurveyPages[page - 4];
      raw = DialogBoxParam(survey.dialogId, owner, survey.proc, &g_surveyContext);
    }
    result = raw;
    code = MapDialogResult(raw);
  }
  return result;
}
