#include "app/electronic_registration.h"

#include "forms/form_sequence.h"
#include "platform/navigation.h"

// The form pages, the method page and the transmitters are joined here. Until
// the method page and the transmitters are, going forward past the last
// survey page leads back to the welcome page as Back would: nothing has been
// sent, so nothing may count as registered.
int RunElectronicRegistration(DialogHandle owner, int entryCode, const char* /*configPath*/,
                              const ProductConfig* config, UserInfo* userInfo,
                              ClientProgramInfo* /*clientInfo*/, ProductInfo* /*productInfo*/,
                              SurveyAnswers* surveyAnswers) {
  const int result = RunFormSequence(owner, entryCode, config, userInfo, surveyAnswers);
  return result == kIdOk ? kIdBack : result;
}
