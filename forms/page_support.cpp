/*
 * Moves text between edit boxes and fields of the user record, fills %1 and %2 in dialog texts,
 * and routes the messages of a contact-details page. Fields are reached by byte offset from the
 * start of the record, using the offsets and sizes of EditBinding rows, so each binding must
 * describe a text field of UserInfo. HandleFormPageMessage is the shared message path: each page
 * supplies its open, command and next steps through FormPageActions and says whether it is open.
 */
#include "forms/page_support.h"

#include "forms/dialog_helpers.h"
#include "platform/navigation.h"

void ShowEditFields(DialogHandle dialog, const UserInfo* user, const EditBinding* bindings,
                    size_t count) {
  const char* base = reinterpret_cast<const char*>(user);
  for (size_t i = 0; i < count; ++i) {
    SetItemText(dialog, bindings[i].controlId, base + bindings[i].offset);
    // One less than the field size leaves room for the terminator; a 32-byte field accepts 31
    // characters.
    SetTextLimit(dialog, bindings[i].controlId, bindings[i].size - 1);
  }
}

void ReadEditFields(DialogHandle dialog, UserInfo* user, const EditBinding* bindings,
                    size_t count) {
  char* base = reinterpret_cast<char*>(user);
  for (size_t i = 0; i < count; ++i) {
    GetItemText(dialog, bindings[i].controlId, base + bindings[i].offset, bindings[i].size);
  }
}

int EditHasText(DialogHandle dialog, int controlId) {
  // Eight bytes are enough: only whether anything was copied matters, not the text itself.
  char first[8];
  return GetItemText(dialog, controlId, first, sizeof first) > 0 ? 1 : 0;
}

void PointAtField(DialogHandle dialog, int controlId) {
  SelectAllText(dialog, controlId);
  SetItemFocus(dialog, controlId);
}

namespace {

constexpr size_t kTextSize = 256;

void Format(char (&out)[kTextSize], const char* pattern, const char* first, const char* second) {
  // A null second insert selects the one-insert form, so a single-insert pattern never reads a
  // missing argument.
  if (second == nullptr) {
    FormatDialogText256(out, pattern, first);
  } else {
    FormatDialogText256(out, pattern, first, second);
  }
}

}  // namespace

void FormatCaption(DialogHandle dialog, const char* first, const char* second) {
  char pattern[kTextSize];
  char text[kTextSize];
  // The current caption is the pattern, so a second call on the same dialog formats text whose %1
  // was already replaced.
  GetDialogCaption(dialog, pattern, sizeof pattern);
  Format(text, pattern, first, second);
  SetDialogCaption(dialog, text);
}

void FormatItemText(DialogHandle dialog, int controlId, const char* first, const char* second) {
  char pattern[kTextSize];
  char text[kTextSize];
  GetItemText(dialog, controlId, pattern, sizeof pattern);
  Format(text, pattern, first, second);
  SetItemText(dialog, controlId, text);
}

FormPageContext* TakeFormPageContext(DialogHandle dialog, void* param) {
  auto* context = static_cast<FormPageContext*>(param);
  if (context == nullptr || context->config == nullptr || context->user == nullptr) {
    EndDialog(dialog, kIdError);
    return nullptr;
  }
  return context;
}

bool HandleFormPageMessage(DialogHandle dialog, const DialogMessage& message, bool isOpen,
                           const FormPageActions& actions) {
  switch (message.kind) {
    case kDialogInit:
      return actions.open(dialog, message.param);
    case kDialogClose:
      EndDialog(dialog, kIdCancel);
      return true;
    case kDialogCommand:
      // While the page is not open, commands are refused with false and left to the default
      // handling.
      if (!isOpen) return false;
      // The hook runs before Next, Cancel and Back are acted on, so it sees those buttons too.
      if (actions.command != nullptr) actions.command(dialog, message);
      if (message.controlId == kIdOk) {
        actions.next(dialog);
      } else if (message.controlId == kIdCancel || message.controlId == kIdBack) {
        EndDialog(dialog, message.controlId);
      }
      return true;
    default:
      return false;
  }
}
