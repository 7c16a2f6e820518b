#pragma once
// Small operations every form page uses: record fields shown in and read
// from edit boxes, %1 and %2 put into captions and texts, and pointing the
// person at a refused field.
#include <cstddef>

#include "forms/form_sequence.h"
#include "platform/dialog.h"
#include "records/session_records.h"

// An edit box and the text field of the user record it shows.
struct EditBinding {
  int controlId;
  size_t offset;  // of the field within UserInfo
  size_t size;    // of the field, terminator included
};

// The name and address boxes both address pages show: First Name, Last
// Name, Address, City and Zip or Postal Code.
inline constexpr EditBinding kNameAndAddressFields[] = {
    {403, offsetof(UserInfo, firstName), sizeof(UserInfo::firstName)},
    {405, offsetof(UserInfo, lastName), sizeof(UserInfo::lastName)},
    {407, offsetof(UserInfo, address), sizeof(UserInfo::address)},
    {408, offsetof(UserInfo, city), sizeof(UserInfo::city)},
    {410, offsetof(UserInfo, zipCode), sizeof(UserInfo::zipCode)},
};

// Puts each field into its edit box and limits typing to what the field
// holds.
void ShowEditFields(DialogHandle dialog, const UserInfo* user, const EditBinding* bindings,
                    size_t count);

// Reads each edit box into its field, cut to fit without splitting a
// character.
void ReadEditFields(DialogHandle dialog, UserInfo* user, const EditBinding* bindings, size_t count);

// 1 when edit box `controlId` holds at least one character.
int EditHasText(DialogHandle dialog, int controlId);

// Replaces %1 (and %2) in the dialog's caption with the inserts.
void FormatCaption(DialogHandle dialog, const char* first, const char* second = nullptr);

// Replaces %1 (and %2) in the text of control `controlId` with the inserts.
void FormatItemText(DialogHandle dialog, int controlId, const char* first,
                    const char* second = nullptr);

// Selects the whole text of `controlId` and gives it the focus, after a
// check refused its value.
void PointAtField(DialogHandle dialog, int controlId);

// The context a contact-details page is opened with, or null after ending
// the dialog with -1 when it is incomplete (no context, configuration or
// user record).
FormPageContext* TakeFormPageContext(DialogHandle dialog, void* param);

// How a contact-details page answers its messages.
struct FormPageActions {
  bool (*open)(DialogHandle dialog, void* param);  // the answer to init
  // Sees every command first (may be null).
  void (*command)(DialogHandle dialog, const DialogMessage& message);
  void (*next)(DialogHandle dialog);
};

// Init runs `open`; the close box, Cancel and Back end the page with their
// identifier without reading any control; Next runs `next`. Commands reach
// the page only while it `isOpen`.
bool HandleFormPageMessage(DialogHandle dialog, const DialogMessage& message, bool isOpen,
                           const FormPageActions& actions);
