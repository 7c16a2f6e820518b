#pragma once
// The dialog procedures of the form sequence. Each page ends its dialog with
// the button that closed it: 1 Next (or OK), 2 Cancel or the close box, 412
// Back, or -1 when its context is incomplete.
#include "forms/form_sequence.h"
#include "platform/dialog.h"

// Dialog 102, the full user information page; parameter: FormPageContext.
// Next writes every control into the record and then runs the zip or postal
// code, phone and e-mail checks; the first refusal keeps the page open.
bool UserInfoPageProc(DialogHandle dialog, const DialogMessage& message);

// Dialog 101, the short address page; parameter: FormPageContext. Next is
// refused with the "All Fields Required" box while a required field is
// empty, then the zip or postal code is checked.
bool ShortAddressPageProc(DialogHandle dialog, const DialogMessage& message);

// The control the short address page asks for first, or 0 when nothing is
// missing: First Name, Last Name, Address and City by their current text,
// then the record's state (the state list 337 for "USA" and "CAN", the
// Region box 378 otherwise), then the Zip box by its current text.
int FirstMissingAddressField(DialogHandle dialog, const FormPageContext* context);

// Dialog 115, "All Fields Required": OK or the close box end it with 1.
bool AllFieldsRequiredProc(DialogHandle dialog, const DialogMessage& message);

// Runs dialog 114, the e-mail page, and returns its result.
int RunEmailPage(DialogHandle owner, const ProductConfig* config, UserInfo* user);

// Dialog 114; parameter: FormPageContext. Next with an empty address asks
// for a confirmation first (dialog 116).
bool EmailPageProc(DialogHandle dialog, const DialogMessage& message);

// Dialog 116, "No E-Mail Address": 7 (No) returns to the e-mail page; Yes,
// Escape and the close box end it with 6 (go on without an address).
bool NoEmailConfirmProc(DialogHandle dialog, const DialogMessage& message);

// Dialogs 125, 126 and 127, the survey pages; parameter: SurveyPageContext.
// Each sets its controls from the answers when it opens and stores them
// again whenever it is left, whichever button leaves it.
bool SurveyPage1Proc(DialogHandle dialog, const DialogMessage& message);
bool SurveyPage2Proc(DialogHandle dialog, const DialogMessage& message);
bool SurveyPage3Proc(DialogHandle dialog, const DialogMessage& message);
