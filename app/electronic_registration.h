#pragma once
// The electronic registration: the form pages, the choice of method and the
// transmission, as one nested sequence of the session.
#include <cstdint>

#include "platform/dialog.h"
#include "records/product_config.h"
#include "records/session_records.h"
#include "records/survey_answers.h"

// Runs the electronic registration, entered with navigation code
// `entryCode` (1 forward). Returns the last raw page result: 1 when the
// registration was sent, 2 when the user cancelled, 412 when the user went
// back from its first page, -1 when a page could not be shown.
int RunElectronicRegistration(DialogHandle owner, int entryCode, const char* configPath,
                              const ProductConfig* config, UserInfo* userInfo,
                              ClientProgramInfo* clientInfo, ProductInfo* productInfo,
                              SurveyAnswers* surveyAnswers);

// Identifiers of the method page's two method buttons.
constexpr int kIdByModem = 434;
constexpr int kIdByInternet = 444;

// What the method page works on. The method is kept for the whole process:
// a method chosen once stays chosen when the person comes back.
struct MethodChoiceContext {
  const ProductConfig* config;
  const UserInfo* user;  // its country decides whether the modem is offered
  std::int32_t method;   // 0 none yet, kIdByModem or kIdByInternet
};

// The method page (118): 1 after a method button (the method is then in the
// context), 412, 2, or -1 without a context.
bool MethodChoiceProc(DialogHandle dialog, const DialogMessage& message);

// The context of this process.
MethodChoiceContext* GetMethodChoiceContext();
