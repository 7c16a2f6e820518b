// A process that is killed while it saves the records never leaves a data
// file behind that is cut short, nor a record that is half old and half new.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <random>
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
  // The kills are spread over the time one round of saves takes on this
  // machine, so they land in every section's writes however fast the disk is.
  auto start = std::chrono::steady_clock::now();
  SaveTaggedRecords(1, id);
  auto cycle = std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now() - start)
                   .count();
  cycle = std::clamp<long>(cycle, 5000, 300000);

  constexpr int kKills = 60;
  constexpr long kTagsPerChild = 100000;
  std::mt19937 random(20261213);
  std::uniform_int_distribution<long> delayMicroseconds(0, cycle * 6 / 5);
  FileTags lastSeen[kDataLocationCount];
  for (size_t entry = 0; entry < kDataLocationCount; ++entry) {
    lastSeen[entry] = ReadFileTags(DataPathOf(entry, id));
  }
  int roundsWithProgress = 0;

  for (int round = 0; round < kKills; ++round) {
    long firstTag = (round + 1) * kTagsPerChild;
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(started[0]);
      const char ready = 1;
      if (write(started[1], &ready, 1) != 1) _exit(1);
      for (long tag = firstTag;; ++tag) SaveTaggedRecords(tag, id);
    }
    // The delay counts from the moment the saver runs, so a busy machine
    // that is slow to schedule it does not turn kills into kills before
    // the first write.
    close(started[1]);
    char ready = 0;
    ASSERT_EQ(read(started[0], &ready, 1), 1);
    close(started[0]);
    usleep(delayMicroseconds(random));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "saver failed on its own";

    bool progress = false;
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
      progress |= tags.user != lastSeen[entry].user || tags.program != lastSeen[entry].program ||
                  tags.product != lastSeen[entry].product;
      lastSeen[entry] = tags;
    }
    roundsWithProgress += progress;
  }
  // Most savers got some way before they were killed.
  EXPECT_GT(roundsWithProgress, kKills / 4);
}

}  // namespace
