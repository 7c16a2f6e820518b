// The session driver run in this process with the script backend, so that
// the electronic registration can be played by a stand-in: the paths that
// end in a registration, a cancel or a failed page, and what is saved.
#include "app/session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "resources/version.h"
#include "scripted_ui.h"
#include "support/temp_dir.h"
#include "support/wizard_run.h"

namespace {

// What the stand-in for the electronic registration returns, and the user
// detail it "types" before returning.
int flowResult = 0;
// Counts calls to FakeElectronicRegistration and is reset in SetUp. flowResult is not reset, so
// each test that reaches the flow sets it first.
int flowRuns = 0;
// Checks what the session passes in: entry code 1, the configured product name and a zero
// shareInfo. It then writes "Ada" into firstName and returns flowResult. Finding "Ada" in the
// saved files is how the tests show that details typed inside the flow are saved whatever the flow
// returns.
int FakeElectronicRegistration(DialogHandle, int entryCode, const char*,
                               const ProductConfig* config, UserInfo* userInfo, ClientProgramInfo*,
                               ProductInfo*, SurveyAnswers* answers) {
  // Counted before the checks, so a failed EXPECT still leaves the call recorded.
  ++flowRuns;
  EXPECT_EQ(entryCode, 1);
  EXPECT_STREQ(config->productName, "Starfall Harbor");
  EXPECT_EQ(answers->shareInfo, 0);
  std::snprintf(userInfo->firstName, sizeof userInfo->firstName, "Ada");
  return flowResult;
}

// Each test gets a fresh directory holding the configuration, with the fake flow installed;
// records are read back from beneath that directory.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.UseAsWindowsDirectory();
    // WriteFile's returned string is kept so its c_str() stays valid for every
    // RunRegistrationSession call in the test.
    config_ = dir_.WriteFile("kerv32.ini", TestConfiguration());
    SetElectronicRegistrationFlow(FakeElectronicRegistration);
    flowRuns = 0;
  }
  // Clears the hook so that later tests in the same process never call this fake.
  void TearDown() override { SetElectronicRegistrationFlow(nullptr); }

  // Builds the records path, for example kProduct gives
  // .../SOFTWARE/LantGame/HarbGame/StarHarb/KERV.INI and an empty levels gives
  // .../SOFTWARE/KERV.INI. A missing key reads back as "<absent>".
  std::string Read(std::string_view levels, const char* section, const char* key) {
    std::string path = dir_.path() + "/QXSTORE/SCOPEUSR/SOFTWARE/";
    if (!levels.empty()) path += std::string(levels) + "/";
    path += "KERV.INI";
    return ReadRecord(path, section, key);
  }

  TempDir dir_;
  std::string config_;
};

// Three record levels: kVersion adds one level below kProduct, and "LantGame" is the top one.
constexpr char kProduct[] = "LantGame/HarbGame/StarHarb";
constexpr char kVersion[] = "LantGame/HarbGame/StarHarb/2.1";
constexpr char kClient[] = "Kerv Client Program Info";
constexpr char kProductInfo[] = "Product Info (Kerv)";

// A flow result of 1 leads to page 107 rather than 120, and the flag, count and details are
// written at all three levels.
TEST_F(SessionTest, SuccessfulRegistrationThanksAndCounts) {
  flowResult = 1;
  ScriptedUi ui("expect 128\nclick 446\nexpect 107\nclick 1\n");
  EXPECT_EQ(RunRegistrationSession(nullptr, config_.c_str()), 2);
  EXPECT_EQ(flowRuns, 1);
  std::string transcript = ui.Transcript();
  EXPECT_NE(
      transcript.find("  control 413 text \"Your copy of Starfall Harbor is now registered!\""),
      std::string::npos)
      << transcript;
  EXPECT_EQ(transcript.find("dialog 120"), std::string::npos);
  for (const char* levels : {kVersion, kProduct, "LantGame"}) {
    EXPECT_EQ(Read(levels, kProductInfo, "registered flag"), "1") << levels;
    EXPECT_EQ(Read(levels, kClient, "register count"), "1") << levels;
    EXPECT_EQ(Read(levels, kClient, "program exit code"), "IDOK ;successful registration");
    EXPECT_EQ(Read(levels, "Basic User Info (Kerv)", "firstname"), "Ada") << levels;
  }
}

// Each ScriptedUi lives for one iteration, so its backend is removed before the next session.
// Counts accumulate in the same files: register and launch count both reach 2.
TEST_F(SessionTest, SecondRegistrationOfARegisteredProductCountsTwo) {
  flowResult = 1;
  for (int run = 0; run < 2; ++run) {
    ScriptedUi ui("expect 128\nclick 446\nexpect 107\nclick 1\n");
    EXPECT_EQ(RunRegistrationSession(nullptr, config_.c_str()), 2);
  }
  EXPECT_EQ(Read(kProduct, kClient, "register count"), "2");
  EXPECT_EQ(Read(kProduct, kClient, "launch count"), "2");
  EXPECT_EQ(Read(kProduct, kProductInfo, "registered flag"), "1");
}

// A flow result of 2 shows page 120 and leaves the flag and register count at 0.
TEST_F(SessionTest, CancelInsideTheElectronicFlowShowsTheLaterPage) {
  flowResult = 2;
  ScriptedUi ui("expect 128\nclick 446\nexpect 120\nclick 1\n");
  EXPECT_EQ(RunRegistrationSession(nullptr, config_.c_str()), 2);
  EXPECT_EQ(Read(kProduct, kProductInfo, "registered flag"), "0");
  EXPECT_EQ(Read(kProduct, kClient, "register count"), "0");
  EXPECT_EQ(Read(kProduct, kClient, "program exit code"), "IDCANCEL ;unsuccessful registration");
  // The details typed before the cancel are kept.
  EXPECT_EQ(Read(kVersion, "Basic User Info (Kerv)", "firstname"), "Ada");
}

// A flow result of 412 returns to page 128, where 427 chooses mail. flowRuns shows the flow ran
// only once.
TEST_F(SessionTest, BackFromTheElectronicFlowThenMailKeepsTheDetails) {
  flowResult = 412;
  ScriptedUi ui("expect 128\nclick 446\nexpect 128\nclick 427\nexpect 113\nclick 1\n");
  EXPECT_EQ(RunRegistrationSession(nullptr, config_.c_str()), 2);
  EXPECT_EQ(flowRuns, 1);
  EXPECT_EQ(Read(kVersion, "Basic User Info (Kerv)", "firstname"), "Ada");
  EXPECT_EQ(Read(kProduct, kProductInfo, "registered flag"), "0");
  EXPECT_EQ(Read(kProduct, kClient, "program exit code"), "IDC_BYMAIL ;mail registration selected");
}

// A flow result of -1 ends the session at once with -1, so the script needs no later page. Only
// the user details reach disk.
TEST_F(SessionTest, FailedElectronicFlowEndsTheRunWithoutSavingTheCounters) {
  flowResult = -1;
  ScriptedUi ui("expect 128\nclick 446\n");
  EXPECT_EQ(RunRegistrationSession(nullptr, config_.c_str()), -1);
  EXPECT_EQ(Read(kVersion, "Basic User Info (Kerv)", "firstname"), "Ada");
  EXPECT_EQ(Read(kProduct, kClient, "launch count"), "<absent>");
  EXPECT_EQ(Read(kProduct, kProductInfo, "SKU"), "<absent>");
}

// No ScriptedUi is installed, so page 128 cannot be shown. The flow never runs and no records
// directory is made.
TEST_F(SessionTest, WelcomePageThatCannotBeShownSavesNothing) {
  SetDialogBackend(nullptr);
  EXPECT_EQ(RunRegistrationSession(nullptr, config_.c_str()), -1);
  EXPECT_EQ(flowRuns, 0);
  EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/QXSTORE"));
  EXPECT_EQ(Read(kProduct, kClient, "launch count"), "<absent>");
}

// Names appear only for the five listed values. Any other value, 412 included, is printed as a
// number followed by " ;unknown exit code".
TEST(ExitCodeTextTest, KnownAndUnknownValues) {
  struct Case {
    int value;
    const char* text;
  };
  const Case cases[] = {
      {433, "IDC_BYWEB ;web site registration selected"},
      {434, "IDC_BYMODEM ;modem registration selected"},
      {427, "IDC_BYMAIL ;mail registration selected"},
      {1, "IDOK ;successful registration"},
      {2, "IDCANCEL ;unsuccessful registration"},
      {0, "0 ;unknown exit code"},
      {-1, "-1 ;unknown exit code"},
      {412, "412 ;unknown exit code"},
  };
  for (const Case& c : cases) {
    char text[64] = {};
    ExitCodeText(c.value, text, sizeof text);
    EXPECT_STREQ(text, c.text);
  }
  // With 8 bytes, "IDCANCEL ;..." is cut to 7 characters plus the terminator.
  char small[8];
  ExitCodeText(2, small, sizeof small);
  EXPECT_STREQ(small, "IDCANCE");
}

TEST(ProgramVersionTest, FourNumbersOfTheBuild) {
  char version[32] = {};
  GetProgramVersion(version, sizeof version);
  std::string expected;
  for (int part : kProductVersionParts) {
    expected += (expected.empty() ? "" : ".") + std::to_string(part);
  }
  EXPECT_EQ(version, expected);
}

}  // namespace
