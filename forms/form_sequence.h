#pragma once
// The form sequence: the contact-details, e-mail and survey pages that the
// electronic registration runs between the welcome page and the method page.
//
//   page 1  user information (102)   always
//   page 2  short address (101)      only while a required address field is empty
//   page 3  e-mail (114)             only when the product insists on an e-mail address
//   pages 4 to 6  survey (125, 126, 127)
//
// A skipped page leaves the direction of travel as it was, so Back from the
// first survey page lands on page 1 when both optional pages are skipped.
#include "platform/dialog.h"
#include "records/product_config.h"
#include "records/session_records.h"
#include "records/survey_answers.h"

// What the pages of the contact details (1 to 3) work on.
struct FormPageContext {
  const ProductConfig* config;
  UserInfo* user;
};

// What the survey pages (4 to 6) work on. One instance lives for the whole
// process; the sequence binds it on its first call.
struct SurveyPageContext {
  SurveyAnswers* answers;
  const ProductConfig* config;
};

// Runs the sequence, entered with navigation code `entryCode`: next
// (kNavigateNext) starts at page 1, back (kNavigateBack) at the last survey
// page. Returns the raw result of the last page shown: 1 Next on the last
// page, 412 Back on the first, 2 Cancel (or the close box) on any page, -1
// when a page cannot be run. Any other entry code shows no page and is
// returned unchanged.
int RunFormSequence(DialogHandle owner, int entryCode, const ProductConfig* config, UserInfo* user,
                    SurveyAnswers* answers);

// 1 when firstName, lastName, address, city, country, state and zipCode all
// hold at least one character (blanks count), else 0.
int HasAllAddressFields(const UserInfo* user);

// 1 when the e-mail page is to be shown: "Insist On EMail" is exactly "1".
int InsistsOnEmail(const ProductConfig* config);
