#pragma once
// The registration session: one run of the wizard from loading the records
// to saving them.
#include <cstddef>

#include "platform/dialog.h"
#include "records/product_config.h"
#include "records/session_records.h"
#include "records/survey_answers.h"

// Every record of a run. The session owns them for the whole run and hands
// them down by pointer; no page frees or keeps them beyond its dialog.
struct SessionContext {
  ProductConfig productConfig;
  ProductIdentification identification;
  UserInfo userInfo;
  ClientProgramInfo clientInfo;
  ProductInfo productInfo;
  SurveyAnswers surveyAnswers;
};

// Runs the whole session with `owner` owning every dialog: loads the
// configuration and the records, counts the launch, lets the user choose
// electronic registration, mail or later, and saves the records. Returns 2
// when the run ended normally, -1 when a page could not be shown (the
// program and product records are then not saved).
int RunRegistrationSession(DialogHandle owner, const char* configPath);

// The electronic registration the session runs when the user chooses it:
// RunElectronicRegistration, unless another flow with the same contract is
// set here (null puts RunElectronicRegistration back). Tests play the
// electronic flow's outcomes with it.
using ElectronicRegistrationFlow = int (*)(DialogHandle owner, int entryCode,
                                           const char* configPath, const ProductConfig* config,
                                           UserInfo* userInfo, ClientProgramInfo* clientInfo,
                                           ProductInfo* productInfo, SurveyAnswers* surveyAnswers);
void SetElectronicRegistrationFlow(ElectronicRegistrationFlow flow);

// Writes the program's own product version as "a.b.c.d" into `out`;
// writes nothing when the program carries no version.
void GetProgramVersion(char* out, size_t outSize);

// The text recorded as "program exit code" for how a run ended: 1 registered
// electronically, 427 chose mail, 2 cancelled (433 and 434 name the web and
// modem choices); any other value is written as "<value> ;unknown exit code".
void ExitCodeText(int value, char* out, size_t outSize);
