/*
 * Drives the short address page through queued PageSteps and checks where it puts the focus, which
 * missing field it reports and what it writes back into the user record. SetUp fills a complete
 * address. Each test then clears or changes fields and runs the page modally. Each step names the
 * page expected in front, the action to take and an optional check, which runs before its action.
 */
#include <gtest/gtest.h>

#include <string>

#include "forms/form_pages.h"
#include "page_script.h"
#include "platform/navigation.h"

namespace {

constexpr int kShortAddressPage = 101;
constexpr int kAllFieldsRequired = 115;
constexpr int kMessageBox = 0;

class ShortAddressPageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    FillCompleteAddress(&user_);
  }
  int Run(std::vector<PageStep> steps) {
    Steps(std::move(steps));
    // The page reads and writes context_, so user_ shows the outcome; the return is the id of the
    // button that ended the page.
    return DialogBoxParam(kShortAddressPage, nullptr, ShortAddressPageProc, &context_);
  }

  ProductConfig config_ = {};
  UserInfo user_ = {};
  // context_ points at this fixture's own config_ and user_, which are declared first and so
  // already exist when it is built.
  FormPageContext context_ = {&config_, &user_};
};

TEST_F(ShortAddressPageTest, OpensOnTheFirstMissingField) {
  using Field = char* (*)(UserInfo&);
  const struct {
    Field clear;
    const char* country;
    int focus;
  } cases[] = {
      {[](UserInfo& u) { return u.firstName; }, "USA", 403},
      {[](UserInfo& u) { return u.lastName; }, "USA", 405},
      {[](UserInfo& u) { return u.address; }, "USA", 407},
      {[](UserInfo& u) { return u.city; }, "USA", 408},
      {[](UserInfo& u) { return u.state; }, "USA", 337},
      {[](UserInfo& u) { return u.state; }, "CAN", 337},
      {[](UserInfo& u) { return u.state; }, "DEU", 378},
      {[](UserInfo& u) { return u.zipCode; }, "USA", 410},
      {nullptr, "USA", 403},  // nothing missing: the first tab stop
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.focus);
    // Runs again for each row so every case starts from the complete address, not from what the
    // previous row cleared.
    SetUp();
    SetField(user_.country, c.country);
    // Each lambda hands back the field's buffer, and a NUL at its start empties it.
    if (c.clear != nullptr) c.clear(user_)[0] = '\0';
    int missing = -1;
    EXPECT_EQ(Run({{kShortAddressPage, Click(kIdCancel),
                    [&](DialogHandle page) {
                      EXPECT_EQ(FocusedId(page), c.focus);
                      // Read inside the check, while the page is still open. A complete address
                      // reports 0, yet the focus still lands on the first tab stop.
                      missing = FirstMissingAddressField(page, &context_);
                    }}}),
              kIdCancel);
    EXPECT_EQ(missing, c.clear != nullptr ? c.focus : 0);
  }
}

TEST_F(ShortAddressPageTest, NextInsistsOnEveryFieldThenChecksTheZipCode) {
  user_.city[0] = '\0';
  // Any empty field brings up the all-fields-required box. The zip code is checked, in a plain
  // message box, only once every field has text. The Region box counts as a field while Germany is
  // chosen, and back on the United States a state must be picked from the list.
  const int result = Run({
      {kShortAddressPage, Type(403, ""), nullptr},
      {kShortAddressPage, Click(kIdOk), nullptr},
      {kAllFieldsRequired, Escape(), nullptr},  // Escape leaves the box open
      {kAllFieldsRequired, Click(kIdOk), nullptr},
      {kShortAddressPage, Type(403, "Ada"),
       [](DialogHandle page) { EXPECT_EQ(FocusedId(page), 403); }},
      {kShortAddressPage, Type(408, "Springfield"), nullptr},
      {kShortAddressPage, Select(349, "GERMANY"), nullptr},
      {kShortAddressPage, Click(kIdOk), nullptr},  // the Region box is empty
      {kAllFieldsRequired, Close(), nullptr},
      {kShortAddressPage, Type(378, "Hessen"),
       [](DialogHandle page) { EXPECT_EQ(FocusedId(page), 378); }},
      {kShortAddressPage, Select(349, "UNITED STATES"), nullptr},
      {kShortAddressPage, Click(kIdOk), nullptr},  // no state picked
      {kAllFieldsRequired, Click(kIdOk), nullptr},
      {kShortAddressPage, Select(337, "Illinois"),
       [](DialogHandle page) { EXPECT_EQ(FocusedId(page), 337); }},
      {kShortAddressPage, Type(410, "6270"), nullptr},
      {kShortAddressPage, Click(kIdOk), nullptr},  // complete, but a bad zip code
      {kMessageBox, Click(kIdOk), nullptr},
      {kShortAddressPage, Type(410, "62701 1234"),
       [](DialogHandle page) {
         EXPECT_EQ(FocusedId(page), 410);
         EXPECT_TRUE(ControlOf(page, 410).textSelected);
       }},
      {kShortAddressPage, Click(kIdOk), nullptr},
  });
  EXPECT_EQ(result, kIdOk);
  // One wait per scripted step, 19 in all, including the Escape that left the required box open.
  // Only the zip code refusal used the message box.
  EXPECT_EQ(script_.waitedOn.size(), 19u);
  EXPECT_EQ(script_.messages.size(), 1u);
  EXPECT_STREQ(user_.firstName, "Ada");
  EXPECT_STREQ(user_.city, "Springfield");
  EXPECT_STREQ(user_.country, "USA");
  EXPECT_STREQ(user_.state, "IL");
  // The zip code typed with a space is stored hyphenated, and the picked state is stored as its
  // abbreviation.
  EXPECT_STREQ(user_.zipCode, "62701-1234");
}

TEST_F(ShortAddressPageTest, BackAfterAChangeOfCountryKeepsTheOldCountryAndNoState) {
  EXPECT_EQ(Run({{kShortAddressPage, Select(349, "CANADA"), nullptr},
                 {kShortAddressPage, Click(kIdBack),
                  [](DialogHandle page) {
                    EXPECT_TRUE(IsItemVisible(page, 384));
                    // Choosing Canada at once swaps in the 13-entry province list.
                    EXPECT_EQ(ComboGetCount(page, 337), 13);
                  }}}),
            kIdBack);
  EXPECT_STREQ(user_.country, "USA");
  // Back does not store the new country, but the change of country has already emptied the stored
  // state.
  EXPECT_STREQ(user_.state, "");
}

}  // namespace
