/*
 * Runs the three survey pages through RunFormSequence entered with kNavigateBack, which opens on
 * page 127. Back then walks to 126, 125 and on to the short address page (101), and Next walks
 * forward again. The tests check the defaults shown on a first opening, that choices survive Back
 * and Next, that each choice lands in exactly one field of SurveyAnswers, and that stored answers
 * preset the controls.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "forms/form_pages.h"
#include "forms/form_sequence.h"
#include "page_script.h"
#include "platform/navigation.h"

namespace {

class SurveyPagesTest : public PageTest {
 protected:
  int Run(int entryCode, std::vector<PageStep> steps) {
    Steps(std::move(steps));
    // Queues the steps and runs the whole sequence on the fixture's config, user record and
    // answers; entryCode picks where it starts.
    return RunFormSequence(nullptr, entryCode, &config_, &user_, &answers_);
  }

  ProductConfig config_ = {};
  UserInfo user_ = {};
  SurveyAnswers answers_ = {};
};

TEST_F(SurveyPagesTest, FirstOpeningShowsTheFirstChoices) {
  // Every check box starts clear; only the radio groups show a default choice.
  auto noBoxChecked = [](DialogHandle page) {
    for (const ControlState& control : page->controls) {
      if (control.kind == ControlKind::kCheckBox) {
        EXPECT_FALSE(control.checked) << control.id;
      }
    }
  };
  Run(kNavigateBack, {
                         {127, Click(kIdBack),
                          [&](DialogHandle page) {
                            noBoxChecked(page);
                            EXPECT_TRUE(IsItemChecked(page, 313));
                            EXPECT_FALSE(IsItemChecked(page, 314));
                          }},
                         {126, Click(kIdBack),
                          [&](DialogHandle page) {
                            noBoxChecked(page);
                            // The default choice of each radio group on this page is checked.
                            for (int id : {347, 341, 392}) EXPECT_TRUE(IsItemChecked(page, id));
                          }},
                         {125, Click(kIdCancel),
                          [&](DialogHandle page) {
                            noBoxChecked(page);
                            for (int id : {350, 368, 386}) EXPECT_TRUE(IsItemChecked(page, id));
                          }},
                     });
  const SurveyAnswers zero = {};
  // Showing the defaults and cancelling left every byte of the answers as zero-initialised.
  EXPECT_EQ(std::memcmp(&answers_, &zero, sizeof zero), 0);
}

TEST_F(SurveyPagesTest, AnswersSurviveBackAndNextAndLandInTheirBytes) {
  const int result =
      Run(kNavigateBack,
          {
              {127, Click(314), nullptr},  // share: No
              {127, Click(347), nullptr},  // interest "Cooking", not the hours radio of page 2
              {127, Click(286), nullptr},  // the last owned game, bound after the list grew
              {127, Click(kIdBack), nullptr},
              {126, Click(350), nullptr},  // computer hours: 3-5
              {126, Click(261), nullptr},  // the last game service
              {126, Click(kIdBack), nullptr},
              {125, Click(364), nullptr},  // bought: Other
              {125, Click(339), nullptr},  // the last add-on
              {125, Click(kIdOk), nullptr},
              {126, Click(kIdOk),
               [](DialogHandle page) {
                 EXPECT_TRUE(IsItemChecked(page, 350));
                 EXPECT_TRUE(IsItemChecked(page, 261));
                 // Page 126 reopens with its own choices. Its 347 is a different control from page
                 // 127's interest box of the same id, and stays unchecked.
                 EXPECT_FALSE(IsItemChecked(page, 347));
               }},
              {127, Click(kIdCancel),
               [](DialogHandle page) {
                 EXPECT_TRUE(IsItemChecked(page, 314));
                 EXPECT_TRUE(IsItemChecked(page, 347));
                 EXPECT_TRUE(IsItemChecked(page, 286));
               }},
          });
  EXPECT_EQ(result, kIdCancel);
  // A radio group stores a number (shareInfo 1 for No, 3 for the 3-5 hours choice, 14 for Other),
  // and a check box sets its own byte in an array to 1.
  EXPECT_EQ(answers_.shareInfo, 1);
  EXPECT_EQ(answers_.infoInterests[4], 1);
  EXPECT_EQ(answers_.gamesOwned[33], 1);
  EXPECT_EQ(answers_.computerGameHours, 3);
  EXPECT_EQ(answers_.gameServices[11], 1);
  EXPECT_EQ(answers_.purchasePlace, 14);
  EXPECT_EQ(answers_.addOns[6], 1);
  // Nothing else moved.
  int set = 0;
  // Counts nonzero bytes over the whole struct; the seven expected are exactly the fields asserted
  // above, so no choice wrote anywhere else.
  for (size_t i = 0; i < sizeof answers_; ++i) set += reinterpret_cast<int8_t*>(&answers_)[i] != 0;
  EXPECT_EQ(set, 7);
}

TEST_F(SurveyPagesTest, StoredAnswersSetTheControls) {
  answers_.cpuSpeed = 7;
  answers_.connectionType = 5;
  answers_.hardware[0] = 1;  // 236 "486 or lower"
  // shareInfo 0 is also the value a zero-initialised record holds.
  answers_.shareInfo = 0;
  EXPECT_EQ(Run(kNavigateBack, {{127, Click(kIdBack), nullptr},
                                {126, Click(kIdBack), nullptr},
                                {125, Click(kIdBack),
                                 [](DialogHandle page) {
                                   EXPECT_TRUE(IsItemChecked(page, 375));
                                   EXPECT_TRUE(IsItemChecked(page, 391));
                                   EXPECT_TRUE(IsItemChecked(page, 236));
                                   EXPECT_FALSE(IsItemChecked(page, 237));
                                 }},
                                {101, Click(kIdCancel), nullptr}}),  // the address is missing
            kIdCancel);
  // The preset answers are still in place after the pages were shown and left by Back.
  EXPECT_EQ(answers_.cpuSpeed, 7);
  EXPECT_EQ(answers_.connectionType, 5);
  EXPECT_EQ(answers_.hardware[0], 1);
}

}  // namespace
