// The electronic registration in this process: the method page, and the
// way the forms, the method page and the transmission lead to each other
// (Retry, Back, Cancel), with a registration server that cannot be reached.
#include "app/electronic_registration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "forms/page_script.h"
#include "platform/navigation.h"
#include "support/temp_dir.h"
#include "transmit/internet_transmitter.h"

namespace {

constexpr int kMethodPage = 118;
constexpr int kProblemDialog = 124;
constexpr int kMessageBoxWindow = 0;

class ElectronicRegistrationTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    SetField(config_.productName, "Starfall Harbor");
    SetField(config_.insistOnEmail, "0");
    SetField(product_.sku, "LFG-SH-0021");
    // A complete address: no short address page.
    FillCompleteAddress(&user_);
    // Nothing listens on the discard port of 127.0.0.1: every attempt fails
    // at once.
    configPath_ = dir_.WriteFile("kerv32.ini",
                                 "[Transmission]\r\nURL=http://127.0.0.1:9/cgi-bin/ipreg.exe\r\n");
    const char* tmp = std::getenv("TMPDIR");
    savedTmp_ = tmp != nullptr ? tmp : "";
    stamps_ = dir_.File("stamps");
    std::filesystem::create_directory(stamps_);
    setenv("TMPDIR", stamps_.c_str(), 1);
  }
  void TearDown() override {
    PageTest::TearDown();
    setenv("TMPDIR", savedTmp_.c_str(), 1);
    if (savedTmp_.empty()) unsetenv("TMPDIR");
    EXPECT_TRUE(std::filesystem::is_empty(stamps_)) << "a stamp was left behind";
  }

  int Run(std::vector<PageStep> steps) {
    Steps(std::move(steps));
    return RunElectronicRegistration(nullptr, kNavigateNext, configPath_.c_str(), &config_, &user_,
                                     &client_, &product_, &answers_);
  }

  // The form pages passed with Next, up to the method page.
  static std::vector<PageStep> FormsForward() {
    return {{102, Click(kIdOk), nullptr},
            {125, Click(kIdOk), nullptr},
            {126, Click(kIdOk), nullptr},
            {127, Click(kIdOk), nullptr}};
  }

  TempDir dir_;
  std::string configPath_;
  std::string stamps_;
  std::string savedTmp_;
  ProductConfig config_ = {};
  UserInfo user_ = {};
  ClientProgramInfo client_ = {};
  ProductInfo product_ = {};
  SurveyAnswers answers_ = {};
};

TEST_F(ElectronicRegistrationTest, TheModemIsOfferedInTheUnitedStatesAndCanadaOnly) {
  const struct {
    const char* country;
    bool modem;
  } cases[] = {{"USA", true}, {"CAN", true}, {"DEU", false}, {"usa", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.country);
    SetField(user_.country, c.country);
    GetMethodChoiceContext()->user = &user_;
    GetMethodChoiceContext()->config = &config_;
    Steps({{kMethodPage, Click(kIdCancel), [&](DialogHandle page) {
              EXPECT_EQ(IsItemEnabled(page, kIdByModem), c.modem);
              EXPECT_TRUE(IsItemEnabled(page, kIdByInternet));
              char caption[64];
              GetDialogCaption(page, caption, sizeof caption);
              EXPECT_STREQ(caption, "Electronically Register Starfall Harbor");
            }}});
    EXPECT_EQ(DialogBoxParam(kMethodPage, nullptr, MethodChoiceProc, GetMethodChoiceContext()),
              kIdCancel);
  }
  // Without a product name the caption keeps its placeholder.
  SetField(config_.productName, "");
  Steps({{kMethodPage, Click(kIdBack), [](DialogHandle page) {
            char caption[64];
            GetDialogCaption(page, caption, sizeof caption);
            EXPECT_STREQ(caption, "Electronically Register %1");
          }}});
  EXPECT_EQ(DialogBoxParam(kMethodPage, nullptr, MethodChoiceProc, GetMethodChoiceContext()),
            kIdBack);
  // No context: the page cannot run.
  EXPECT_EQ(DialogBoxParam(kMethodPage, nullptr, MethodChoiceProc, nullptr), kIdError);
}

TEST_F(ElectronicRegistrationTest, RetryBackAndCancelLeadWhereThePersonExpects) {
  std::vector<PageStep> steps = FormsForward();
  const std::vector<PageStep> rest = {
      {kMethodPage, Click(kIdByInternet), nullptr},
      // Retry runs the transmission again without the method page.
      {kProblemDialog, Click(kIdRetry), nullptr},
      {kProblemDialog, Click(kIdBack), nullptr},
      // Back shows the method page with the focus on the method chosen.
      {kMethodPage, Click(kIdBack),
       [](DialogHandle page) { EXPECT_EQ(FocusedId(page), kIdByInternet); }},
      // Back there leads to the last survey page, Next from it to the
      // method page again.
      {127, Click(kIdOk), nullptr},
      {kMethodPage, Click(kIdCancel), nullptr},
  };
  steps.insert(steps.end(), rest.begin(), rest.end());
  EXPECT_EQ(Run(steps), kIdCancel);
  EXPECT_STREQ(client_.transmitType, "IP");
  EXPECT_STREQ(client_.modemTransResult, "6 ;internet access error");
}

TEST_F(ElectronicRegistrationTest, TheModemSaysItIsNotAvailableAndLeadsBack) {
  std::vector<PageStep> steps = FormsForward();
  const std::vector<PageStep> rest = {
      {kMethodPage, Click(kIdByModem), nullptr},
      {kMessageBoxWindow, Click(kIdOk), nullptr},
      {kMethodPage, Click(kIdCancel),
       [](DialogHandle page) { EXPECT_EQ(FocusedId(page), kIdByModem); }},
  };
  steps.insert(steps.end(), rest.begin(), rest.end());
  EXPECT_EQ(Run(steps), kIdCancel);
  ASSERT_EQ(script_.messages.size(), 1u);
  EXPECT_NE(script_.messages[0].find("not available"), std::string::npos);
  EXPECT_STREQ(client_.transmitType, "");  // nothing was sent
}

TEST_F(ElectronicRegistrationTest, BackFromTheFirstFormPageLeavesTheFlow) {
  EXPECT_EQ(Run({{102, Click(kIdBack), nullptr}}), kIdBack);
}

}  // namespace
