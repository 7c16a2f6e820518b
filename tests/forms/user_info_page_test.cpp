/*
 * Exercises the full user information page through queued steps, each with a check that runs
 * before its action. It covers how opening normalises the stored country and state, how the state
 * list and the Region text box swap with the country, and the order of the zip, phone and e-mail
 * checks. It also covers how typed text is cut to the record's fields, radio matching, and the
 * caption. Back stores nothing, while Next writes the boxes into the record before validating
 * them.
 */
#include <gtest/gtest.h>

#include <string>

#include "forms/form_pages.h"
#include "page_script.h"
#include "platform/navigation.h"

namespace {

constexpr int kUserInfoPage = 102;
constexpr int kMessageBox = 0;

class UserInfoPageTest : public PageTest {
 protected:
  int Run(std::vector<PageStep> steps) {
    Steps(std::move(steps));
    return DialogBoxParam(kUserInfoPage, nullptr, UserInfoPageProc, &context_);
  }

  ProductConfig config_ = {};
  UserInfo user_ = {};
  FormPageContext context_ = {&config_, &user_};
};

// What the state controls show.
void ExpectStateList(DialogHandle page, bool listShown, const std::string& selected) {
  // 337 and 380 show together, 378 and 383 together, and never both pairs at once; the list
  // selection is compared only when the list is shown.
  EXPECT_EQ(IsItemVisible(page, 337), listShown);
  EXPECT_EQ(IsItemVisible(page, 380), listShown);
  EXPECT_EQ(IsItemVisible(page, 378), !listShown);
  EXPECT_EQ(IsItemVisible(page, 383), !listShown);
  if (listShown) {
    EXPECT_EQ(SelectedItem(page, 337), selected);
  }
}

TEST_F(UserInfoPageTest, OpeningNormalisesCountryAndState) {
  const struct {
    const char* country;
    const char* state;
    const char* shownCountry;
    const char* shownState;  // list item, or Region text for other countries
    const char* storedCountry;
    const char* storedState;
  } cases[] = {
      {"", "", "UNITED STATES", "", "USA", ""},
      {"usa", "VA", "UNITED STATES", "Virginia", "USA", "VA"},
      {"XYZ", "", "UNITED STATES", "", "USA", ""},
      {"USA", "VI", "UNITED STATES", "Virgin Islands", "USA", "VI"},
      {"USA", "AE", "UNITED STATES", "AE Military Africa", "USA", "AE"},
      {"USA", "ZZ", "UNITED STATES", "", "USA", ""},
      {"USA", "va", "UNITED STATES", "", "USA", ""},
      {"CAN", "PQ", "CANADA", "Quebec", "CAN", "PQ"},
      {"CAN", "QC", "CANADA", "", "CAN", ""},
      {"DEU", "Bayern", "GERMANY", "Bayern", "DEU", "Bayern"},
  };
  // An unknown or lowercase country becomes USA. A state survives only as an exact abbreviation of
  // that country's table, and AE selects the first of its entries. For a country without a table,
  // the text goes into the Region box unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.country) + "/" + c.state);
    SetField(user_.country, c.country);
    SetField(user_.state, c.state);
    // Germany is the only country in these rows with no state table.
    const bool hasList = std::string(c.storedCountry) != "DEU";
    EXPECT_EQ(Run({{kUserInfoPage, Click(kIdBack),
                    [&](DialogHandle page) {
                      EXPECT_EQ(SelectedItem(page, 349), c.shownCountry);
                      ExpectStateList(page, hasList, c.shownState);
                      if (!hasList) {
                        EXPECT_EQ(ControlOf(page, 378).text, c.shownState);
                      }
                      // Every row opens with the focus on 403, whatever was normalised.
                      EXPECT_EQ(FocusedId(page), 403);
                    }}}),
              kIdBack);
    // Back reads nothing, but what opening normalised stays.
    EXPECT_STREQ(user_.country, c.storedCountry);
    EXPECT_STREQ(user_.state, c.storedState);
  }
}

TEST_F(UserInfoPageTest, ChangingTheCountrySwitchesTheStateControlsAndEmptiesTheState) {
  SetField(user_.country, "USA");
  SetField(user_.state, "TX");
  const int result = Run({
      {kUserInfoPage, Select(349, "GERMANY"),
       [](DialogHandle page) { ExpectStateList(page, true, "Texas"); }},
      {kUserInfoPage, Type(378, "Hessen"),
       [&](DialogHandle page) {
         ExpectStateList(page, false, "");
         // Switching to Germany already emptied the stored state, with no Next pressed.
         EXPECT_STREQ(user_.state, "");
       }},
      {kUserInfoPage, Select(349, "CANADA"), nullptr},
      {kUserInfoPage, Select(337, "Ontario"),
       [](DialogHandle page) {
         ExpectStateList(page, true, "");
         // The change to Canada left the 13-entry province list with nothing selected; Ontario is
         // picked only after this check.
         EXPECT_EQ(ComboGetCount(page, 337), 13);
       }},
      {kUserInfoPage, Select(349, "UNITED STATES"), nullptr},
      {kUserInfoPage, Click(kIdBack),
       [&](DialogHandle page) {
         ExpectStateList(page, true, "");
         // Back on the United States the list holds 69 entries with nothing selected, so the
         // Ontario pick does not carry over.
         EXPECT_EQ(ComboGetCount(page, 337), 69);
         EXPECT_STREQ(user_.state, "");
       }},
  });
  EXPECT_EQ(result, kIdBack);
  EXPECT_STREQ(user_.country, "USA");  // Back does not store the country
  EXPECT_STREQ(user_.state, "");

  // Next stores the code and the Region text of another country.
  EXPECT_EQ(Run({{kUserInfoPage, Select(349, "GERMANY"), nullptr},
                 {kUserInfoPage, Type(378, "Hessen"), nullptr},
                 {kUserInfoPage, Click(kIdOk), nullptr}}),
            kIdOk);
  // For a country without a table, Next stores the Region text verbatim as the state.
  EXPECT_STREQ(user_.country, "DEU");
  EXPECT_STREQ(user_.state, "Hessen");
  // ... and the abbreviation of a picked state.
  EXPECT_EQ(Run({{kUserInfoPage, Select(349, "UNITED STATES"), nullptr},
                 {kUserInfoPage, Select(337, "AE Military Europe"), nullptr},
                 {kUserInfoPage, Click(kIdOk), nullptr}}),
            kIdOk);
  EXPECT_STREQ(user_.country, "USA");
  // A picked list entry stores its abbreviation, so the Europe entry stores AE like the other AE
  // entries.
  EXPECT_STREQ(user_.state, "AE");
}

TEST_F(UserInfoPageTest, ChecksRunInOrderAndPointAtTheRefusedBox) {
  SetField(user_.country, "USA");
  // Builds a check that runs before the next step's typing, so it sees where the refusal left the
  // focus: on the refused box with its text selected.
  auto pointsAt = [](int id) {
    return [id](DialogHandle page) {
      EXPECT_EQ(FocusedId(page), id);
      EXPECT_TRUE(ControlOf(page, id).textSelected);
    };
  };
  // Next refuses at the first bad value, one message per press, in the order zip, phone, second
  // e-mail; a later field is reported only once the earlier ones pass.
  const int result = Run({
      {kUserInfoPage, Type(410, "1234"), nullptr},
      {kUserInfoPage, Type(411, "555-1212"), nullptr},
      {kUserInfoPage, Type(430, "not an address"), nullptr},
      {kUserInfoPage, Click(kIdOk), nullptr},
      {kMessageBox, Click(kIdOk), nullptr},  // zip first
      {kUserInfoPage, Type(410, "123456789"), pointsAt(410)},
      {kUserInfoPage, Click(kIdOk), nullptr},
      {kMessageBox, Click(kIdOk), nullptr},  // then the phone
      {kUserInfoPage, Type(411, "(800) 555 1212"), pointsAt(411)},
      {kUserInfoPage, Click(kIdOk), nullptr},
      {kMessageBox, Click(kIdOk), nullptr},  // then the second e-mail address
      {kUserInfoPage, Type(430, "ada@example.org"), pointsAt(430)},
      {kUserInfoPage, Click(kIdOk),
       [](DialogHandle page) { EXPECT_EQ(ControlOf(page, 410).text, "123456789"); }},
  });
  EXPECT_EQ(result, kIdOk);
  ASSERT_EQ(script_.messages.size(), 3u);
  // Only the start of each message is compared; each substr length matches the title text it is
  // compared with.
  EXPECT_EQ(script_.messages[0].substr(0, 30), "Invalid Or Incomplete Zip Code");
  EXPECT_EQ(script_.messages[1].substr(0, 34), "Invalid Or Incomplete Phone Number");
  EXPECT_EQ(script_.messages[2].substr(0, 36), "Invalid Or Incomplete E-Mail Address");
  // The record holds the canonical forms; the boxes kept what was typed.
  EXPECT_STREQ(user_.zipCode, "12345-6789");
  EXPECT_STREQ(user_.phone, "800-555-1212");
  EXPECT_STREQ(user_.email2, "ada@example.org");
}

TEST_F(UserInfoPageTest, ARefusedValueStaysInTheRecordWhenGoingBack) {
  SetField(user_.country, "CAN");
  EXPECT_EQ(Run({{kUserInfoPage, Type(403, "Ada"), nullptr},
                 {kUserInfoPage, Type(410, "Q1Q 1Q1"), nullptr},
                 {kUserInfoPage, Click(kIdOk), nullptr},
                 {kMessageBox, Click(kIdOk), nullptr},
                 {kUserInfoPage, Click(kIdBack), nullptr}}),
            kIdBack);
  EXPECT_EQ(script_.messages.size(), 1u);
  EXPECT_STREQ(user_.firstName, "Ada");
  // Q1Q 1Q1 fails the zip check with Canada chosen, yet the refused Next had already written it
  // and the first name into the record, and Back leaves them there.
  EXPECT_STREQ(user_.zipCode, "Q1Q 1Q1");
}

TEST_F(UserInfoPageTest, TypedTextFitsItsField) {
  const std::string longName(70, 'n');
  // 62 ASCII bytes and a two-byte letter would need 64 bytes: the letter goes.
  const std::string utf8City = std::string(62, 'c') + "\xc3\xa9" + "x";
  EXPECT_EQ(Run({{kUserInfoPage, Type(403, longName), nullptr},
                 {kUserInfoPage, Type(408, utf8City), nullptr},
                 {kUserInfoPage, Type(404, "\xc3\x89mile"), nullptr},
                 {kUserInfoPage, Type(423, "12a-3 4"), nullptr},
                 {kUserInfoPage, Type(406, std::string(300, 'o')), nullptr},
                 {kUserInfoPage, Click(kIdOk),
                  [](DialogHandle page) {
                    EXPECT_EQ(ControlOf(page, 404).text, "\xc3\x89");
                    // The middle-initial box keeps one letter, here two bytes, and the digits-only
                    // box drops the letter, hyphen and space from 12a-3 4.
                    EXPECT_EQ(ControlOf(page, 423).text, "1234");
                  }}}),
            kIdOk);
  // Seventy typed bytes keep the first 63, the field's room before its terminator.
  EXPECT_EQ(std::string(user_.firstName), longName.substr(0, 63));
  // Cutting at 63 bytes would split the two-byte letter, so the whole letter goes and the city
  // ends at 62 bytes.
  EXPECT_EQ(std::string(user_.city), std::string(62, 'c'));
  EXPECT_STREQ(user_.middleInitial, "\xc3\x89");
  EXPECT_STREQ(user_.phoneExtension, "1234");
  // This field keeps 127 of the 300 bytes typed.
  EXPECT_EQ(std::string(user_.company), std::string(127, 'o'));
}

TEST_F(UserInfoPageTest, RadioGroupsMatchExactlyAndAlwaysHaveAChoice) {
  SetField(user_.gender, "male");
  SetField(user_.productUse, "TEACHING");
  SetField(user_.phoneType, "WORK");
  SetField(user_.addressType, "");
  EXPECT_EQ(Run({{kUserInfoPage, Click(211),
                  [](DialogHandle page) {
                    // Lowercase male matches no choice exactly, yet the group still has 210
                    // checked, and the empty address type also gets a checked choice.
                    EXPECT_TRUE(IsItemChecked(page, 210));
                    EXPECT_TRUE(IsItemChecked(page, 218));
                    EXPECT_TRUE(IsItemChecked(page, 220));
                    EXPECT_TRUE(IsItemChecked(page, 221));
                  }},
                 {kUserInfoPage, Click(kIdOk), nullptr}}),
            kIdOk);
  EXPECT_STREQ(user_.gender, "FEMALE");
  EXPECT_STREQ(user_.productUse, "TEACHING");
  EXPECT_STREQ(user_.phoneType, "WORK");
  // Next stores the uppercase text of each checked button, including HOME for the address type
  // that was empty.
  EXPECT_STREQ(user_.addressType, "HOME");
}

TEST_F(UserInfoPageTest, CaptionAndHeaderNameTheProductAndCompany) {
  SetField(config_.productName, "Star Harbor");
  SetField(config_.companyName, "Lantern");
  EXPECT_EQ(Run({{kUserInfoPage, Click(kIdCancel),
                  [](DialogHandle page) {
                    // The config's product name fills the caption and its company name the header
                    // text.
                    EXPECT_EQ(page->caption, "Registration for Star Harbor");
                    EXPECT_NE(ControlOf(page, 435).text.find("other Lantern(tm) products"),
                              std::string::npos);
                  }}}),
            kIdCancel);
}

TEST_F(UserInfoPageTest, IncompleteContextEndsWithError) {
  FormPageContext noUser = {&config_, nullptr};
  // A context without a user record, or no context at all, ends the page with kIdError before any
  // step is waited on.
  EXPECT_EQ(DialogBoxParam(kUserInfoPage, nullptr, UserInfoPageProc, &noUser), kIdError);
  EXPECT_EQ(DialogBoxParam(kUserInfoPage, nullptr, UserInfoPageProc, nullptr), kIdError);
  EXPECT_TRUE(script_.waitedOn.empty());
}

}  // namespace
