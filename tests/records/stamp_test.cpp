// The registration stamp: its exact bytes, the code tables, the answers
// outside their groups, and the file's life from creation to deletion.
#include "records/stamp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dialog_backend.h"
#include "platform/files.h"
#include "support/temp_dir.h"

namespace {

template <size_t N>
void Set(char (&field)[N], const char* text) {
  // Cuts silently to N-1 characters and always terminates, so a long value never fails the test.
  std::strncpy(field, text, N - 1);
  field[N - 1] = '\0';
}

// The value of `key` in the stamp text, taken after the first "=" of its
// line; "<absent>" when there is no such line.
std::string ValueOf(const std::string& stamp, const std::string& key) {
  // The leading CRLF anchors the key at a line start, so a key that ends with the same text is not
  // matched.
  const std::string start = "\r\n" + key + "=";
  const size_t at = stamp.find(start);
  if (at == std::string::npos) return "<absent>";
  const size_t from = at + start.size();
  // On a last line with no CRLF, find returns npos and substr takes the rest of the text.
  return stamp.substr(from, stamp.find("\r\n", from) - from);
}

class StampTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Set(user_.firstName, "Ada");
    Set(user_.lastName, "Lovelace");
    // The '=' and ';' in this value check that the stamp writes it verbatim.
    Set(user_.company, "Analytical = Engines; Ltd");
    Set(user_.country, "GBR");
    Set(user_.gender, "FEMALE");
    Set(client_.exeType, "WIN32");
    Set(client_.exeVersion, "1.0.0.1");
    Set(client_.transmitType, "IP");
    path_ = dir_.File("stamp.tmp");
  }

  std::string Write(const char* serial = "SKU-7") {
    // Writes the stamp to path_ and returns the bytes now in that file.
    WriteStamp(user_, serial, client_, answers_, path_.c_str());
    return TempDir::ReadFile(path_);
  }

  TempDir dir_;
  UserInfo user_ = {};
  ClientProgramInfo client_ = {};
  SurveyAnswers answers_ = {};
  std::string path_;
};

TEST_F(StampTest, ThirtySevenKeysInOrderWithCarriageReturnLineFeeds) {
  answers_.hardware[1] = answers_.hardware[3] = 1;
  answers_.addOns[0] = answers_.addOns[2] = 1;
  answers_.gamesOwned[8] = answers_.gamesOwned[12] = 1;
  answers_.shareInfo = 1;
  // Run Count is 1, empty user fields still appear with nothing after '=', and the survey keys
  // follow the client lines in fixed order, with several chosen answers listed as comma-separated
  // codes.
  EXPECT_EQ(Write(),
            "[STAMP]\r\n"
            "Run Count=1\r\nFirstName=Ada\r\nInitial=\r\nLastName=Lovelace\r\n"
            "Company=Analytical = Engines; Ltd\r\nAddress=\r\naddress2=\r\nCity=\r\n"
            "Country=GBR\r\nState=\r\nZip=\r\nPhone=\r\nPhone Extension=\r\nEmail=\r\n"
            "Email2=\r\nGender=FEMALE\r\nAddress Type=\r\nPhone Type=\r\nUse=\r\n"
            "Serial Number=SKU-7\r\nKerv EXE type=WIN32\r\nKerv EXE Version=1.0.0.1\r\n"
            "Kerv Source=IP\r\n"
            "q_350-857-421=1,3\r\nq_371-857-435=10\r\nq_371-857-438=6\r\n"
            "q_371-857-455=5,1\r\nq_371-857-519=0\r\nq_371-857-402=0\r\nq_371-857-457=0\r\n"
            "q_371-857-436=\r\nq_371-857-458=0\r\nq_371-857-456=\r\nq_371-857-437=\r\n"
            "q_371-857-440=30,30\r\nq_371-857-416=\r\nq_371-857-422=1\r\n");
}

TEST_F(StampTest, AnswersGoThroughTheirCodeTablesAndNeverBeyondThem) {
  struct Case {
    const char* name;
    void (*set)(SurveyAnswers*);
    const char* key;
    const char* value;
  };
  // Each case starts from zeroed answers and sets one. A negative index, or one past the last
  // entry of a code table, writes -1; the last valid index writes that table's last code, such as
  // place of purchase 14 giving 99 while 15 gives -1.
  const Case cases[] = {
      {"the last place of purchase", [](SurveyAnswers* a) { a->purchasePlace = 14; },
       "q_371-857-435", "99"},
      {"a place of purchase past the last", [](SurveyAnswers* a) { a->purchasePlace = 15; },
       "q_371-857-435", "-1"},
      {"no place of purchase", [](SurveyAnswers* a) { a->purchasePlace = -1; }, "q_371-857-435",
       "-1"},
      {"the slowest processor", [](SurveyAnswers* a) { a->cpuSpeed = 0; }, "q_371-857-438", "6"},
      {"an unknown speed", [](SurveyAnswers* a) { a->cpuSpeed = 7; }, "q_371-857-438", "7"},
      {"a speed past the last", [](SurveyAnswers* a) { a->cpuSpeed = 8; }, "q_371-857-438", "-1"},
      {"the game at position 25", [](SurveyAnswers* a) { a->gamesOwned[25] = 1; }, "q_371-857-440",
       "99"},
      {"every add-on", [](SurveyAnswers* a) { std::memset(a->addOns, 1, sizeof a->addOns); },
       "q_371-857-455", "5,0,1,4,2,7,3"},
      {"a connection past the last", [](SurveyAnswers* a) { a->connectionType = 6; },
       "q_371-857-519", "-1"},
      {"the most computer game hours", [](SurveyAnswers* a) { a->computerGameHours = 5; },
       "q_371-857-457", "5"},
      {"a sharing answer past No", [](SurveyAnswers* a) { a->shareInfo = 2; }, "q_371-857-422",
       "-1"},
      {"the last game service", [](SurveyAnswers* a) { a->gameServices[11] = 1; }, "q_371-857-437",
       "11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answers_ = {};
    c.set(&answers_);
    EXPECT_EQ(ValueOf(Write(), c.key), c.value);
  }
}

// Answers message boxes with OK and remembers their texts.
class MessageCatcher : public DialogBackend {
 public:
  std::vector<std::string> texts;
  bool WaitForAction(DialogHandle active, UserAction* action) override {
    // Keeps "caption|first control text" of each dialog and clicks OK so the caller can go on.
    texts.push_back(active->caption + "|" + active->controls[0].text);
    *action = UserAction{UserActionKind::kClick, nullptr, kIdOk, ""};
    return true;
  }
  void ActionRefused(const UserAction&, const char*) override {}
};

TEST_F(StampTest, VerifyingReadsTheSerialNumberBack) {
  MessageCatcher catcher;
  SetDialogBackend(&catcher);
  Write("");
  EXPECT_EQ(VerifyStamp(nullptr, path_.c_str(), ""), 1);  // an empty number is a number
  Write("SKU-7");
  EXPECT_EQ(VerifyStamp(nullptr, path_.c_str(), "SKU-7"), 1);
  EXPECT_TRUE(catcher.texts.empty());
  // The case differs, so the comparison is case-sensitive and fails.
  EXPECT_EQ(VerifyStamp(nullptr, path_.c_str(), "sku-7"), 0);
  // A stamp that could not be written at all reads as empty.
  EXPECT_EQ(VerifyStamp(nullptr, dir_.File("never-written.tmp").c_str(), "SKU-7"), 0);
  SetDialogBackend(nullptr);
  const std::string message =
      "Error|There was an error writing the registration file. Try again when more disk space "
      "is available.";
  // Only the two failed checks showed the error box: the mismatched case and the never-written
  // file.
  EXPECT_EQ(catcher.texts, (std::vector<std::string>{message, message}));
}

TEST_F(StampTest, AStampFileIsNewOwnerOnlyAndDeletedAfterwards) {
  const std::string temp = dir_.File("tmp");
  ASSERT_EQ(CreateOneDirectory(temp.c_str()), 0);
  const char* saved = std::getenv("TMPDIR");
  const std::string previous = saved != nullptr ? saved : "";
  // TMPDIR is pointed at the test's own directory so the stamp files are made there; its earlier
  // value is put back at the end.
  setenv("TMPDIR", temp.c_str(), 1);
  char first[kStampPathSize];
  char second[kStampPathSize];
  ASSERT_EQ(MakeStampFileName(first, sizeof first), 0);
  ASSERT_EQ(MakeStampFileName(second, sizeof second), 0);
  // Two calls give different names, each starting with REG in TMPDIR and already existing as an
  // empty file readable and writable only by its owner.
  EXPECT_STRNE(first, second);
  EXPECT_EQ(std::string(first).rfind(temp + "/REG", 0), 0u) << first;
  struct stat info {};
  ASSERT_EQ(stat(first, &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 0);

  EXPECT_EQ(DeleteStampFile(first), 0);
  EXPECT_FALSE(FileExists(first));
  EXPECT_EQ(DeleteStampFile(first), -1);  // already gone: nothing was deleted
  // An empty or null name counts as nothing to delete and returns 0.
  EXPECT_EQ(DeleteStampFile(""), 0);
  EXPECT_EQ(DeleteStampFile(nullptr), 0);
  EXPECT_EQ(DeleteStampFile(second), 0);

  // No temporary directory to write into: no stamp.
  setenv("TMPDIR", dir_.File("missing").c_str(), 1);
  // With TMPDIR naming a missing directory no name can be made, and -1 comes back.
  EXPECT_EQ(MakeStampFileName(first, sizeof first), -1);
  // Restores TMPDIR exactly as found, unsetting it if it was unset.
  if (saved != nullptr) {
    setenv("TMPDIR", previous.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

}  // namespace
