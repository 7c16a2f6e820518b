#pragma once
// The electronic registration: the form pages, the choice of method and the
// transmission, as one nested sequence of the session.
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
