/*
 * Checks and tidies the zip or postal code, phone and e-mail fields of a user record for the
 * address pages. Each check picks its rule from the record's exact country code and tests the
 * field with a validity function. When the field passes, it is rewritten through a canonical-form
 * function into a 256-byte scratch buffer, which is then copied back within the field's size. A
 * refused field is left untouched, and ShowCheckMessage loads a message and caption from the
 * string resources, puts in an example and shows the box.
 */
#include "forms/field_checks.h"

#include <cstring>
#include <string_view>

#include "forms/field_automata.h"
#include "platform/text.h"
#include "resources/strings.h"

namespace {

constexpr int kZipMessageId = 525;
constexpr int kZipCaptionId = 526;
constexpr int kPostalMessageId = 527;
constexpr int kPostalCaptionId = 528;
constexpr int kPhoneMessageId = 529;
constexpr int kPhoneCaptionId = 530;
constexpr int kEmailMessageId = 531;
constexpr int kEmailCaptionId = 532;

constexpr const char* kZipExample = "12345-6789";
constexpr const char* kPostalExample = "V6W-1C3";
constexpr const char* kPhoneExample = "800-555-1212";
constexpr const char* kEmailExample = "user@example.com-domain";

constexpr size_t kMessageSize = 256;

// Shows message `messageId` with `example` in place of its "%s", under
// caption `captionId`, with an OK button and no icon. The example is put in
// by plain substitution: a message text is never used as a format string.
void ShowCheckMessage(DialogHandle owner, int messageId, int captionId, const char* example) {
  char format[kMessageSize];
  char text[kMessageSize] = "";
  // A message that fails to load leaves text empty, so the box still appears, only with no body.
  if (LoadStringResource(messageId, format, sizeof format) > 0) {
    const std::string_view pattern(format);
    // Only the first "%s" is replaced; any later one is shown as written. For a message "Use %s."
    // with the zip example the text becomes "Use 12345-6789.".
    const size_t at = pattern.find("%s");
    if (at == std::string_view::npos) {
      CopyTextBounded(text, sizeof text, pattern);
    } else {
      CopyTextBounded(text, sizeof text, pattern.substr(0, at));
      AppendTextBounded(text, sizeof text, example);
      AppendTextBounded(text, sizeof text, pattern.substr(at + 2));
    }
  }
  char caption[kMessageSize];
  LoadStringResource(captionId, caption, sizeof caption);
  MessageBox(owner, text, caption, kMessageBoxOk);
}

using CanonicalForm = size_t (*)(const char*, char*, size_t);

// Rewrites `field` (of `fieldSize` bytes) into its canonical form.
void Canonicalise(CanonicalForm form, char* field, size_t fieldSize) {
  // Zero-filled, so whatever the form function leaves unwritten reads as terminators when copied
  // back.
  char canonical[kMessageSize] = {};
  form(field, canonical, sizeof canonical);
  CopyTextBounded(field, fieldSize, canonical);
}

bool IsCountry(const UserInfo* user, const char* code) {
  // Exact, case-sensitive match: "usa" or "USA " takes the other-country path, where zip and phone
  // pass unchecked.
  return std::strcmp(user->country, code) == 0;
}

}  // namespace

int CheckZipOrPostalCode(DialogHandle owner, UserInfo* user) {
  if (user->zipCode[0] == '\0') return 1;
  if (IsCountry(user, "USA")) {
    if (!IsValidZipCode(user->zipCode)) {
      ShowCheckMessage(owner, kZipMessageId, kZipCaptionId, kZipExample);
      return 0;
    }
    // Rewritten only after the test passes, so a refused code stays exactly as the person typed
    // it.
    Canonicalise(CanonicalZipCode, user->zipCode, sizeof user->zipCode);
  } else if (IsCountry(user, "CAN")) {
    if (!IsValidPostalCode(user->zipCode)) {
      ShowCheckMessage(owner, kPostalMessageId, kPostalCaptionId, kPostalExample);
      return 0;
    }
    Canonicalise(CanonicalPostalCode, user->zipCode, sizeof user->zipCode);
  }
  return 1;
}

int CheckPhoneNumber(DialogHandle owner, UserInfo* user) {
  if (user->phone[0] == '\0') return 1;
  if (!IsCountry(user, "USA") && !IsCountry(user, "CAN")) return 1;
  if (!IsValidPhoneNumber(user->phone)) {
    ShowCheckMessage(owner, kPhoneMessageId, kPhoneCaptionId, kPhoneExample);
    return 0;
  }
  Canonicalise(CanonicalPhoneNumber, user->phone, sizeof user->phone);
  return 1;
}

int CheckEmailAddresses(DialogHandle owner, const UserInfo* user, int* offendingControl) {
  const struct {
    const char* address;
    int controlId;
  } addresses[] = {{user->email, kEmailBoxId}, {user->email2, kEmail2BoxId}};
  for (const auto& entry : addresses) {
    // email is tested before email2, so when both are bad only the first box is named and email2
    // is not examined.
    if (entry.address[0] != '\0' && !IsValidEmailAddress(entry.address)) {
      ShowCheckMessage(owner, kEmailMessageId, kEmailCaptionId, kEmailExample);
      if (offendingControl != nullptr) *offendingControl = entry.controlId;
      return 0;
    }
  }
  return 1;
}
