#pragma once
// The checks the address pages run on Next. Each looks at one or two fields
// of the user record; an acceptable value is rewritten into its canonical
// form, an unacceptable one gets a message box (owned by `owner`) that shows
// an example of what is expected, and the field stays as the person wrote it.
//
// Which checks apply depends on the record's country code: "USA" checks the
// zip code and the phone number, "CAN" the postal code and the phone number,
// every other country only the e-mail addresses. Empty fields always pass.
#include "platform/dialog.h"
#include "records/session_records.h"

inline constexpr int kZipBoxId = 410;
inline constexpr int kPhoneBoxId = 411;
inline constexpr int kEmailBoxId = 429;
inline constexpr int kEmail2BoxId = 430;

// 1 when zipCode is acceptable (possibly rewritten), 0 after the message.
int CheckZipOrPostalCode(DialogHandle owner, UserInfo* user);

// 1 when phone is acceptable (possibly rewritten), 0 after the message.
int CheckPhoneNumber(DialogHandle owner, UserInfo* user);

// 1 when email and email2 are acceptable; otherwise shows the message,
// stores the identifier of the offending box (429 or 430) in
// `*offendingControl` and returns 0. The addresses are never rewritten.
int CheckEmailAddresses(DialogHandle owner, const UserInfo* user, int* offendingControl);
