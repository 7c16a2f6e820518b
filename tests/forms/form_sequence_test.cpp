/*
 * Tests which pages the form sequence shows and what it returns. HasAllAddressFields and
 * InsistsOnEmail decide whether the short address page 101 and the e-mail page 114 join the user
 * information page 102 and survey pages 125 to 127. Each RunFormSequence case scripts one button
 * press per page. It then checks both the returned code and that the windows which waited match
 * the scripted windows in order, so an extra or skipped page fails.
 */
#include "forms/form_sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page_script.h"
#include "platform/navigation.h"

namespace {

// Fills only the seven fields that HasAllAddressFields requires.
UserInfo CompleteUser() {
  UserInfo user = {};
  SetField(user.firstName, "Ada");
  SetField(user.lastName, "Lovelace");
  SetField(user.address, "1 Main St");
  SetField(user.city, "Springfield");
  SetField(user.country, "USA");
  SetField(user.state, "IL");
  SetField(user.zipCode, "62701");
  return user;
}

TEST(HasAllAddressFields, EveryRequiredFieldDecides) {
  // A null record counts as incomplete rather than failing.
  EXPECT_EQ(HasAllAddressFields(nullptr), 0);
  const UserInfo complete = CompleteUser();
  EXPECT_EQ(HasAllAddressFields(&complete), 1);
  using Field = char* (*)(UserInfo&);
  // Accessors let each required field be emptied in turn on a fresh copy of the complete record.
  const Field required[] = {
      [](UserInfo& u) { return u.firstName; }, [](UserInfo& u) { return u.lastName; },
      [](UserInfo& u) { return u.address; },   [](UserInfo& u) { return u.city; },
      [](UserInfo& u) { return u.country; },   [](UserInfo& u) { return u.state; },
      [](UserInfo& u) { return u.zipCode; },
  };
  for (size_t i = 0; i < std::size(required); ++i) {
    UserInfo user = complete;
    char* field = required[i](user);
    field[0] = '\0';
    EXPECT_EQ(HasAllAddressFields(&user), 0) << "field " << i;
    // Only an empty first character makes a field missing, so a single blank is enough to count as
    // present.
    field[0] = ' ';  // blanks count as present
    EXPECT_EQ(HasAllAddressFields(&user), 1) << "field " << i;
  }
  // Fields that are not required do not matter.
  UserInfo user = complete;
  user.phone[0] = user.email[0] = user.middleInitial[0] = '\0';
  EXPECT_EQ(HasAllAddressFields(&user), 1);
}

TEST(InsistsOnEmail, OnlyExactlyOneCounts) {
  const struct {
    const char* value;
    int insists;
  } cases[] = {{"1", 1}, {"", 0}, {"0", 0}, {"yes", 0}, {"01", 0}, {" 1", 0}, {"1 ", 0}};
  for (const auto& c : cases) {
    ProductConfig config = {};
    SetField(config.insistOnEmail, c.value);
    EXPECT_EQ(InsistsOnEmail(&config), c.insists) << '"' << c.value << '"';
  }
}

class FormSequenceTest : public PageTest {
 protected:
  int Run(int entryCode) {
    return RunFormSequence(nullptr, entryCode, &config_, &user_, &answers_);
  }
  // One press per page: the window it is expected on and the button.
  void Presses(std::vector<std::pair<int, int>> presses) {
    std::vector<PageStep> steps;
    for (auto [window, button] : presses) steps.push_back({window, Click(button), nullptr});
    Steps(steps);
  }

  ProductConfig config_ = {};
  UserInfo user_ = CompleteUser();
  SurveyAnswers answers_ = {};
};

TEST_F(FormSequenceTest, PathsThroughThePages) {
  const struct {
    const char* name;
    bool complete;
    const char* insist;
    int entry;
    std::vector<std::pair<int, int>> presses;
    int result;
  } cases[] = {
      {"forward, optional pages skipped",
       true,
       "0",
       kNavigateNext,
       {{102, kIdOk}, {125, kIdOk}, {126, kIdOk}, {127, kIdOk}},
       kIdOk},
      {"backward entry starts on the last page",
       true,
       "0",
       kNavigateBack,
       {{127, kIdBack}, {126, kIdBack}, {125, kIdBack}, {102, kIdBack}},
       kIdBack},
      {"back from the first survey page skips both",
       true,
       "0",
       kNavigateNext,
       {{102, kIdOk}, {125, kIdBack}, {102, kIdOk}, {125, kIdCancel}},
       kIdCancel},
      {"missing fields bring the short address page",
       false,
       "0",
       kNavigateNext,
       {{102, kIdOk}, {101, kIdBack}, {102, kIdCancel}},
       kIdCancel},
      {"insisting brings the e-mail page",
       true,
       "1",
       kNavigateNext,
       {{102, kIdOk}, {114, kIdOk}, {125, kIdBack}, {114, kIdBack}, {102, kIdBack}},
       kIdBack},
      {"back into the optional pages",
       false,
       "1",
       kNavigateBack,
       {{127, kIdBack}, {126, kIdBack}, {125, kIdBack}, {114, kIdBack}, {101, kIdCancel}},
       kIdCancel},
      {"cancel on the last page", true, "0", kNavigateBack, {{127, kIdCancel}}, kIdCancel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The members persist across loop cases, so the record, the insist flag and the wait log are
    // reset each time. Emptying city is what makes the record incomplete.
    user_ = CompleteUser();
    if (!c.complete) user_.city[0] = '\0';
    SetField(config_.insistOnEmail, c.insist);
    // A well-formed address is set so that the e-mail page holds a value the e-mail check accepts.
    SetField(user_.email, "ada@example.org");
    script_.waitedOn.clear();
    Presses(c.presses);
    EXPECT_EQ(Run(c.entry), c.result);
    std::vector<int> expected;
    for (auto [window, button] : c.presses) expected.push_back(window);
    EXPECT_EQ(script_.waitedOn, expected);
  }
}

TEST_F(FormSequenceTest, CancelOrCloseOnEveryPageEndsWithCancel) {
  SetField(config_.insistOnEmail, "1");
  // The empty zip code brings page 101, and insisting brings page 114, so all six pages are in
  // play.
  user_.zipCode[0] = '\0';
  SetField(user_.email, "ada@example.org");
  const std::vector<int> pages = {102, 101, 114, 125, 126, 127};
  for (size_t stop = 0; stop < pages.size(); ++stop) {
    // Cancel, closing the window and Escape must each end the sequence with kIdCancel on every
    // page.
    for (const UserAction& end : {Click(kIdCancel), Close(), Escape()}) {
      std::vector<PageStep> steps;
      for (size_t i = 0; i < stop; ++i) {
        // Page 101 needs the zip code typed into control 410 before its OK, which is why it takes
        // two steps.
        steps.push_back({pages[i], i == 1 ? Type(410, "62701") : Click(kIdOk), nullptr});
        if (i == 1) steps.push_back({pages[i], Click(kIdOk), nullptr});
      }
      steps.push_back({pages[stop], end, nullptr});
      Steps(steps);
      // The previous run typed the zip code into the record, so it is emptied again to bring page
      // 101 back.
      user_.zipCode[0] = '\0';
      EXPECT_EQ(Run(kNavigateNext), kIdCancel) << "page " << pages[stop];
    }
  }
}

TEST_F(FormSequenceTest, EntryCodesThatMoveNowhereShowNoPage) {
  // Cancel, error and an unknown code such as 7 come back unchanged, and no page is shown.
  for (int code : {kNavigateCancel, kNavigateError, 7}) {
    EXPECT_EQ(Run(code), code);
  }
  EXPECT_TRUE(script_.waitedOn.empty());
}

TEST_F(FormSequenceTest, APageThatCannotRunEndsTheSequenceWithError) {
  // A null user record, null answers or no template source each make the sequence return kIdError
  // without any window waiting.
  EXPECT_EQ(RunFormSequence(nullptr, kNavigateNext, &config_, nullptr, &answers_), kIdError);
  EXPECT_EQ(RunFormSequence(nullptr, kNavigateBack, &config_, &user_, nullptr), kIdError);
  SetDialogTemplateSource(nullptr);
  EXPECT_EQ(Run(kNavigateNext), kIdError);
  EXPECT_TRUE(script_.waitedOn.empty());
}

}  // namespace
