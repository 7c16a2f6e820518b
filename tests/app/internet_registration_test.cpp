// The real kerv32, run headless with a script, registering over HTTP with
// the real kerv-receiver on 127.0.0.1: what the maker stores, what the
// records say afterwards, and the ways out of a failed attempt.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/receiver_process.h"
#include "support/temp_dir.h"
#include "support/wizard_run.h"

namespace {

constexpr char kProduct[] = "LantGame/HarbGame/StarHarb";
constexpr char kClient[] = "Kerv Client Program Info";
constexpr char kProductInfo[] = "Product Info (Kerv)";

// From the welcome page through the forms (a stored address, so no short
// address page; no e-mail page) to the method page, choosing the Internet.
constexpr char kToTheInternet[] =
    "expect 128\nclick 446\n"
    "expect 102\ntype 403 Grace\ntype 405 Hopper\nclick 1\n"
    "expect 125\nclick 364\nclick 1\n"
    "expect 126\nclick 1\n"
    "expect 127\nclick 314\nclick 1\n"
    "expect 118\nclick 444\n";

class InternetRegistrationTest : public ::testing::Test {
 protected:
  // A wizard whose registrations go to `receiver`.
  std::unique_ptr<WizardProcess> Wizard(const ReceiverProcess& receiver) {
    auto wizard = std::make_unique<WizardProcess>(
        dir_, TestConfiguration("0") + "[Transmission]\r\nURL=" + receiver.url() + "\r\n");
    wizard->StoreCompleteAddress();
    return wizard;
  }

  void ExpectNoStampLeft(const WizardProcess& wizard) const {
    EXPECT_TRUE(std::filesystem::is_empty(wizard.TempDirectory())) << "a stamp was left behind";
  }

  TempDir dir_;
};

TEST_F(InternetRegistrationTest, ARegistrationReachesTheMakerAndIsRecorded) {
  ReceiverProcess receiver;
  ASSERT_TRUE(receiver.running());
  auto wizard = Wizard(receiver);
  ASSERT_EQ(wizard->Run(std::string(kToTheInternet) + "expect 107\nclick 1\n"), 0)
      << wizard->Transcript();
  const std::string file = wizard->DataFile(kProduct);
  EXPECT_EQ(ReadRecord(file, kProductInfo, "registered flag"), "1");
  EXPECT_EQ(ReadRecord(file, kClient, "register count"), "1");
  EXPECT_EQ(ReadRecord(file, kClient, "transmit type"), "IP");
  EXPECT_EQ(ReadRecord(file, kClient, "modem trans result"), "0 ;successful transmission");
  EXPECT_EQ(ReadRecord(file, kClient, "program exit code"), "IDOK ;successful registration");
  ExpectNoStampLeft(*wizard);
  // The maker holds one registration with what was typed and answered.
  const std::string csv = receiver.exportCsv();
  EXPECT_NE(csv.find("\n1,"), std::string::npos) << csv;
  EXPECT_EQ(csv.find("\n2,"), std::string::npos) << csv;
  for (const char* value : {"Grace", "Hopper", "1 Main St", "LFG-SH-0021", ",IP,", ",99,"}) {
    EXPECT_NE(csv.find(value), std::string::npos) << value << " in " << csv;
  }
}

TEST_F(InternetRegistrationTest, TheOutcomeIsSavedBeforeTheThankYouPageShows) {
  ReceiverProcess receiver;
  ASSERT_TRUE(receiver.running());
  auto wizard = Wizard(receiver);
  // The script ends while the thank-you page waits: the run stops there,
  // with no chance to save anything more.
  ASSERT_EQ(wizard->Run(std::string(kToTheInternet) + "expect 107\n"), 3) << wizard->Transcript();
  const std::string file = wizard->DataFile(kProduct);
  EXPECT_EQ(ReadRecord(file, kProductInfo, "registered flag"), "1");
  EXPECT_EQ(ReadRecord(file, kClient, "register count"), "1");
  EXPECT_EQ(ReadRecord(file, kClient, "modem trans result"), "0 ;successful transmission");
}

TEST_F(InternetRegistrationTest, ARefusalOffersRetryBackAndCancel) {
  ReceiverProcess receiver({"--reply", "450 ;unknown product"});
  ASSERT_TRUE(receiver.running());
  auto wizard = Wizard(receiver);
  // Retry sends again; Back leads to the method page; Cancel there ends the
  // registration with the later page.
  ASSERT_EQ(wizard->Run(std::string(kToTheInternet) + "expect 124\nclick 4\n"
                                                      "expect 124\nclick 412\n"
                                                      "expect 118\nclick 2\n"
                                                      "expect 120\nclick 1\n"),
            0)
      << wizard->Transcript();
  const std::string transcript = wizard->Transcript();
  EXPECT_NE(transcript.find("control 209 text \"An error occurred while attempting to register "
                            "your information.\""),
            std::string::npos);
  const std::string file = wizard->DataFile(kProduct);
  EXPECT_EQ(ReadRecord(file, kClient, "modem trans result"), "450 ;unknown product");
  EXPECT_EQ(ReadRecord(file, kProductInfo, "registered flag"), "0");
  EXPECT_EQ(ReadRecord(file, kClient, "program exit code"), "IDCANCEL ;unsuccessful registration");
  ExpectNoStampLeft(*wizard);
}

TEST_F(InternetRegistrationTest, CancelInTheProblemDialogAfterAServerError) {
  ReceiverProcess receiver({"--status", "500"});
  ASSERT_TRUE(receiver.running());
  auto wizard = Wizard(receiver);
  ASSERT_EQ(wizard->Run(std::string(kToTheInternet) + "expect 124\nclick 2\nexpect 120\nclick 1\n"),
            0)
      << wizard->Transcript();
  EXPECT_EQ(ReadRecord(wizard->DataFile(kProduct), kClient, "modem trans result"),
            "500 Internal Server Error; internet server error");
  ExpectNoStampLeft(*wizard);
}

TEST_F(InternetRegistrationTest, TheStatusWindowsCancelStopsASlowServer) {
  ReceiverProcess receiver({"--delay-ms", "20000"});
  ASSERT_TRUE(receiver.running());
  auto wizard = Wizard(receiver);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(wizard->Run(std::string(kToTheInternet) + "status click 2\n"
                                                      "expect 124\nclick 2\nexpect 120\nclick 1\n"),
            0)
      << wizard->Transcript();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  const std::string transcript = wizard->Transcript();
  EXPECT_NE(transcript.find("show modeless 123 \"Internet Transmission Status\""),
            std::string::npos)
      << transcript;
  EXPECT_NE(transcript.find("line 17 status click 2"), std::string::npos) << transcript;
  EXPECT_EQ(ReadRecord(wizard->DataFile(kProduct), kClient, "modem trans result"),
            "14 ;internet access error");
  ExpectNoStampLeft(*wizard);
  EXPECT_EQ(receiver.exportCsv().find("Grace"), std::string::npos);  // nothing stored
}

}  // namespace
