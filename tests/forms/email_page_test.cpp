/*
 * Tests the email page of the registration form by scripting every page it opens. Each PageStep
 * names the page expected next, the user action to feed it and a check run on that page before the
 * action; Run installs the steps and calls RunEmailPage with the fixture's product settings and
 * user record, returning the id that ended the page. The cases cover confirming an empty address,
 * storing or discarding a typed one, and filling the caption and explanation from the product
 * settings.
 */
#include <gtest/gtest.h>

#include <string>

#include "forms/form_pages.h"
#include "page_script.h"
#include "platform/navigation.h"

namespace {

constexpr int kEmailPage = 114;
constexpr int kNoEmail = 116;

class EmailPageTest : public PageTest {
 protected:
  int Run(std::vector<PageStep> steps) {
    Steps(std::move(steps));
    return RunEmailPage(nullptr, &config_, &user_);
  }

  ProductConfig config_ = {};
  UserInfo user_ = {};
};

TEST_F(EmailPageTest, AnEmptyAddressNeedsAConfirmation) {
  const struct {
    const char* name;
    UserAction answer;
    bool goesOn;
  } cases[] = {
      {"Yes", Click(kIdYes), true},
      {"No", Click(kIdNo), false},
      {"Escape", Escape(), true},
      {"close box", Close(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PageStep> steps = {
        {kEmailPage, Click(kIdOk), [](DialogHandle page) { EXPECT_EQ(FocusedId(page), 429); }},
        {kNoEmail, c.answer, [](DialogHandle box) { EXPECT_EQ(FocusedId(box), kIdNo); }},
    };
    // Answering No returns to the email page, which the script then cancels.
    if (!c.goesOn) {
      steps.push_back({kEmailPage, Click(kIdCancel),
                       [](DialogHandle page) { EXPECT_EQ(FocusedId(page), 429); }});
    }
    // Every answer but No accepts the empty address, and the stored email stays empty in each
    // case.
    EXPECT_EQ(Run(steps), c.goesOn ? kIdOk : kIdCancel);
    EXPECT_STREQ(user_.email, "");
  }
}

TEST_F(EmailPageTest, NextStoresAnyAddressAndBackDiscardsIt) {
  SetField(user_.email, "ada@example.org");
  // The field starts with the stored address and focus on OK; typing and then going Back leaves
  // the stored value unchanged.
  EXPECT_EQ(Run({{kEmailPage, Type(429, "changed@example.org"),
                  [](DialogHandle page) {
                    EXPECT_EQ(ControlOf(page, 429).text, "ada@example.org");
                    EXPECT_EQ(FocusedId(page), kIdOk);
                  }},
                 {kEmailPage, Click(kIdBack), nullptr}}),
            kIdBack);
  EXPECT_STREQ(user_.email, "ada@example.org");
  // The page does not check the form of the address.
  EXPECT_EQ(Run({{kEmailPage, Type(429, "ada"), nullptr}, {kEmailPage, Click(kIdOk), nullptr}}),
            kIdOk);
  EXPECT_STREQ(user_.email, "ada");
}

TEST_F(EmailPageTest, ExplanationKeepsPlaceholdersOfMissingValues) {
  const struct {
    const char* product;
    const char* url;
    const char* caption;
    const char* sentence;
  } cases[] = {
      {"Star Harbor", "http://maps.example.com", "Registration for Star Harbor",
       "for Star Harbor, through 1/99, at the following web site: "
       "http://maps.example.com."},
      {"", "", "Registration for ", "for %1, through 1/99, at the following web site: %2."},
  };
  // With an empty product name or URL the explanation keeps its placeholder, while the caption
  // simply drops the empty name.
  for (const auto& c : cases) {
    SetField(config_.productName, c.product);
    SetField(config_.freeMapUrl, c.url);
    EXPECT_EQ(Run({{kEmailPage, Click(kIdCancel),
                    [&](DialogHandle page) {
                      EXPECT_EQ(page->caption, c.caption);
                      EXPECT_NE(ControlOf(page, 442).text.find(c.sentence), std::string::npos)
                          << ControlOf(page, 442).text;
                    }}}),
              kIdCancel);
  }
}

}  // namespace
