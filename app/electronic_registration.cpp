#include "app/electronic_registration.h"

#include "platform/navigation.h"

// The form pages, the method page and the transmitters are joined here. Until
// they are, choosing electronic registration leads back to the welcome page.
int RunElectronicRegistration(DialogHandle /*owner*/, int /*entryCode*/, const char* /*configPath*/,
                              const ProductConfig* /*config*/, UserInfo* /*userInfo*/,
                              ClientProgramInfo* /*clientInfo*/, ProductInfo* /*productInfo*/,
                              SurveyAnswers* /*surveyAnswers*/) {
  return kIdBack;
}
