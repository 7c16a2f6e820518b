/*
 * Exercises RegistrationStore, the SQLite store of received registrations, together with
 * CurrentUtcTime and the CSV export. Each fixture test opens the store on a new database file in a
 * temporary directory. Helpers build sample registrations, run raw SQL through a second connection
 * to plant triggers or locks while the store stays open, and read every row back through ForEach.
 * Writes are checked for byte-exact round trips, arrival order, rollback on failure, waiting on a
 * lock and use from many threads. Reads check that each stamp key has its own column and that the
 * export gives one CSV row per stored registration.
 */
#include "receiver/registration_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "receiver/csv_export.h"
#include "receiver_requests.h"
#include "support/temp_dir.h"

namespace {

using receiver_test::ParseCsv;
using receiver_test::SampleValues;
using receiver_test::StampText;

// rawStamp is built from the same values, so the two agree; tests that edit values afterwards
// rebuild rawStamp themselves.
Registration Sample(std::string_view serial) {
  Registration registration;
  registration.received = CurrentUtcTime();
  registration.clientAddress = "192.0.2.7";
  registration.protocolVersion = "1.0";
  registration.values = SampleValues(serial);
  registration.rawStamp = StampText(registration.values);
  return registration;
}

// Runs SQL on the database file through a connection of its own.
void Sql(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  // An ASSERT in a void helper only returns from the helper, so the calling test carries on after
  // an open failure.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  // The message SQLite allocates is added to the failure text and then freed below; sqlite3_free
  // accepts the null left by a successful run.
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
      << (message != nullptr ? message : "");
  sqlite3_free(message);
  sqlite3_close(db);
}

// Collects rows in the order ForEach delivers them, and the callback returns true to keep going.
// If ForEach fails, the failure is reported with its error, and the rows that arrived before it
// are still returned.
std::vector<Registration> All(RegistrationStore& store) {
  std::vector<Registration> rows;
  std::string error;
  EXPECT_TRUE(store.ForEach(
      [&](const Registration& row) {
        rows.push_back(row);
        return true;
      },
      &error))
      << error;
  return rows;
}

// Compares every field the sender fills in; id is left out because the store assigns it.
void ExpectSame(const Registration& stored, const Registration& sent) {
  EXPECT_EQ(stored.received, sent.received);
  EXPECT_EQ(stored.clientAddress, sent.clientAddress);
  EXPECT_EQ(stored.protocolVersion, sent.protocolVersion);
  EXPECT_EQ(stored.values, sent.values);
  EXPECT_EQ(stored.rawStamp, sent.rawStamp);
}

class RegistrationStoreTest : public testing::Test {
 protected:
  // Returns null after recording a failure, because EXPECT does not stop the test; callers follow
  // up with ASSERT_TRUE.
  std::unique_ptr<RegistrationStore> Open(RegistrationStore::Mode mode) {
    std::string error;
    auto store = RegistrationStore::Open(path_, mode, &error);
    EXPECT_TRUE(store) << error;
    return store;
  }

  TempDir dir_;
  // Declared after dir_ so the temporary directory exists before this path is taken from it;
  // members are initialised in declaration order.
  std::string path_ = dir_.File("registrations.db");
};

TEST_F(RegistrationStoreTest, KeepsEveryByteAndTheOrderOfArrival) {
  Registration first = Sample("1111");
  Registration second = Sample("2222");
  // A quote, a comma and CR LF inside a value must come back unchanged, neither split nor escaped.
  second.values[4] = "quote \" comma , line\r\nbreak";
  second.values[7] =
      "Z\xFC"
      "rich";  // single-byte text, not UTF-8
  second.values[6] = "";
  // The stamp is rebuilt with bare LF line ends, so it differs in form from the first one's and
  // must still be stored exactly as sent.
  second.rawStamp = StampText(second.values, "\n");
  second.protocolVersion = "1.7";
  {
    // The writer lives only in this block, so it is closed before the reader below opens.
    auto store = Open(RegistrationStore::Mode::kWrite);
    ASSERT_TRUE(store);
    std::string error;
    const int64_t firstId = store->Add(first, &error);
    const int64_t secondId = store->Add(second, &error);
    EXPECT_GT(firstId, 0) << error;
    // Add returns the new row's id, positive on success and 0 on failure, and the second id must
    // be larger than the first.
    EXPECT_GT(secondId, firstId) << error;
    EXPECT_EQ(store->Count(), 2);
  }
  // A new reader sees what the writer stored.
  auto reader = Open(RegistrationStore::Mode::kRead);
  ASSERT_TRUE(reader);
  const std::vector<Registration> rows = All(*reader);
  ASSERT_EQ(rows.size(), 2u);
  ExpectSame(rows[0], first);
  ExpectSame(rows[1], second);
  // Rows come back in the order they were added, and their ids follow that order.
  EXPECT_LT(rows[0].id, rows[1].id);
  std::string error;
  // A store opened with kRead refuses to add: Add gives 0 and the count stays at 2.
  EXPECT_EQ(reader->Add(first, &error), 0);
  EXPECT_EQ(reader->Count(), 2);
}

// Each stamp key must be a column of its own in the registrations table, and the column for key i
// holds value i.
TEST_F(RegistrationStoreTest, EveryKeyIsAColumnOfItsOwn) {
  auto store = Open(RegistrationStore::Mode::kWrite);
  ASSERT_TRUE(store);
  std::string error;
  ASSERT_GT(store->Add(Sample("3333"), &error), 0) << error;
  sqlite3* db = nullptr;
  // A separate read-only connection opens while the writing store is still open.
  ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  for (size_t i = 0; i < kStampKeyCount; ++i) {
    // The key is double-quoted as an SQL identifier because keys contain blanks and hyphens, as in
    // Serial Number.
    const std::string sql = "SELECT \"" + std::string(kStampKeys[i]) + "\" FROM registrations";
    sqlite3_stmt* select = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &select, nullptr), SQLITE_OK) << sql;
    ASSERT_EQ(sqlite3_step(select), SQLITE_ROW);
    EXPECT_EQ(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
              SampleValues("3333")[i]);
    sqlite3_finalize(select);
  }
  sqlite3_close(db);
}

// Open must fail with an error for a missing file in read mode, for a plain text file in either
// mode, and for a valid SQLite file whose tables are not the registration ones.
TEST_F(RegistrationStoreTest, RefusesFilesThatAreNoRegistrationDatabase) {
  std::string error;
  EXPECT_FALSE(
      RegistrationStore::Open(dir_.File("absent.db"), RegistrationStore::Mode::kRead, &error));
  EXPECT_FALSE(error.empty());

  const std::string text = dir_.WriteFile("text.db", "not a database, just some text\n");
  for (auto mode : {RegistrationStore::Mode::kRead, RegistrationStore::Mode::kWrite}) {
    error.clear();
    EXPECT_FALSE(RegistrationStore::Open(text, mode, &error));
    EXPECT_FALSE(error.empty());
  }
  // Opening for writing must not have overwritten or converted the text file.
  EXPECT_EQ(TempDir::ReadFile(text), "not a database, just some text\n");

  const std::string foreign = dir_.File("foreign.db");
  // A real SQLite database that holds only an unrelated table.
  Sql(foreign, "CREATE TABLE customers (name TEXT)");
  for (auto mode : {RegistrationStore::Mode::kRead, RegistrationStore::Mode::kWrite}) {
    error.clear();
    EXPECT_FALSE(RegistrationStore::Open(foreign, mode, &error));
    EXPECT_NE(error.find("not a registration database"), std::string::npos) << error;
  }
}

// A trigger added through another connection makes the next insert abort.
TEST_F(RegistrationStoreTest, AFailedWriteStoresNothingAndTheNextOneWorks) {
  auto store = Open(RegistrationStore::Mode::kWrite);
  ASSERT_TRUE(store);
  std::string error;
  ASSERT_GT(store->Add(Sample("1"), &error), 0) << error;
  Sql(path_,
      "CREATE TRIGGER refuse BEFORE INSERT ON registrations "
      "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
  // The failed Add returns 0, carries the trigger's message and leaves no row behind.
  EXPECT_EQ(store->Add(Sample("2"), &error), 0);
  EXPECT_NE(error.find("refused by the test"), std::string::npos) << error;
  EXPECT_EQ(store->Count(), 1);

  Sql(path_, "DROP TRIGGER refuse");
  // Once the trigger is gone, the same store object writes again without being reopened.
  EXPECT_GT(store->Add(Sample("3"), &error), 0) << error;
  const std::vector<Registration> rows = All(*store);
  ASSERT_EQ(rows.size(), 2u);
  // The second stored row is serial 3, so the refused serial 2 left nothing.
  EXPECT_EQ(rows[1].values[kSerialNumberIndex], "3");
}

TEST_F(RegistrationStoreTest, WaitsForAnotherWriterUpToItsTimeout) {
  std::string error;
  // The fourth argument is how long, in milliseconds, a write waits on a locked database: 1000
  // here.
  auto store = RegistrationStore::Open(path_, RegistrationStore::Mode::kWrite, &error, 1000);
  ASSERT_TRUE(store) << error;
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock on the other connection and keeps it.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // The lock is held for the whole wait, so Add gives up and returns 0.
  EXPECT_EQ(store->Add(Sample("busy"), &error), 0);
  // Released in time, the lock only delays the write.
  std::thread release([other] {
    // 100 ms is well inside the 1000 ms wait, so the Add that is waiting below can still succeed.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  EXPECT_GT(store->Add(Sample("later"), &error), 0) << error;
  release.join();
  sqlite3_close(other);
  // Only the write made after the lock was released was stored.
  EXPECT_EQ(store->Count(), 1);
}

TEST_F(RegistrationStoreTest, ManyThreadsShareOneStore) {
  auto store = Open(RegistrationStore::Mode::kWrite);
  ASSERT_TRUE(store);
  constexpr int kThreads = 8;
  constexpr int kEach = 25;
  std::vector<std::thread> threads;
  // One counter per thread, so no two threads write the same element.
  std::vector<int> failures(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        std::string error;
        // Serial t*1000+i is unique because i stays below 1000: thread 3, step 7 gives 3007.
        if (store->Add(Sample(std::to_string(t * 1000 + i)), &error) == 0) ++failures[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
  std::set<std::string> serials;
  std::set<int64_t> ids;
  for (const Registration& row : All(*store)) {
    serials.insert(row.values[kSerialNumberIndex]);
    ids.insert(row.id);
  }
  // 8 threads times 25 adds gives 200 rows, each with its own serial and its own id.
  EXPECT_EQ(serials.size(), size_t{kThreads * kEach});
  EXPECT_EQ(ids.size(), size_t{kThreads * kEach});
}

TEST(CurrentUtcTimeTest, IsIso8601InUtc) {
  // The pattern checks the shape of an ISO 8601 UTC time: a 20xx year, a T between date and time,
  // and a trailing Z.
  EXPECT_TRUE(std::regex_match(CurrentUtcTime(),
                               std::regex(R"(20\d\d-[01]\d-[0-3]\dT[0-2]\d:[0-5]\d:[0-6]\dZ)")))
      << CurrentUtcTime();
}

// Each case pairs a value with its expected field. Quotes appear around values holding a comma, a
// double quote, CR or LF, and inner quotes are doubled, so say "hi" becomes "say ""hi""". Blanks,
// semicolons, equals signs and non-UTF-8 bytes pass through untouched.
TEST(CsvTest, QuotesOnlyWhatNeedsIt) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},
      {"plain text", "plain text"},
      {" blanks kept ", " blanks kept "},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"line\r\nbreak", "\"line\r\nbreak\""},
      {"lf\nonly", "\"lf\nonly\""},
      {"cr\ronly", "\"cr\ronly\""},
      {"semi;colon=equals", "semi;colon=equals"},
      {"Z\xFC"
       "rich",
       "Z\xFC"
       "rich"},
  };
  for (const auto& [value, field] : cases) {
    EXPECT_EQ(CsvField(value), field);
    // What a CSV reader makes of the field is the value again.
    const auto rows = ParseCsv(std::string(CsvField(value)) + ",x\r\n");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{std::string(value), "x"}));
  }
}

// Two registrations, one with a comma, quotes and CR LF in a value, are exported and parsed back;
// then an empty store is exported on its own.
TEST_F(RegistrationStoreTest, ExportsOneRowPerRegistration) {
  auto store = Open(RegistrationStore::Mode::kWrite);
  ASSERT_TRUE(store);
  std::vector<Registration> sent = {Sample("A-1"), Sample("B-2")};
  sent[1].values[4] = "Smith, \"Jones\"\r\n& Co";
  sent[1].rawStamp = StampText(sent[1].values);
  std::string error;
  for (Registration& registration : sent) {
    // The assigned id is kept so the export's id column can be compared with it.
    registration.id = store->Add(registration, &error);
    ASSERT_GT(registration.id, 0) << error;
  }

  const std::string csvPath = dir_.File("out.csv");
  std::FILE* out = std::fopen(csvPath.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(ExportCsv(*store, out, &error)) << error;
  std::fclose(out);
  const std::string csv = TempDir::ReadFile(csvPath);
  EXPECT_TRUE(csv.starts_with(CsvHeader()));
  const auto rows = ParseCsv(csv);
  ASSERT_EQ(rows.size(), 3u);
  // Columns: id, received, one per stamp key in key order, then raw stamp.
  ASSERT_EQ(rows[0].size(), 2 + kStampKeyCount + 1);
  EXPECT_EQ(rows[0].front(), "id");
  EXPECT_EQ(rows[0][1], "received");
  EXPECT_EQ(rows[0].back(), "raw stamp");
  for (size_t i = 0; i < kStampKeyCount; ++i) EXPECT_EQ(rows[0][2 + i], kStampKeys[i]);
  // Data rows follow the header in the order the registrations were added.
  for (size_t r = 0; r < sent.size(); ++r) {
    const std::vector<std::string>& row = rows[r + 1];
    ASSERT_EQ(row.size(), rows[0].size());
    EXPECT_EQ(row[0], std::to_string(sent[r].id));
    EXPECT_EQ(row[1], sent[r].received);
    for (size_t i = 0; i < kStampKeyCount; ++i) EXPECT_EQ(row[2 + i], sent[r].values[i]);
    EXPECT_EQ(row.back(), sent[r].rawStamp);
  }

  // An empty store gives the header alone.
  TempDir other;
  // A second temporary directory gives a database file with no registrations in it.
  auto empty = RegistrationStore::Open(other.File("e.db"), RegistrationStore::Mode::kWrite, &error);
  ASSERT_TRUE(empty) << error;
  std::FILE* emptyOut = std::tmpfile();
  ASSERT_NE(emptyOut, nullptr);
  EXPECT_TRUE(ExportCsv(*empty, emptyOut, &error)) << error;
  // After the export, the file position equals the header's length in bytes, so nothing but the
  // header was written.
  EXPECT_EQ(std::ftell(emptyOut), static_cast<long>(CsvHeader().size()));
  std::fclose(emptyOut);
}

}  // namespace
