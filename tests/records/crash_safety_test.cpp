// A process that is killed while it saves the records never leaves a data
// file behind that is cut short, nor a record that is half old and half new.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <random>
#include <set>
#include <string>

#include "records/data_location.h"
#include "records_fixture.h"
#include "support/temp_dir.h"
#include "tagged_records.h"

namespace {

TEST(CrashSafetyTest, KilledSavesLeaveEveryRecordWholeOldOrNew) {
  TempDir windir;
  windir.UseAsWindowsDirectory();
  const ProductIdentification id = MakeIdentity("Acme Software", "Board Games", "Chess", "1.0");
  SaveTaggedRecords(0, id);

  constexpr int kKills = 60;
  constexpr long kTagsPerChild = 100000;
  std::mt19937 random(20261213);
  std::uniform_int_distribution<int> delayMicroseconds(0, 25000);
  FileTags lastSeen[kDataLocationCount] = {};
  std::set<long> tagsSeen;

  for (int round = 0; round < kKills; ++round) {
    long firstTag = (round + 1) * kTagsPerChild;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (long tag = firstTag;; ++tag) SaveTaggedRecords(tag, id);
    }
    usleep(delayMicroseconds(random));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "saver failed on its own";

    for (size_t entry = 0; entry < kDataLocationCount; ++entry) {
      std::string path = DataPathOf(entry, id);
      ASSERT_TRUE(AllLinesWhole(TempDir::ReadFile(path))) << path << " after round " << round;
      FileTags tags = ReadFileTags(path);
      ASSERT_GE(tags.user, 0) << path << " after round " << round;
      ASSERT_GE(tags.program, 0) << path << " after round " << round;
      ASSERT_GE(tags.product, 0) << path << " after round " << round;
      // A save that completed is never undone by a later interrupted one.
      EXPECT_GE(tags.user, lastSeen[entry].user);
      EXPECT_GE(tags.program, lastSeen[entry].program);
      EXPECT_GE(tags.product, lastSeen[entry].product);
      lastSeen[entry] = tags;
      tagsSeen.insert({tags.user, tags.program, tags.product});
    }
  }
  // The kills landed at many different points, not all before the first save.
  EXPECT_GT(tagsSeen.size(), static_cast<size_t>(kKills / 3));
}

}  // namespace
