/*
 * Table-driven tests for three record checks: zip or postal code by country, phone number, and the
 * two e-mail boxes. Each case fills a zeroed UserInfo, runs the check through Expect, and then
 * compares the return value, the message box shown and the field afterwards. A scripted OK answers
 * each refusal's message box. Accepted codes and numbers may be rewritten into one standard form,
 * while refused ones stay exactly as typed.
 */
#include "forms/field_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "page_script.h"

namespace {

// Each message is the caption and the text joined by '|', which is the form the script records for
// every message box.
const std::string kZipMessage =
    "Invalid Or Incomplete Zip Code|The zip code should be similar to this:\n\n12345-6789\n\n"
    "Please try again.";
const std::string kPostalMessage =
    "Invalid Or Incomplete Postal Code|The postal code should be similar to this:\n\nV6W-1C3\n\n"
    "Please try again.";
const std::string kPhoneMessage =
    "Invalid Or Incomplete Phone Number|The phone number should be similar to this:\n\n"
    "800-555-1212\n\nPlease try again.";
const std::string kEmailMessage =
    "Invalid Or Incomplete E-Mail Address|The e-mail address should be similar to this:\n\n"
    "user@example.com-domain\n\nPlease try again.";

class FieldChecksTest : public PageTest {
 protected:
  // Runs `check` on a record; a refusal must show `message` (answered with
  // OK), an acceptance none. Returns the check's result.
  template <typename Check>
  int Expect(Check check, const std::string& message) {
    script_.messages.clear();
    // Window 0 is a message box. Queuing the OK only when a refusal is expected means an
    // unexpected box finds no step and fails. An expected box that never appears leaves its step
    // unused, and TearDown reports that.
    if (!message.empty()) Steps({{0, Click(kIdOk), nullptr}});
    const int result = check();
    if (message.empty()) {
      EXPECT_TRUE(script_.messages.empty());
    } else {
      EXPECT_EQ(script_.messages, std::vector<std::string>{message});
    }
    return result;
  }
};

TEST_F(FieldChecksTest, ZipAndPostalCodeByCountry) {
  const struct {
    const char* country;
    const char* typed;
    const char* stored;  // null: refused, field unchanged
    const std::string* message;
  } cases[] = {
      {"USA", "12345", "12345", nullptr},
      {"USA", "123456789", "12345-6789", nullptr},
      {"USA", "12345-6789", "12345-6789", nullptr},
      {"USA", " 123 45- 67 89", "12345-6789", nullptr},
      {"USA", "1234", nullptr, &kZipMessage},
      {"USA", "123456", nullptr, &kZipMessage},
      {"USA", "12345-", nullptr, &kZipMessage},
      {"USA", "12345-678", nullptr, &kZipMessage},
      {"USA", "ABCDE", nullptr, &kZipMessage},
      {"USA", "   ", nullptr, &kZipMessage},
      {"USA", "", "", nullptr},
      {"CAN", "V6W-1C3", "V6W 1C3", nullptr},
      {"CAN", "v6w1c3", "V6W 1C3", nullptr},
      {"CAN", "V6W 1C3", "V6W 1C3", nullptr},
      {"CAN", "W6W-1C3", nullptr, &kPostalMessage},
      {"CAN", "V6D-1C3", nullptr, &kPostalMessage},
      {"CAN", "12345", nullptr, &kPostalMessage},
      {"DEU", "D-10115 Berlin", "D-10115 Berlin", nullptr},
      {"usa", "1234", "1234", nullptr},  // only the exact code is checked
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.country) + " \"" + c.typed + "\"");
    UserInfo user = {};
    SetField(user.country, c.country);
    SetField(user.zipCode, c.typed);
    const int accepted = Expect([&] { return CheckZipOrPostalCode(nullptr, &user); },
                                c.message != nullptr ? *c.message : "");
    EXPECT_EQ(accepted, c.stored != nullptr ? 1 : 0);
    // On refusal the field must still hold the typed text, for example "12345-" stays "12345-".
    EXPECT_STREQ(user.zipCode, c.stored != nullptr ? c.stored : c.typed);
  }
}

TEST_F(FieldChecksTest, PhoneNumberForNorthAmericaOnly) {
  const struct {
    const char* country;
    const char* typed;
    const char* stored;  // null: refused
  } cases[] = {
      {"USA", "800-555-1212", "800-555-1212"},
      {"USA", "(800) 555-1212", "800-555-1212"},
      {"CAN", "1-800-555-1212", "800-555-1212"},
      {"USA", "1 (800) 555 1212", "800-555-1212"},
      {"USA", "800.555/1212", "800-555-1212"},
      {"USA", "800\\555\\1212", "800-555-1212"},
      {"USA", "8005551212", "800-555-1212"},
      {"USA", "800-555-1212   ", "800-555-1212"},
      {"USA", "555-1212", nullptr},
      {"USA", "1-100-555-1212", nullptr},
      {"USA", "800-555-1212 x12", nullptr},
      {"CAN", " (800) 555-1212", nullptr},
      {"USA", "", ""},
      {"GBR", "+44 20 7946 0958", "+44 20 7946 0958"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.country) + " \"" + c.typed + "\"");
    UserInfo user = {};
    SetField(user.country, c.country);
    SetField(user.phone, c.typed);
    const int accepted = Expect([&] { return CheckPhoneNumber(nullptr, &user); },
                                c.stored != nullptr ? "" : kPhoneMessage);
    EXPECT_EQ(accepted, c.stored != nullptr ? 1 : 0);
    EXPECT_STREQ(user.phone, c.stored != nullptr ? c.stored : c.typed);
  }
}

TEST_F(FieldChecksTest, EmailAddressesNameTheOffendingBox) {
  const struct {
    const char* email;
    const char* email2;
    int offending;  // 0: accepted
  } cases[] = {
      {"user@example.com-domain", "", 0},
      {"", "a.b@mail.example.org", 0},
      {"", "", 0},
      {"user.example.com", "", kEmailBoxId},
      {"user@localhost", "", kEmailBoxId},
      {"a..b@example.org", "", kEmailBoxId},
      {".a@example.org", "", kEmailBoxId},
      {"a@example.org.", "", kEmailBoxId},
      {"a b@example.org", "", kEmailBoxId},
      {"\"a\"@example.org", "", kEmailBoxId},
      {"bad", "also bad", kEmailBoxId},
      {"ada@example.org", "ada@", kEmail2BoxId},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.email) + " / " + c.email2);
    UserInfo user = {};
    SetField(user.country, "FRA");
    SetField(user.email, c.email);
    SetField(user.email2, c.email2);
    const UserInfo before = user;
    // Starting at 0 lets an accepted case expect 0 whether or not the check writes to offending.
    int offending = 0;
    const int accepted = Expect([&] { return CheckEmailAddresses(nullptr, &user, &offending); },
                                c.offending != 0 ? kEmailMessage : "");
    EXPECT_EQ(accepted, c.offending == 0 ? 1 : 0);
    EXPECT_EQ(offending, c.offending);
    // A byte-wise compare of the whole record shows that the e-mail check never rewrites any
    // field, not even on acceptance.
    EXPECT_EQ(std::memcmp(&before, &user, sizeof user), 0);  // never rewritten
  }
}

}  // namespace
