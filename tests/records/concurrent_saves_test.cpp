// Two products of the same maker saving at the same time: every record in a
// shared file stays whole, and no write loses another process's keys.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/profile.h"
#include "records/data_location.h"
#include "records_fixture.h"
#include "support/temp_dir.h"
#include "tagged_records.h"

namespace {

constexpr int kSaves = 200;

// These tests are about processes racing each other, not about the disk: a
// directory in memory (when the machine has one) keeps hundreds of flushed
// replacements fast.
std::unique_ptr<TempDir> MemoryTempDir() {
  const char* previous = std::getenv("TMPDIR");
  std::string saved = previous != nullptr ? previous : "";
  if (access("/dev/shm", W_OK) == 0) setenv("TMPDIR", "/dev/shm", 1);
  auto dir = std::make_unique<TempDir>();
  if (previous != nullptr) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  return dir;
}

bool IsWhole(long tag) {
  return tag >= 0 || tag == kSectionMissing;
}

TEST(ConcurrentSavesTest, TwoProductsOfOneCompanyKeepEveryRecordWhole) {
  auto windir = MemoryTempDir();
  windir->UseAsWindowsDirectory();
  const ProductIdentification chess = MakeIdentity("Acme Software", "Board Games", "Chess", "1.0");
  const ProductIdentification checkers =
      MakeIdentity("Acme Software", "Board Games", "Checkers", "1.0");
  const long chessFirst = 1000000;
  const long checkersFirst = 2000000;

  pid_t children[2];
  for (int i = 0; i < 2; ++i) {
    children[i] = fork();
    ASSERT_GE(children[i], 0);
    if (children[i] == 0) {
      const ProductIdentification& id = i == 0 ? chess : checkers;
      long first = i == 0 ? chessFirst : checkersFirst;
      for (long tag = first; tag < first + kSaves; ++tag) SaveTaggedRecords(tag, id);
      _exit(0);
    }
  }

  // Meanwhile every look at the company's file finds whole records only.
  const std::string companyFile = DataPathOf(2, chess);
  ASSERT_EQ(companyFile, DataPathOf(2, checkers));
  int looks = 0;
  int status[2] = {0, 0};
  bool ended[2] = {false, false};
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!(ended[0] && ended[1]) && std::chrono::steady_clock::now() < deadline) {
    FileTags tags = ReadFileTags(companyFile);
    ASSERT_TRUE(IsWhole(tags.user) && IsWhole(tags.program) && IsWhole(tags.product))
        << "look " << looks;
    ++looks;
    for (int i = 0; i < 2; ++i) {
      if (!ended[i]) ended[i] = waitpid(children[i], &status[i], WNOHANG) == children[i];
    }
  }
  for (int i = 0; i < 2; ++i) {
    if (!ended[i]) status[i] = WaitForChild(children[i], std::chrono::seconds(0));
    ASSERT_TRUE(WIFEXITED(status[i]) && WEXITSTATUS(status[i]) == 0) << "saver " << i;
  }

  // Both products save the same sections to the company's file, so each
  // section there is the last writer's final record, whole.
  const long chessLast = chessFirst + kSaves - 1;
  const long checkersLast = checkersFirst + kSaves - 1;
  FileTags company = ReadFileTags(companyFile);
  for (long tag : {company.user, company.program, company.product}) {
    EXPECT_TRUE(tag == chessLast || tag == checkersLast) << tag;
  }
  // The files of each product and version hold that product's own last save.
  for (size_t entry : {0, 1}) {
    FileTags own = ReadFileTags(DataPathOf(entry, chess));
    EXPECT_EQ(own.user, chessLast);
    EXPECT_EQ(own.program, chessLast);
    EXPECT_EQ(own.product, chessLast);
    own = ReadFileTags(DataPathOf(entry, checkers));
    EXPECT_EQ(own.user, checkersLast);
    EXPECT_EQ(own.program, checkersLast);
    EXPECT_EQ(own.product, checkersLast);
  }
  EXPECT_TRUE(AllLinesWhole(TempDir::ReadFile(companyFile)));
  RecordProperty("looks", looks);
}

TEST(ConcurrentSavesTest, WritesOfDisjointKeysAreNeverLost) {
  auto dir = MemoryTempDir();
  const std::string path = dir->File("KERV.INI");

  // One process writes keys a0..a4 and the user section, the other keys
  // b0..b4 of the same section and the product section. Each write re-reads
  // the file, so neither may undo the other's latest keys.
  pid_t children[2];
  for (int i = 0; i < 2; ++i) {
    children[i] = fork();
    ASSERT_GE(children[i], 0);
    if (children[i] == 0) {
      const char* keys[2][5] = {{"a0", "a1", "a2", "a3", "a4"}, {"b0", "b1", "b2", "b3", "b4"}};
      bool allWritten = true;
      for (long tag = 1; tag <= kSaves; ++tag) {
        std::string value = std::to_string(tag);
        ProfileEntry entries[5];
        for (int k = 0; k < 5; ++k) entries[k] = {keys[i][k], value.c_str()};
        allWritten &= WriteProfileSection("Shared", entries, 5, path.c_str());
        allWritten &= i == 0 ? WriteUserInfoSection(TaggedUser(tag), path.c_str())
                             : WriteProductInfoSection(TaggedProduct(tag), path.c_str());
      }
      _exit(allWritten ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = WaitForChild(child, std::chrono::seconds(60));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  ProfileDocument document;
  ASSERT_TRUE(document.Load(path.c_str()));
  for (const char* key : {"a0", "a1", "a2", "a3", "a4", "b0", "b1", "b2", "b3", "b4"}) {
    EXPECT_EQ(document.ReadInt("Shared", key, -1), kSaves) << key;
  }
  FileTags tags = ReadFileTags(path);
  EXPECT_EQ(tags.user, kSaves);
  EXPECT_EQ(tags.product, kSaves);
  EXPECT_EQ(tags.program, kSectionMissing);
  EXPECT_TRUE(AllLinesWhole(TempDir::ReadFile(path)));
}

}  // namespace
