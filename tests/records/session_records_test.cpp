/*
 * Tests for the session records (user details, client program info and product info), which are
 * saved to and loaded from the data files of the kDataLocations entries under a temporary Windows
 * directory. The tests treat entry 0 as the version's file and entries 1 and 2 as files shared at
 * product and company level. A load searches the entries in order and takes the first file whose
 * section holds data. The user record is written to all three entries, while the other two records
 * reach entry 0 only once its directory exists. Further tests cover cutting of long and damaged
 * values, a save blocked by a lock, and the counter and flag helpers.
 */
#include "records/session_records.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dialog_backend.h"
#include "platform/files.h"
#include "records/data_location.h"
#include "records_fixture.h"
#include "support/temp_dir.h"

namespace {

// Fails the test before copying if text and its terminator would not fit the array; ASSERT returns
// from this void helper, leaving the field unchanged.
template <size_t N>
void Set(char (&field)[N], const char* text) {
  ASSERT_LT(std::strlen(text), N);
  std::strcpy(field, text);
}

// Every field is filled so a round trip can be compared byte for byte. email2 is empty to show an
// empty value is written as "email2=" with nothing after it.
UserInfo SampleUser() {
  UserInfo user{};
  Set(user.firstName, "Ann");
  Set(user.middleInitial, "B");
  Set(user.lastName, "Carter");
  Set(user.company, "Acme Maps");
  Set(user.address, "1 Main St");
  Set(user.address2, "Suite 2");
  Set(user.city, "Springfield");
  Set(user.state, "IL");
  Set(user.zipCode, "62701");
  Set(user.phone, "(217) 555-0100");
  Set(user.phoneExtension, "12");
  Set(user.dialoutPrefix, "9");
  Set(user.useDialoutPrefix, "1");
  Set(user.email, "ann@example.com");
  Set(user.country, "USA");
  Set(user.email2, "");
  Set(user.gender, "FEMALE");
  Set(user.addressType, "HOME");
  Set(user.phoneType, "WORK");
  Set(user.productUse, "PERSONAL");
  return user;
}

// The exact bytes SaveUserInfo writes for SampleUser, with CRLF line ends and a fixed key order in
// which Country comes right after city.
constexpr const char* kSampleUserSection =
    "[Basic User Info (Kerv)]\r\nfirstname=Ann\r\nmiddle initial=B\r\nlastname=Carter\r\n"
    "company=Acme Maps\r\naddress=1 Main St\r\naddress2=Suite 2\r\ncity=Springfield\r\n"
    "Country=USA\r\nstate=IL\r\nzip code=62701\r\nphone=(217) 555-0100\r\n"
    "phone extension=12\r\ndialout prefix=9\r\nuse dialout prefix=1\r\n"
    "email=ann@example.com\r\nemail2=\r\nGender=FEMALE\r\nAddress Type=HOME\r\n"
    "Phone Type=WORK\r\nUse=PERSONAL\r\n";

class SessionRecordsTest : public testing::Test {
 protected:
  // Points the Windows directory at the temporary one, so every data location resolves inside it
  // and each test starts with no files.
  void SetUp() override { windir_.UseAsWindowsDirectory(); }

  // Writes `text` as the file of location `entry`, creating its directory.
  void Plant(size_t entry, const ProductIdentification& id, const std::string& text) const {
    std::string path = DataPathOf(entry, id);
    ASSERT_EQ(EnsureFileDirectory(path.c_str()), 0);
    // Drops the windir_ prefix and its separator to get the name relative to the temporary
    // directory; the resolved path must lie under windir_.
    std::string name = path.substr(windir_.path().size() + 1);
    windir_.WriteFile(name, text);
  }

  TempDir windir_;
  // The identity from which all three data paths are resolved; other tests change its company or
  // product to see which files are shared.
  ProductIdentification id_ = MakeIdentity("My Company Name", "Adventure Games", "Strategy", "1.0");
};

TEST_F(SessionRecordsTest, UserInfoRoundTripsThroughAllThreeLocations) {
  UserInfo user = SampleUser();
  SaveUserInfo(user, id_);
  for (size_t entry = 0; entry < kDataLocationCount; ++entry) {
    EXPECT_EQ(TempDir::ReadFile(DataPathOf(entry, id_)), kSampleUserSection) << entry;
  }
  UserInfo loaded;
  // The 'x' fill and the whole-struct memcmp show the load writes every byte of every field: the
  // zero bytes after each value's terminator must match the zero-initialised original.
  std::memset(&loaded, 'x', sizeof loaded);
  EXPECT_GT(LoadUserInfo(&loaded, id_), 0);
  EXPECT_EQ(std::memcmp(&loaded, &user, sizeof user), 0);
}

TEST_F(SessionRecordsTest, ProgramAndProductInfoAreWrittenInKeyOrder) {
  ClientProgramInfo program{};
  Set(program.exeType, "WIN32");
  Set(program.exeVersion, "1.0.0.1");
  Set(program.launchCount, "42");
  Set(program.registerCount, "1");
  Set(program.modemTransResult, "0 ;successful transmission");
  Set(program.programExitCode, "IDOK ;successful registration");
  Set(program.transmitType, "IP");
  ProductInfo product{};
  Set(product.sku, "SKU-1");
  Set(product.reminderCount, "3");
  Set(product.registeredFlag, "1");
  SaveClientProgramInfo(program, id_);
  SaveProductInfo(product, id_);

  const std::string expected =
      "[Kerv Client Program Info]\r\nkerv exe type=WIN32\r\nkerv exe version=1.0.0.1\r\n"
      "register count=1\r\nlaunch count=42\r\nmodem trans result=0 ;successful transmission\r\n"
      "program exit code=IDOK ;successful registration\r\ntransmit type=IP\r\n"
      "[Product Info (Kerv)]\r\nSKU=SKU-1\r\nreminder count=3\r\nregistered flag=1\r\n";
  // Only entries 1 and 2 are checked because, on a fresh directory, these records do not reach the
  // version's file. Keys follow a fixed order that differs from the struct (register count before
  // launch count), and text after ';' stays part of the value.
  EXPECT_EQ(TempDir::ReadFile(DataPathOf(1, id_)), expected);
  EXPECT_EQ(TempDir::ReadFile(DataPathOf(2, id_)), expected);

  ClientProgramInfo loadedProgram;
  ProductInfo loadedProduct;
  EXPECT_GT(LoadClientProgramInfo(&loadedProgram, id_), 0);
  EXPECT_GT(LoadProductInfo(&loadedProduct, id_), 0);
  EXPECT_EQ(std::memcmp(&loadedProgram, &program, sizeof program), 0);
  EXPECT_EQ(std::memcmp(&loadedProduct, &product, sizeof product), 0);
}

TEST_F(SessionRecordsTest, FirstRunCreatesOnlyTheSharedDirectories) {
  UserInfo user;
  ClientProgramInfo program;
  ProductInfo product;
  EXPECT_EQ(LoadUserInfo(&user, id_), 0);
  EXPECT_EQ(LoadClientProgramInfo(&program, id_), 0);
  EXPECT_EQ(LoadProductInfo(&product, id_), 0);
  // With no files each load returns 0 and leaves the records empty, shown by three of their fields
  // joining to an empty string.
  EXPECT_EQ(std::string(user.firstName) + program.launchCount + product.sku, "");

  // An empty launch count becomes "1" and an empty registered flag becomes "0", as the reads from
  // entry 0 confirm below.
  IncrementCounterText(program.launchCount, sizeof program.launchCount);
  NormalizeRegisteredFlag(&product);
  SaveClientProgramInfo(program, id_);
  SaveProductInfo(product, id_);
  // Entry 0 stays absent because neither of these saves creates the version's directory.
  EXPECT_FALSE(FileExists(DataPathOf(0, id_).c_str()));
  EXPECT_TRUE(FileExists(DataPathOf(1, id_).c_str()));
  EXPECT_TRUE(FileExists(DataPathOf(2, id_).c_str()));

  // Once SaveUserInfo has made the version's directory, the other two
  // records are written there as well.
  SaveUserInfo(user, id_);
  SaveClientProgramInfo(program, id_);
  SaveProductInfo(product, id_);
  ClientProgramInfo fromVersion{};
  ProductInfo productFromVersion{};
  // Reads entry 0 directly with the section readers, which do not search the other locations.
  EXPECT_GT(ReadClientProgramInfoSection(&fromVersion, DataPathOf(0, id_).c_str()), 0);
  EXPECT_GT(ReadProductInfoSection(&productFromVersion, DataPathOf(0, id_).c_str()), 0);
  EXPECT_STREQ(fromVersion.launchCount, "1");
  EXPECT_STREQ(productFromVersion.registeredFlag, "0");
}

TEST_F(SessionRecordsTest, SearchSkipsFilesWithoutData) {
  Plant(0, id_, "[Product Info (Kerv)]\r\nSKU=other\r\n[Basic User Info (Kerv)]\r\nfirstname=\r\n");
  Plant(1, id_, "[Basic User Info (Kerv)]\r\ncity=From Product Level\r\n");
  Plant(2, id_, "[Basic User Info (Kerv)]\r\ncity=From Company Level\r\n");
  UserInfo user;
  // Entry 0 has the user section, but its only key is empty, so it counts as no data and the
  // search goes on. Entry 1 supplies city: "From Product Level" is 18 characters. Entry 2 is never
  // read, and entry 0's Product Info section plays no part.
  EXPECT_EQ(LoadUserInfo(&user, id_), 18);
  EXPECT_STREQ(user.city, "From Product Level");
  EXPECT_STREQ(user.firstName, "");
}

TEST_F(SessionRecordsTest, AnotherProductOfTheCompanyFindsTheUserDetails) {
  SaveUserInfo(SampleUser(), id_);
  ProductIdentification sibling = MakeIdentity("My Company Name", "Puzzles", "Tiles", "2.5");
  UserInfo user;
  // The sibling shares only the company name and still finds the details through the company-level
  // file. A company that differs finds nothing, even with the same family, product and version.
  EXPECT_GT(LoadUserInfo(&user, sibling), 0);
  EXPECT_STREQ(user.email, "ann@example.com");

  ProductIdentification stranger =
      MakeIdentity("Other Company", "Adventure Games", "Strategy", "1.0");
  EXPECT_EQ(LoadUserInfo(&user, stranger), 0);
}

TEST_F(SessionRecordsTest, ReaderOfAMissingFileLeavesTheRecordAlone) {
  ProductInfo product;
  std::strcpy(product.sku, "kept");
  // A missing file returns 0 and leaves the record as it was.
  EXPECT_EQ(ReadProductInfoSection(&product, windir_.File("absent.ini").c_str()), 0);
  EXPECT_STREQ(product.sku, "kept");
}

TEST_F(SessionRecordsTest, WritingARecordLeavesEverythingElseAsItWas) {
  const std::string before =
      "; shared by the maker's products\r\n"
      "[Product Info (Kerv)]\r\nSKU=old\r\nreminder count=3\r\nlegacy key=keep me\r\n"
      "\r\n"
      "[Kerv Client Program Info]\r\nlaunch count=7\r\n";
  Plant(2, id_, before);
  ProductInfo product{};
  Set(product.sku, "NEW");
  Set(product.reminderCount, "3");
  Set(product.registeredFlag, "0");
  // Rewriting the section keeps the leading comment, the unknown legacy key, the blank line and
  // the other section. SKU is replaced in place, and registered flag, which the file lacked, is
  // added at the end of its section, before the blank line.
  ASSERT_TRUE(WriteProductInfoSection(product, DataPathOf(2, id_).c_str()));
  EXPECT_EQ(TempDir::ReadFile(DataPathOf(2, id_)),
            "; shared by the maker's products\r\n"
            "[Product Info (Kerv)]\r\nSKU=NEW\r\nreminder count=3\r\nlegacy key=keep me\r\n"
            "registered flag=0\r\n"
            "\r\n"
            "[Kerv Client Program Info]\r\nlaunch count=7\r\n");
}

TEST_F(SessionRecordsTest, LongStoredValuesAreCutToTheirFields) {
  Plant(0, id_,
        "[Basic User Info (Kerv)]\r\nmiddle initial=ABCDEFGHIJ\r\nfirstname=" +
            std::string(100, 'f') + "\r\n");
  UserInfo user;
  // The middle initial keeps 7 of its 10 letters and the first name 63 of its 100, so the count is
  // 70, the characters stored after cutting.
  EXPECT_EQ(LoadUserInfo(&user, id_), 7 + 63);
  EXPECT_STREQ(user.middleInitial, "ABCDEFG");
  EXPECT_EQ(std::string(user.firstName), std::string(63, 'f'));
}

template <size_t N>
bool Terminated(const char (&field)[N]) {
  // strnlen never reads past N, so this is safe to ask even of a field that holds no terminator.
  return strnlen(field, N) < N;
}

// Every field ends inside its own buffer, whatever the file held.
void ExpectTerminated(const UserInfo& u) {
  EXPECT_TRUE(Terminated(u.firstName) && Terminated(u.middleInitial) && Terminated(u.lastName) &&
              Terminated(u.company) && Terminated(u.address) && Terminated(u.address2) &&
              Terminated(u.city) && Terminated(u.state) && Terminated(u.zipCode) &&
              Terminated(u.phone) && Terminated(u.phoneExtension) && Terminated(u.dialoutPrefix) &&
              Terminated(u.useDialoutPrefix) && Terminated(u.email) && Terminated(u.country) &&
              Terminated(u.email2) && Terminated(u.gender) && Terminated(u.addressType) &&
              Terminated(u.phoneType) && Terminated(u.productUse));
}

TEST_F(SessionRecordsTest, DamagedFilesGiveDefaultsWithoutHarm) {
  // The embedded NUL splits the key, so the reader must not take this line as firstname.
  static const char kKeyWithNul[] = "[Basic User Info (Kerv)]\r\nfirst\0name=Ann\r\n";
  std::string binary;
  // 4096 bytes spread over the whole byte range, forming a file that is not text.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 7919) & 0xFF);
  std::string hugeLine(1 << 20, 'x');
  // In the repeated-sections case the second header differs only in case, and its lastname never
  // appears, so only the first matching section is read. A huge section name hides firstname under
  // a section the loader does not use, and a leading byte-order mark does not stop the header
  // matching.
  struct Case {
    const char* name;
    std::string text;
    std::string firstName;
  } cases[] = {
      {"binary", binary, ""},
      {"huge line without a key", hugeLine + "\r\n[Basic User Info (Kerv)]\r\nfirstname=Ann\r\n",
       "Ann"},
      {"huge value", "[Basic User Info (Kerv)]\r\nfirstname=" + hugeLine + "\r\n",
       std::string(63, 'x')},
      {"huge section name", "[" + hugeLine + "]\r\nfirstname=Ann\r\n", ""},
      {"repeated sections",
       "[Basic User Info (Kerv)]\r\nfirstname=Ann\r\n"
       "[basic user info (kerv)]\r\nfirstname=Bob\r\nlastname=Late\r\n",
       "Ann"},
      {"byte-order mark", "\xEF\xBB\xBF[Basic User Info (Kerv)]\r\nfirstname=Ann\r\n", "Ann"},
      {"NUL bytes", std::string(kKeyWithNul, sizeof kKeyWithNul - 1), ""},
  };
  for (const Case& c : cases) {
    // Only entry 0 is written here, so an empty firstName means nothing usable was found rather
    // than a value taken from another location.
    Plant(0, id_, c.text);
    UserInfo user;
    LoadUserInfo(&user, id_);
    EXPECT_EQ(user.firstName, c.firstName) << c.name;
    EXPECT_STREQ(user.lastName, "") << c.name;
    ExpectTerminated(user);
  }
}

// Keeps the notices the records give.
class NoticeCatcher : public DialogBackend {
 public:
  std::vector<std::string> notices;
  // Returns false without driving a dialog; only notices matter to these tests.
  bool WaitForAction(DialogHandle, UserAction*) override { return false; }
  void ActionRefused(const UserAction&, const char*) override {}
  // Keeps the notice text and reports it as handled.
  bool RecordNotice(const char* text, const char*) override {
    notices.push_back(text);
    return true;
  }
};

TEST_F(SessionRecordsTest, ASaveThatFailsIsReportedAndItsWaitIsBounded) {
  // Another program holds the lock of the company's directory.
  const std::string company = DataPathOf(2, id_);
  ASSERT_EQ(EnsureFileDirectory(company.c_str()), 0);
  const std::string directory = company.substr(0, company.rfind('/'));
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // Takes an exclusive flock on the company directory itself, which keeps the saver from getting
  // the lock it needs to save entry 2.
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  NoticeCatcher catcher;
  SetDialogBackend(&catcher);
  UserInfo user{};
  std::strcpy(user.firstName, "Ada");
  // Captures standard error so both failed saves can be checked in the text.
  testing::internal::CaptureStderr();
  const auto start = std::chrono::steady_clock::now();
  SaveUserInfo(user, id_);
  SaveUserInfo(user, id_);
  const auto waited = std::chrono::steady_clock::now() - start;
  const std::string said = testing::internal::GetCapturedStderr();
  // The backend is reset and the lock released before the checks, so later tests start without
  // them.
  SetDialogBackend(nullptr);
  close(fd);
  // Each save waits 3 s at most, whatever the number of files.
  EXPECT_LT(waited, std::chrono::seconds(8));
  const std::string line =
      "kerv32: the records could not be saved to " + company + ": another program kept it locked\n";
  EXPECT_NE(said.find(line), std::string::npos) << said;
  EXPECT_NE(said.find(line), said.rfind(line)) << "both saves are said on standard error";
  // The person hears of it once, naming the file and the reason.
  ASSERT_EQ(catcher.notices.size(), 1u);
  EXPECT_NE(catcher.notices[0].find(company + " (another program kept it locked)"),
            std::string::npos)
      << catcher.notices[0];
  // The other locations were saved all the same.
  UserInfo read{};
  EXPECT_GT(ReadUserInfoSection(&read, DataPathOf(1, id_).c_str()), 0);
  EXPECT_STREQ(read.firstName, "Ada");
}

TEST(CounterTextTest, IncrementStaysWithinItsField) {
  struct Case {
    const char* stored;
    const char* expected;
  } cases[] = {
      {"41", "42"},           {"", "1"},    {"abc", "1"},
      {"  7x", "8"},          {"-3", "-2"}, {"9999998", "9999999"},
      {"9999999", "9999999"}, {"+5", "6"},
  };
  for (const Case& c : cases) {
    ClientProgramInfo program;
    // The '#' fill shows the increment writes nothing beyond launchCount into registerCount.
    std::memset(&program, '#', sizeof program);
    std::strcpy(program.launchCount, c.stored);
    IncrementCounterText(program.launchCount, sizeof program.launchCount);
    EXPECT_STREQ(program.launchCount, c.expected) << c.stored;
    for (char byte : program.registerCount) EXPECT_EQ(byte, '#');
  }
}

TEST(CounterTextTest, SetClampsToWhatTheFieldHolds) {
  struct Case {
    long long value;
    const char* expected;
  } cases[] = {
      {0, "0"},
      {2, "2"},
      {9999999, "9999999"},
      {12345678, "9999999"},
      {-999999, "-999999"},
      {-1234567, "-999999"},
      {1LL << 40, "9999999"},
  };
  for (const Case& c : cases) {
    ClientProgramInfo program;
    std::memset(&program, '#', sizeof program);
    // Values are clamped to 9999999 above and -999999 below, the widest that fit seven characters
    // plus the terminator.
    SetCounterText(c.value, program.registerCount, sizeof program.registerCount);
    EXPECT_STREQ(program.registerCount, c.expected) << c.value;
    for (char byte : program.modemTransResult) EXPECT_EQ(byte, '#');
  }
}

TEST(ProductInfoTest, LongIdentificationNumberIsCutWithoutTouchingNeighbours) {
  ProductInfo product{};
  std::strcpy(product.reminderCount, "3");
  std::strcpy(product.registeredFlag, "1");
  ProductIdentification id{};
  std::strcpy(id.productIdNumber, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
  // The 36-character number is cut to its first 15 characters, and the neighbouring fields keep
  // their values.
  CopyProductIdNumber(&product, id);
  EXPECT_STREQ(product.sku, "ABCDEFGHIJKLMNO");
  EXPECT_STREQ(product.reminderCount, "3");
  EXPECT_STREQ(product.registeredFlag, "1");
}

TEST(ProductInfoTest, OnlyExactlyOneCountsAsRegistered) {
  struct Case {
    const char* stored;
    const char* expected;
  } cases[] = {{"1", "1"}, {"yes", "0"}, {"", "0"}, {"11", "0"}, {" 1", "0"}, {"0", "0"}};
  for (const Case& c : cases) {
    ProductInfo product{};
    std::strcpy(product.registeredFlag, c.stored);
    NormalizeRegisteredFlag(&product);
    EXPECT_STREQ(product.registeredFlag, c.expected) << c.stored;
  }
}

}  // namespace
