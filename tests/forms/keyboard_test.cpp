// The keyboard on the real pages: Tab and Shift+Tab walks, every mnemonic,
// the drop-down list's keys, and where the focus lands when a page opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/form_pages.h"
#include "forms/form_sequence.h"
#include "page_script.h"
#include "platform/navigation.h"

namespace {

constexpr int kShortAddressPage = 101;
constexpr int kUserInfoPage = 102;

UserAction Tab() {
  return Press(DialogKey::kTab);
}
UserAction ShiftTab() {
  return Press(DialogKey::kShiftTab);
}
UserAction Alt(char letter) {
  return Press(DialogKey::kMnemonic, std::string(1, letter));
}
UserAction TypeAhead(int id, std::string text) {
  return UserAction{UserActionKind::kTypeAhead, nullptr, id, std::move(text)};
}

class KeyboardTest : public PageTest {
 protected:
  // Opens `page` with its own procedure, plays `actions` and then Escape,
  // and returns the focused control seen before each action and before
  // that Escape.
  std::vector<int> FocusWalk(int page, const std::vector<UserAction>& actions) {
    std::vector<int> seen;
    std::vector<PageStep> steps;
    for (const UserAction& action : actions) {
      steps.push_back({page, action, [&seen](DialogHandle d) { seen.push_back(FocusedId(d)); }});
    }
    steps.push_back({page, Escape(), [&seen](DialogHandle d) { seen.push_back(FocusedId(d)); }});
    Steps(std::move(steps));
    EXPECT_EQ(Open(page), kIdCancel);
    return seen;
  }

  int Open(int page) {
    switch (page) {
      case kShortAddressPage:
        return DialogBoxParam(page, nullptr, ShortAddressPageProc, &form_);
      case kUserInfoPage:
        return DialogBoxParam(page, nullptr, UserInfoPageProc, &form_);
      case 125:
        return DialogBoxParam(page, nullptr, SurveyPage1Proc, &survey_);
      case 126:
        return DialogBoxParam(page, nullptr, SurveyPage2Proc, &survey_);
      case 127:
        return DialogBoxParam(page, nullptr, SurveyPage3Proc, &survey_);
      default:
        ADD_FAILURE() << "no page " << page;
        return -1;
    }
  }

  ProductConfig config_ = {};
  UserInfo user_ = {};
  SurveyAnswers answers_ = {};
  FormPageContext form_ = {&config_, &user_};
  SurveyPageContext survey_ = {&answers_, &config_};
};

TEST_F(KeyboardTest, TabAndShiftTabWalkTheUserInformationPageThroughChosenButtons) {
  // Every group holds a choice other than its first button.
  SetField(user_.gender, "FEMALE");
  SetField(user_.addressType, "WORK");
  SetField(user_.phoneType, "WORK");
  SetField(user_.productUse, "BUSINESS");
  const std::vector<int> order = {403, 404, 405, 406, 407, 409, 408, 349, 410, 337, 411,
                                  423, 429, 430, 211, 222, 220, 217, 2,   412, 1,   403};
  std::vector<UserAction> keys(order.size() - 1, Tab());
  keys.insert(keys.end(), order.size() - 1, ShiftTab());
  std::vector<int> expected = order;
  expected.insert(expected.end(), order.rbegin() + 1, order.rend());
  EXPECT_EQ(FocusWalk(kUserInfoPage, keys), expected);
}

TEST_F(KeyboardTest, ShiftTabLeavesARadioGroupFromAnyOfItsButtons) {
  SetField(user_.productUse, "TEACHING");
  // Back into the use group at its chosen button, out of it backwards, in
  // again, and out again after the arrows chose another button.
  EXPECT_EQ(FocusWalk(kUserInfoPage, {ShiftTab(), ShiftTab(), ShiftTab(), ShiftTab(), ShiftTab(),
                                      Tab(), Press(DialogKey::kUp), ShiftTab()}),
            (std::vector<int>{403, 1, 412, 2, 218, 219, 218, 217, 219}));
}

TEST_F(KeyboardTest, EveryPageWalksRoundAndBackTheSameWay) {
  answers_.purchasePlace = 3;
  answers_.cpuSpeed = 5;
  answers_.computerGameHours = 2;
  answers_.shareInfo = 1;
  for (int page : {kShortAddressPage, kUserInfoPage, 125, 126, 127}) {
    SCOPED_TRACE(page);
    // Round once forwards: the walk comes back to where it started.
    std::vector<int> forward = FocusWalk(page, std::vector<UserAction>(80, Tab()));
    const int start = forward.front();
    size_t length = 1;
    while (length < forward.size() && forward[length] != start) ++length;
    ASSERT_LT(length, forward.size()) << "Tab never came back";
    forward.resize(length + 1);
    std::vector<int> backward = FocusWalk(page, std::vector<UserAction>(length, ShiftTab()));
    EXPECT_EQ(std::vector<int>(backward.rbegin(), backward.rend()), forward);
    // A radio group is one stop, at its chosen button.
    for (int id : forward) {
      if (id >= 313 && id <= 314) {
        EXPECT_EQ(id, 314);
      }
      if (page == 125 && id >= 350 && id <= 364) {
        EXPECT_EQ(id, 353);
      }
      if (page == 125 && id >= 368 && id <= 375) {
        EXPECT_EQ(id, 373);
      }
      if (page == 126 && id >= 347 && id <= 352) {
        EXPECT_EQ(id, 349);
      }
    }
  }
}

TEST_F(KeyboardTest, EveryMnemonicReachesItsControl) {
  struct Case {
    int page;
    const char* country;  // of the record; "" for the survey pages
    std::vector<UserAction> keys;
    int focus;
  };
  const Case cases[] = {
      {kUserInfoPage, "USA", {Alt('f')}, 403},
      {kUserInfoPage, "USA", {Alt('i')}, 404},
      {kUserInfoPage, "USA", {Alt('l')}, 405},
      {kUserInfoPage, "USA", {Alt('o')}, 406},
      {kUserInfoPage, "USA", {Alt('a')}, 407},
      {kUserInfoPage, "USA", {Alt('d')}, 409},
      {kUserInfoPage, "USA", {Alt('t')}, 408},
      {kUserInfoPage, "USA", {Alt('y')}, 349},
      {kUserInfoPage, "USA", {Alt('z')}, 410},
      {kUserInfoPage, "USA", {Alt('s')}, 337},
      {kUserInfoPage, "DEU", {Alt('r')}, 378},
      {kUserInfoPage, "USA", {Alt('p')}, 411},
      {kUserInfoPage, "USA", {Alt('e')}, 423},
      {kUserInfoPage, "USA", {Alt('1')}, 429},
      {kUserInfoPage, "USA", {Alt('2')}, 430},
      {kUserInfoPage, "USA", {Alt('m')}, 212},
      // "&Region:" is hidden at home: "Add&ress is :" has the letter then.
      {kUserInfoPage, "USA", {Alt('r')}, 222},
      // Abroad the letter reaches the Region box first, then the group.
      {kUserInfoPage, "DEU", {Alt('r'), Alt('r')}, 222},
      {kUserInfoPage, "USA", {Alt('h')}, 219},
      {kUserInfoPage, "USA", {Alt('u')}, 216},
      {kShortAddressPage, "USA", {Alt('f')}, 403},
      {kShortAddressPage, "USA", {Alt('l')}, 405},
      {kShortAddressPage, "USA", {Alt('a')}, 407},
      {kShortAddressPage, "USA", {Alt('i')}, 408},
      {kShortAddressPage, "USA", {Alt('s')}, 337},
      {kShortAddressPage, "USA", {Alt('z')}, 410},
      {125, "", {Alt('w')}, 350},
      {125, "", {Alt('t')}, 368},
      {125, "", {Alt('t'), Alt('t')}, 331},
      {125, "", {Alt('h')}, 386},
      {125, "", {Alt('l')}, 237},
      {126, "", {Alt('o')}, 347},
      {126, "", {Alt('a')}, 341},
      {126, "", {Alt('w')}, 334},
      {126, "", {Alt('d')}, 266},
      {126, "", {Alt('h')}, 252},
      {127, "", {Alt('w')}, 283},
      {127, "", {Alt('o')}, 308},
      {127, "", {Alt('f')}, 313},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + " " + c.country + " alt+" + c.keys.back().text);
    user_ = {};
    SetField(user_.country, c.country);
    SetField(user_.gender, "NONE");
    SetField(user_.addressType, "WORK");
    const std::vector<int> seen = FocusWalk(c.page, c.keys);
    EXPECT_EQ(seen.back(), c.focus);
  }
}

TEST_F(KeyboardTest, ButtonMnemonicsPressTheirButtons) {
  // "&Back" on the survey page leaves it with Back; a plain letter where
  // the focus takes no text does the same.
  Steps({{125, Alt('b'), nullptr}});
  EXPECT_EQ(Open(125), kIdBack);
  Steps({{126, Press(DialogKey::kCharacter, "n"), nullptr}});
  EXPECT_EQ(Open(126), kIdOk);
}

TEST_F(KeyboardTest, ClosedCountryListStepsAndTypesAhead) {
  // UNITED STATES is item 222; the list shows six rows at a time.
  struct Case {
    std::vector<UserAction> keys;
    const char* shown;
  };
  const Case cases[] = {
      {{Press(DialogKey::kDown)}, "URUGUAY"},
      {{Press(DialogKey::kUp)}, "UNITED KINGDOM"},
      {{Press(DialogKey::kUp), Press(DialogKey::kLeft)}, "UNITED ARAB EMIRATES"},
      {{Press(DialogKey::kHome)}, "AFGHANISTAN"},
      {{Press(DialogKey::kHome), Press(DialogKey::kUp)}, "AFGHANISTAN"},
      {{Press(DialogKey::kEnd)}, "ZIMBABWE"},
      {{Press(DialogKey::kHome), Press(DialogKey::kPageDown)}, "ANGOLA"},
      {{Press(DialogKey::kPageUp)}, "TUVALU"},
      {{TypeAhead(349, "can")}, "CANADA"},
      {{TypeAhead(349, "united ")}, "UNITED ARAB EMIRATES"},
      {{TypeAhead(349, "united s")}, "UNITED STATES"},
      // One letter again and again steps through the items it begins.
      {{TypeAhead(349, "zz")}, "ZAMBIA"},
      {{TypeAhead(349, "zzz")}, "ZIMBABWE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    user_ = {};
    std::vector<UserAction> keys = {Alt('y')};
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    std::string shown;
    std::vector<PageStep> steps;
    for (const UserAction& key : keys) steps.push_back({kUserInfoPage, key, nullptr});
    steps.push_back({kUserInfoPage, Escape(), [&](DialogHandle page) {
                       shown = SelectedItem(page, 349);
                       // The page heard of the change: the state list goes
                       // with the country.
                       EXPECT_EQ(IsItemVisible(page, 337),
                                 shown == "UNITED STATES" || shown == "CANADA");
                     }});
    Steps(std::move(steps));
    EXPECT_EQ(Open(kUserInfoPage), kIdCancel);
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(KeyboardTest, AnOpenListKeepsEveryKeyFromThePage) {
  // Opened with F4: Down only moves the highlight; Escape closes the list
  // and leaves the page open with the country unchanged; Alt+Down opens it
  // again, typing moves the highlight, Enter takes it and does not press
  // Next; Tab and mnemonics pressed meanwhile do nothing.
  Steps({
      {kUserInfoPage, Alt('y'), nullptr},
      {kUserInfoPage, Press(DialogKey::kF4), nullptr},
      {kUserInfoPage, Press(DialogKey::kDown),
       [](DialogHandle page) {
         EXPECT_TRUE(ControlOf(page, 349).dropped);
         EXPECT_EQ(ControlOf(page, 349).highlight, 222);
       }},
      {kUserInfoPage, Press(DialogKey::kEscape),
       [](DialogHandle page) {
         EXPECT_EQ(ControlOf(page, 349).highlight, 223);
         EXPECT_EQ(SelectedItem(page, 349), "UNITED STATES");
       }},
      {kUserInfoPage, Press(DialogKey::kAltDown),
       [](DialogHandle page) {
         EXPECT_FALSE(ControlOf(page, 349).dropped);
         EXPECT_EQ(SelectedItem(page, 349), "UNITED STATES");
       }},
      {kUserInfoPage, TypeAhead(349, "can"), nullptr},
      {kUserInfoPage, Tab(), nullptr},
      {kUserInfoPage, Alt('n'), nullptr},
      {kUserInfoPage, Press(DialogKey::kEnter),
       [](DialogHandle page) {
         EXPECT_EQ(FocusedId(page), 349);
         EXPECT_TRUE(ControlOf(page, 349).dropped);
         EXPECT_EQ(SelectedItem(page, 349), "UNITED STATES");
       }},
      {kUserInfoPage, Escape(),
       [](DialogHandle page) {
         EXPECT_FALSE(ControlOf(page, 349).dropped);
         EXPECT_EQ(SelectedItem(page, 349), "CANADA");
         EXPECT_TRUE(IsItemVisible(page, 337));  // the provinces
       }},
  });
  EXPECT_EQ(Open(kUserInfoPage), kIdCancel);
}

TEST_F(KeyboardTest, ASurveyPageEnteredAgainFocusesTheChosenButton) {
  Steps({
      {127, Click(kIdBack), nullptr},
      {126, Click(kIdBack), nullptr},
      {125, Click(356), nullptr},
      {125, Press(DialogKey::kDown), nullptr},  // moves to and chooses 357
      {125, Click(kIdOk), nullptr},
      {126, Click(kIdBack), nullptr},
      {125, Click(kIdCancel), [](DialogHandle page) { EXPECT_EQ(FocusedId(page), 357); }},
  });
  EXPECT_EQ(RunFormSequence(nullptr, kNavigateBack, &config_, &user_, &answers_), kIdCancel);
  EXPECT_EQ(answers_.purchasePlace, 7);
}

}  // namespace
