#pragma once
// Registration over the Internet: one attempt writes a new stamp, posts it
// with the Internet transport (libs/pelt) while a status window shows the
// progress, records the outcome, and on a failure asks the person to retry,
// go back or cancel.
#include <cstddef>

#include "platform/dialog.h"
#include "records/product_config.h"
#include "records/session_records.h"
#include "records/survey_answers.h"

// Results of TransmitByInternet besides kIdOk (1, registered), kIdCancel (2),
// kIdBack (412) and -1 (the problem dialog could not run).
constexpr int kIdRetry = 4;

// One attempt. Sets `transmitType` to "IP" and `modemTransResult` to the
// result text; reads the "Transmission" section of `configPath` afresh.
// Returns 1 when the registration went through, 2 when it was not sent (no
// stamp could be written, or Cancel or the close box in the problem
// dialog), 4 for Retry, 412 for Back, -1 when the problem dialog cannot run.
// The stamp file is gone when it returns.
int TransmitByInternet(DialogHandle owner, const char* configPath, UserInfo* user,
                       ProductInfo* product, ClientProgramInfo* client, const ProductConfig* config,
                       SurveyAnswers* answers);

// The transport's progress callback: shows a non-null text in the status
// line, lets the windows take their input, and returns 1 once after the
// person pressed the status window's Cancel, else 0.
int InternetProgressCallback(const char* text);

// Internet result codes.
constexpr int kInternetRegistered = 1;
constexpr int kInternetAccessError = -2;
constexpr int kInternetServerError = -3;
constexpr int kInternetRefused = -4;

// Classifies the transport's outcome: writes the result text into `out`
// (cut to outSize - 1 bytes) and returns the Internet result code.
int InternetResultText(int transportResult, const char* serverStatus, const char* registrationReply,
                       char* out, size_t outSize);

// Dialog procedures of the status window (123, modeless; its creation
// parameter is the product name) and of the problem dialog (124; its
// parameter an InternetProblem).
bool InternetStatusDlgProc(DialogHandle dialog, const DialogMessage& message);
bool InternetProblemDlgProc(DialogHandle dialog, const DialogMessage& message);

struct InternetProblem {
  const char* productName;
  int code;  // an Internet result code
};
