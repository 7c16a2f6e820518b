// The real kerv-receiver program, started by each test on 127.0.0.1 and
// spoken to over sockets and with curl.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <latch>
#include <regex>
#include <set>
#include <thread>

#include "receiver/registration_store.h"
#include "receiver_requests.h"
#include "support/receiver_process.h"
#include "support/temp_dir.h"

namespace {

using namespace receiver_test;
using Clock = std::chrono::steady_clock;

// The reply line of a stored registration: code 0, then the text after the semicolon. The body
// adds CR LF after it.
constexpr const char* kRegistered = "0 ;registered";

// Uses the steady clock, so changes to the wall clock cannot upset the timing checks.
long MillisecondsSince(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// The registrations exported, without the header row; nothing when the
// export failed.
std::vector<std::vector<std::string>> StoredRows(const ReceiverProcess& receiver) {
  // An export that printed nothing parses to no rows, so the erase is skipped and the result stays
  // empty.
  std::vector<std::vector<std::string>> rows = ParseCsv(receiver.exportCsv());
  if (!rows.empty()) rows.erase(rows.begin());
  return rows;
}

// exit is curl's exit status, and -1 until it is set; status is the HTTP code that curl printed.
struct CurlAnswer {
  int exit = -1;
  int status = 0;  // 0: no answer
  std::string body;
};

// Posts a registration from files the way the wizard's HTTP library does
// (a multipart form from a file part).
CurlAnswer CurlPost(const std::string& url, const std::string& stampFile,
                    const std::vector<std::string>& extra = {}) {
  // -w adds a newline and the HTTP code after the body, so the last newline splits body from code.
  // The -F with @file sends the stamp as a text/plain file part. The extra arguments go in before
  // the URL, so a later --max-time replaces the 20 s.
  std::vector<std::string> argv = {
      "curl",           "-sS", "--max-time",  "20", "-w",
      "\n%{http_code}", "-F",  "version=1.0", "-F", "stamp=@" + stampFile + ";type=text/plain"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  argv.push_back(url);
  const ProgramRun run = RunProgram(argv, 30000);
  CurlAnswer answer;
  answer.exit = run.status;
  // With no answer, curl prints 000 as the code, which reads as 0, the same as when no newline is
  // found.
  const size_t last = run.out.rfind('\n');
  if (last != std::string::npos) {
    answer.body = run.out.substr(0, last);
    answer.status = std::atoi(run.out.c_str() + last + 1);
  }
  return answer;
}

TEST(ReceiverTest, StoresARegistrationAndExportsIt) {
  ReceiverProcess receiver;
  ASSERT_TRUE(receiver.running()) << receiver.log();
  // The URL must be on loopback, with some port and the fixed script path that registrations are
  // posted to.
  EXPECT_TRUE(
      std::regex_match(receiver.url(), std::regex(R"(http://127\.0\.0\.1:\d+/cgi-bin/ipreg\.exe)")))
      << receiver.url();

  TempDir dir;
  const StampValues values = SampleValues("4711-0815-2342");
  const std::string stamp = StampText(values);
  const std::string stampFile = dir.WriteFile("REG4F2A.tmp", stamp);
  // The stored time is compared as a string against these two, which holds only while the text
  // sorts in time order.
  const std::string before = CurrentUtcTime();
  const CurlAnswer answer = CurlPost(receiver.url(), stampFile);
  const std::string after = CurrentUtcTime();
  EXPECT_EQ(answer.exit, 0);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, std::string(kRegistered) + "\r\n");

  const std::string csv = receiver.exportCsv();
  const std::vector<std::vector<std::string>> rows = ParseCsv(csv);
  // The header row plus one registration.
  ASSERT_EQ(rows.size(), 2u) << csv;
  const std::vector<std::string>& row = rows[1];
  // A row holds the id, the time, one column per stamp key and, last, the stamp text exactly as
  // sent.
  ASSERT_EQ(row.size(), 2 + kStampKeyCount + 1);
  // The first registration in the receiver's database gets id 1.
  EXPECT_EQ(row[0], "1");
  EXPECT_LE(before, row[1]);
  EXPECT_LE(row[1], after);
  for (size_t i = 0; i < kStampKeyCount; ++i) EXPECT_EQ(row[2 + i], values[i]) << kStampKeys[i];
  EXPECT_EQ(row.back(), stamp);

  // The same CSV into a file.
  const std::string csvFile = dir.File("registrations.csv");
  // export with --out writes the file and prints nothing; the file must match what exportCsv
  // returned byte for byte.
  const ProgramRun toFile =
      RunProgram({ReceiverProgram(), "export", "--db", receiver.database(), "--out", csvFile});
  EXPECT_EQ(toFile.status, 0) << toFile.err;
  EXPECT_EQ(toFile.out, "");
  EXPECT_EQ(TempDir::ReadFile(csvFile), csv);

  // What the CSV leaves out is in the database.
  std::string error;
  // The protocol version and the client address are not CSV columns, so they are read back through
  // RegistrationStore in read mode.
  auto store = RegistrationStore::Open(receiver.database(), RegistrationStore::Mode::kRead, &error);
  ASSERT_TRUE(store) << error;
  store->ForEach(
      [](const Registration& registration) {
        EXPECT_EQ(registration.protocolVersion, "1.0");
        EXPECT_EQ(registration.clientAddress, "127.0.0.1");
        // Returning true keeps ForEach going through the remaining rows.
        return true;
      },
      &error);
  // The log line carries the method, the path, the HTTP status and the reply line.
  EXPECT_EQ(receiver.stop(), 0);
  EXPECT_NE(receiver.log().find("POST /cgi-bin/ipreg.exe 200 0 ;registered"), std::string::npos)
      << receiver.log();
}

TEST(ReceiverTest, AcceptsEveryFormOfAValidRegistration) {
  ReceiverProcess receiver;
  ASSERT_TRUE(receiver.running()) << receiver.log();
  const std::string stamp = StampText(SampleValues("1"));
  // Each body is a form that must be accepted, together with the version it should store. A
  // trailing line end is dropped from the version, LF-only stamps are read, and neither the order
  // of the parts nor an extra part matters.
  const struct {
    const char* name;
    std::string body;
    std::string version;  // as stored
  } cases[] = {
      {"the wizard's request", MultipartBody({{"version", "1.0", ""}, {"stamp", stamp, "R.tmp"}}),
       "1.0"},
      {"LF lines and a later 1.x version",
       MultipartBody({{"version", "1.12", ""}, {"stamp", StampText(SampleValues("2"), "\n"), ""}}),
       "1.12"},
      {"parts in the other order and a version with a line end",
       MultipartBody({{"stamp", stamp, "R.tmp"}, {"version", "1.0\r\n", ""}}), "1.0"},
      {"a part more",
       MultipartBody({{"version", "1.0", ""}, {"note", "hi", ""}, {"stamp", stamp, ""}}), "1.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is sent raw over a connection of its own.
    const HttpAnswer answer = Exchange(receiver.url(), PostRequest(c.body, MultipartType()));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.ReplyLine(), kRegistered);
  }
  std::string error;
  auto store = RegistrationStore::Open(receiver.database(), RegistrationStore::Mode::kRead, &error);
  ASSERT_TRUE(store) << error;
  // This check assumes ForEach yields registrations in the order they were posted, so row indexes
  // cases. Only the second case used serial 2.
  size_t row = 0;
  store->ForEach(
      [&](const Registration& registration) {
        EXPECT_EQ(registration.protocolVersion, cases[row].version) << cases[row].name;
        EXPECT_EQ(registration.values, SampleValues(row == 1 ? "2" : "1")) << cases[row].name;
        ++row;
        return true;
      },
      &error);
  // All four were stored, and none of them twice.
  EXPECT_EQ(row, std::size(cases));
}

TEST(ReceiverTest, RefusesWhatIsNoRegistrationAndKeepsServing) {
  ReceiverProcess receiver;
  ASSERT_TRUE(receiver.running()) << receiver.log();
  const StampValues values = SampleValues();
  const std::string stamp = StampText(values);
  // Removes the whole Serial Number line with its CR LF: from the key up to two bytes past the
  // next CR LF.
  std::string withoutSerialKey = stamp;
  withoutSerialKey.erase(withoutSerialKey.find("Serial Number="),
                         withoutSerialKey.find("\r\n", withoutSerialKey.find("Serial Number=")) +
                             2 - withoutSerialKey.find("Serial Number="));
  StampValues emptySerial = values;
  // A key that is present but empty gets its own code, 422, apart from a missing key, 421.
  emptySerial[kSerialNumberIndex] = "";
  const std::string form = MultipartType();

  // Refusals of a request that reached the script still get HTTP 200, with the error code in the
  // reply line. Only faults of method, path, framing or length carry that code as the HTTP status
  // as well.
  const struct {
    const char* name;
    std::string request;
    int status;
    std::string reply;
  } cases[] = {
      {"a form that is not multipart",
       PostRequest("version=1.0&stamp=x", "application/x-www-form-urlencoded"), 200,
       "400 ;not a multipart registration request"},
      {"multipart without a boundary", PostRequest("--x\r\n", "multipart/form-data"), 200,
       "400 ;not a multipart registration request"},
      {"a broken multipart body", PostRequest("no parts here at all", form), 200,
       "400 ;not a multipart registration request"},
      {"no version part", PostRequest(MultipartBody({{"stamp", stamp, "R.tmp"}}), form), 200,
       "400 ;the request lacks the part version"},
      {"no stamp part", PostRequest(MultipartBody({{"version", "1.0", ""}}), form), 200,
       "400 ;the request lacks the part stamp"},
      {"two stamps",
       PostRequest(
           MultipartBody({{"version", "1.0", ""}, {"stamp", stamp, ""}, {"stamp", stamp, ""}}),
           form),
       200, "400 ;the request has more than one part stamp"},
      {"protocol version 2.0", RegistrationRequest("2.0", stamp), 200,
       "410 ;unsupported protocol version 2.0"},
      {"an empty version", RegistrationRequest("", stamp), 200,
       "410 ;unsupported protocol version (none)"},
      {"a version with control bytes", RegistrationRequest("1.0\x01x", stamp), 200,
       "410 ;unsupported protocol version 1.0?x"},
      {"a stamp without its section", RegistrationRequest("1.0", stamp.substr(9)), 200,
       "420 ;not a registration stamp"},
      {"a stamp without the key Serial Number", RegistrationRequest("1.0", withoutSerialKey), 200,
       "421 ;the stamp lacks the key Serial Number"},
      {"a stamp with an empty serial number", RegistrationRequest("1.0", StampText(emptySerial)),
       200, "422 ;the stamp has no serial number"},
      {"GET of the script", "GET /cgi-bin/ipreg.exe HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 405,
       "405 ;registrations are sent with POST"},
      {"another path",
       PostRequest(MultipartBody({{"version", "1.0", ""}, {"stamp", stamp, ""}}), form, "",
                   "/cgi-bin/other.exe"),
       404, "404 ;there is no registration script here"},
      {"a chunked body",
       "POST /cgi-bin/ipreg.exe HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + form +
           "\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
       411, "411 ;a registration must state its length (Content-Length)"},
      {"not HTTP at all", "HELLO\r\n\r\n", 400, "400 ;the request was not understood"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpAnswer answer = Exchange(receiver.url(), c.request);
    EXPECT_EQ(answer.status, c.status) << answer.head;
    EXPECT_EQ(answer.body, c.reply + "\r\n");
    if (c.status == 405) {
      // A 405 answer must name POST in Allow.
      EXPECT_EQ(answer.Header("Allow"), "POST");
    }
  }
  // None of the refused requests stored anything.
  EXPECT_EQ(StoredRows(receiver).size(), 0u);

  // The receiver still stores a valid registration after all those refusals.
  const HttpAnswer valid = Exchange(receiver.url(), RegistrationRequest("1.0", stamp));
  EXPECT_EQ(valid.ReplyLine(), kRegistered);
  EXPECT_EQ(StoredRows(receiver).size(), 1u);
  EXPECT_EQ(receiver.stop(), 0);
}

// A stamp that makes the whole registration body exactly `size` bytes.
std::string StampForBodySize(size_t size) {
  // base is the body size with no filler. Adding size minus base x's before the final CR LF makes
  // the body exactly size bytes; with a base of 4000, a size of 4096 gets 96 x's. size must be at
  // least base.
  const std::string stamp = StampText(SampleValues()) + "; ";
  const size_t base = RegistrationBody("1.0", stamp + "\r\n").size();
  return stamp + std::string(size - base, 'x') + "\r\n";
}

TEST(ReceiverTest, RefusesBodiesAboveTheLimit) {
  constexpr size_t kLimit = 4096;
  ReceiverProcess receiver({"--max-body", std::to_string(kLimit)});
  ASSERT_TRUE(receiver.running()) << receiver.log();

  const std::string atLimit = RegistrationRequest("1.0", StampForBodySize(kLimit));
  // Confirms the helper really hit the limit.
  ASSERT_NE(atLimit.find("Content-Length: 4096\r\n"), std::string::npos);
  // A body exactly at --max-body is stored; one byte more gets 413.
  EXPECT_EQ(Exchange(receiver.url(), atLimit).ReplyLine(), kRegistered);

  const std::string aboveLimit = RegistrationRequest("1.0", StampForBodySize(kLimit + 1));
  const HttpAnswer above = Exchange(receiver.url(), aboveLimit);
  EXPECT_EQ(above.status, 413);
  EXPECT_EQ(above.ReplyLine(), "413 ;the request is too large");

  // A client that waits for "100 Continue" is refused before it sends.
  const size_t headEnd = aboveLimit.find("\r\n\r\n");
  // Only the head is sent, with Expect: 100-continue. The receiver must judge by Content-Length
  // alone and answer 413 within 5 s, before any body arrives.
  const std::string head = aboveLimit.substr(0, headEnd) + "\r\nExpect: 100-continue\r\n\r\n";
  const HttpAnswer early = Exchange(receiver.url(), head, 5000);
  EXPECT_EQ(early.status, 413) << early.head;

  // A megabyte is read and dropped, not kept; the receiver goes on.
  TempDir dir;
  const std::string big = dir.WriteFile("big.tmp", std::string(1 << 20, 'x'));
  const CurlAnswer huge = CurlPost(receiver.url(), big);
  EXPECT_EQ(huge.status, 413);

  // Both posts at the limit are stored, and none of the refused ones.
  EXPECT_EQ(Exchange(receiver.url(), atLimit).ReplyLine(), kRegistered);
  EXPECT_EQ(StoredRows(receiver).size(), 2u);
}

// Runs SQL on the receiver's database through a connection of the test.
void Sql(const std::string& path, const char* sql) {
  // A second connection to the same file; the receiver meets the trigger on its next insert.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

TEST(ReceiverTest, AStorageFailureIsAServerErrorAndStoresNothing) {
  ReceiverProcess receiver;
  ASSERT_TRUE(receiver.running()) << receiver.log();
  const std::string request = RegistrationRequest("1.0", StampText(SampleValues()));
  // A trigger makes every insert fail with a known message, which must show up in the receiver's
  // log.
  Sql(receiver.database(),
      "CREATE TRIGGER refuse BEFORE INSERT ON registrations "
      "BEGIN SELECT RAISE(ABORT, 'disk on fire'); END");
  const HttpAnswer failed = Exchange(receiver.url(), request);
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(failed.ReplyLine(), "500 ;the registration could not be stored");
  EXPECT_EQ(StoredRows(receiver).size(), 0u);
  EXPECT_NE(receiver.log().find("disk on fire"), std::string::npos) << receiver.log();

  // Once the trigger is gone, the same request is stored.
  Sql(receiver.database(), "DROP TRIGGER refuse");
  EXPECT_EQ(Exchange(receiver.url(), request).ReplyLine(), kRegistered);
  EXPECT_EQ(StoredRows(receiver).size(), 1u);
}

TEST(ReceiverTest, SlowClientsDoNotHoldUpOthers) {
  ReceiverProcess receiver;
  ASSERT_TRUE(receiver.running()) << receiver.log();
  const std::string request = RegistrationRequest("1.0", StampText(SampleValues("slow")));
  // More stalled clients than the HTTP library has threads of its own: half
  // of them stop inside the headers, half inside the body.
  std::vector<int> stalled;
  // Twelve connections are left open with part of a request sent. Even ones stop halfway through
  // the head, odd ones at half the whole request, past the head.
  for (int i = 0; i < 12; ++i) {
    const int fd = Connect(PortOf(receiver.url()));
    ASSERT_GE(fd, 0);
    const size_t cut = i % 2 == 0 ? request.find("\r\n\r\n") / 2 : request.size() / 2;
    EXPECT_TRUE(SendAll(fd, std::string_view(request).substr(0, cut)));
    stalled.push_back(fd);
  }

  TempDir dir;
  const std::string stampFile = dir.WriteFile("R.tmp", StampText(SampleValues("quick")));
  const Clock::time_point start = Clock::now();
  const CurlAnswer answer = CurlPost(receiver.url(), stampFile);
  // Well within the 10 s a stalled client may keep its worker.
  EXPECT_LT(MillisecondsSince(start), 5000);
  EXPECT_EQ(answer.body, std::string(kRegistered) + "\r\n");

  // Closing the stalled sockets ends their requests unfinished, so only "quick" is stored.
  for (int fd : stalled) close(fd);
  const auto rows = StoredRows(receiver);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][2 + kSerialNumberIndex], "quick");
}

TEST(ReceiverTest, ClientsAtOnceAreAllStored) {
  // Eight threads post five registrations each, 40 in all.
  constexpr int kClients = 8;
  constexpr int kEach = 5;
  ReceiverProcess receiver;
  ASSERT_TRUE(receiver.running()) << receiver.log();
  // The latch holds every thread until all have started, so the requests overlap.
  std::latch start(kClients);
  std::vector<std::vector<std::string>> replies(kClients);
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    // Each thread writes only its own entry of replies, so no lock is needed.
    clients.emplace_back([&, c] {
      start.arrive_and_wait();
      for (int i = 0; i < kEach; ++i) {
        const std::string serial = std::to_string(c) + "-" + std::to_string(i);
        replies[c].push_back(
            Exchange(receiver.url(), RegistrationRequest("1.0", StampText(SampleValues(serial))))
                .ReplyLine());
      }
    });
  }
  for (std::thread& client : clients) client.join();

  std::set<std::string> expected;
  for (int c = 0; c < kClients; ++c) {
    EXPECT_EQ(replies[c], std::vector<std::string>(kEach, kRegistered)) << "client " << c;
    for (int i = 0; i < kEach; ++i) expected.insert(std::to_string(c) + "-" + std::to_string(i));
  }
  std::set<std::string> serials;
  std::set<std::string> ids;
  // Distinct serials show that every registration arrived. Distinct ids show that no two rows
  // share an id.
  for (const auto& row : StoredRows(receiver)) {
    ids.insert(row[0]);
    serials.insert(row[2 + kSerialNumberIndex]);
  }
  EXPECT_EQ(serials, expected);
  EXPECT_EQ(ids.size(), expected.size());
}

// Each case starts its own receiver with test options. minimumMs is the least time the answer may
// take. A delay alone still stores the registration, while a forced status or reply stores
// nothing.
TEST(ReceiverTest, TestModesAnswerAsAskedAndStoreNothing) {
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string replyStart;
    size_t stored;
    long minimumMs;
  } cases[] = {
      {{"--status", "503"}, 503, "503 ;", 0, 0},
      {{"--status", "404"}, 404, "404 ;", 0, 0},
      {{"--reply", "0 ;thank you"}, 200, "0 ;thank you", 0, 0},
      {{"--reply", "450 ;closed for stocktaking"}, 200, "450 ;closed for stocktaking", 0, 0},
      {{"--delay-ms", "1200"}, 200, kRegistered, 1, 1200},
      {{"--delay-ms", "600", "--status", "500"}, 500, "500 ;", 0, 600},
  };
  for (const auto& c : cases) {
    // The trace shows the first option and its value.
    SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1]);
    ReceiverProcess receiver(c.arguments);
    ASSERT_TRUE(receiver.running()) << receiver.log();
    const Clock::time_point start = Clock::now();
    const HttpAnswer answer =
        Exchange(receiver.url(), RegistrationRequest("1.0", StampText(SampleValues())));
    EXPECT_GE(MillisecondsSince(start), c.minimumMs);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_TRUE(answer.ReplyLine().starts_with(c.replyStart)) << answer.body;
    EXPECT_TRUE(answer.body.ends_with("\r\n"));
    EXPECT_EQ(StoredRows(receiver).size(), c.stored);
    // Requests that are no registration are answered as always.
    EXPECT_EQ(Exchange(receiver.url(), "GET /index.html HTTP/1.1\r\nHost: x\r\n\r\n").status, 404);
  }
}

TEST(ReceiverTest, SilentNeverAnswers) {
  ReceiverProcess receiver({"--silent"});
  ASSERT_TRUE(receiver.running()) << receiver.log();
  TempDir dir;
  const std::string stampFile = dir.WriteFile("R.tmp", StampText(SampleValues()));
  const Clock::time_point start = Clock::now();
  // The later --max-time makes curl give up after 1 s instead of 20.
  const CurlAnswer gaveUp = CurlPost(receiver.url(), stampFile, {"--max-time", "1"});
  EXPECT_GE(MillisecondsSince(start), 1000);
  EXPECT_EQ(gaveUp.exit, 28);  // curl: operation timed out
  EXPECT_EQ(gaveUp.status, 0);
  EXPECT_EQ(gaveUp.body, "");
  // The worker notices that the client left and is free again.
  bool noticed = false;
  // Looks through the log up to 100 times, 20 ms apart, so for about 2 s.
  for (int i = 0; i < 100 && !noticed; ++i) {
    noticed = receiver.log().find("no answer (--silent)") != std::string::npos;
    if (!noticed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(noticed) << receiver.log();

  // A client still waiting when the receiver stops sees the connection end
  // without an answer, and the receiver does not wait for it.
  const int waiting = Connect(PortOf(receiver.url()));
  ASSERT_GE(waiting, 0);
  ASSERT_TRUE(SendAll(waiting, RegistrationRequest("1.0", StampText(SampleValues()))));
  // Gives the receiver time to take in the whole request before it stops.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const Clock::time_point stopping = Clock::now();
  EXPECT_EQ(receiver.stop(), 0);
  // Stopping must not wait on the client that the silent worker holds.
  EXPECT_LT(MillisecondsSince(stopping), 3000);
  const HttpAnswer nothing = ReadAnswer(waiting, 2000);
  // -1 and an empty head mean the connection ended without a status line.
  EXPECT_EQ(nothing.status, -1);
  EXPECT_EQ(nothing.head, "");
  char byte = 0;
  EXPECT_EQ(recv(waiting, &byte, 1, MSG_DONTWAIT), 0);  // closed, nothing more
  close(waiting);
  EXPECT_EQ(StoredRows(receiver).size(), 0u);
}

TEST(ReceiverTest, ServesHttpsWithACertificate) {
  TempDir dir;
  const std::string cert = dir.File("cert.pem");
  const std::string key = dir.File("key.pem");
  const ProgramRun openssl = RunProgram(
      {"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
       "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert});
  ASSERT_EQ(openssl.status, 0) << openssl.err;

  ReceiverProcess receiver({"--cert", cert, "--key", key});
  ASSERT_TRUE(receiver.running()) << receiver.log();
  EXPECT_TRUE(receiver.url().starts_with("https://127.0.0.1:")) << receiver.url();
  const std::string stampFile = dir.WriteFile("R.tmp", StampText(SampleValues("tls")));

  // --cacert makes curl trust the self-signed certificate.
  const CurlAnswer trusted = CurlPost(receiver.url(), stampFile, {"--cacert", cert});
  EXPECT_EQ(trusted.exit, 0);
  EXPECT_EQ(trusted.status, 200);
  EXPECT_EQ(trusted.body, std::string(kRegistered) + "\r\n");
  // Without the certificate curl does not trust the server.
  EXPECT_EQ(CurlPost(receiver.url(), stampFile).exit, 60);
  // Plain HTTP on the HTTPS port gets no answer.
  EXPECT_EQ(Exchange(receiver.url(), RegistrationRequest("1.0", "x"), 3000).status, -1);

  // Only the trusted post was stored.
  const auto rows = StoredRows(receiver);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][2 + kSerialNumberIndex], "tls");
  EXPECT_EQ(receiver.stop(), 0);
}

TEST(ReceiverTest, StopsCleanlyOnSignals) {
  // SIGTERM and SIGINT each get a fresh receiver.
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    ReceiverProcess receiver;
    ASSERT_TRUE(receiver.running()) << receiver.log();
    EXPECT_EQ(
        Exchange(receiver.url(), RegistrationRequest("1.0", StampText(SampleValues()))).ReplyLine(),
        kRegistered);
    // A client in the middle of its request does not delay the end.
    const int stalled = Connect(PortOf(receiver.url()));
    ASSERT_GE(stalled, 0);
    // Stops inside the Content-Length header name, so this request can never complete.
    SendAll(stalled, "POST /cgi-bin/ipreg.exe HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Le");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const Clock::time_point start = Clock::now();
    // Ending through either signal must give exit status 0 within 3 s.
    EXPECT_EQ(receiver.stop(signal), 0);
    EXPECT_LT(MillisecondsSince(start), 3000);
    close(stalled);
    // The registration sent before the signal is kept.
    EXPECT_EQ(StoredRows(receiver).size(), 1u);
  }
}

TEST(ReceiverTest, CommandLineMistakesEndWithUsage) {
  TempDir dir;
  const std::string db = dir.File("r.db");
  // Each list is one of the parser's refusals, run through the real program.
  const std::vector<std::string> cases[] = {
      {},
      {"serve"},
      {"serve", "--db", db, "--port", "http"},
      {"serve", "--db", db, "--cert", dir.File("cert.pem")},
      {"serve", "--db", db, "--status", "503", "--silent"},
      {"export", "--db", db, "--out"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    std::vector<std::string> argv = {ReceiverProgram()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const ProgramRun run = RunProgram(argv);
    // Usage mistakes exit with 2, with the usage text on standard error and nothing on standard
    // output.
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("usage: kerv-receiver serve"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  // Every refusal comes before a database is opened, so r.db is never created.
  EXPECT_FALSE(std::ifstream(db).good());  // nothing was created
}

TEST(ReceiverTest, RuntimeFailuresEndWithStatusOne) {
  // The first receiver holds a port, so a second serve on that port cannot bind.
  ReceiverProcess first;
  ASSERT_TRUE(first.running()) << first.log();
  TempDir dir;
  const std::string port = std::to_string(PortOf(first.url()));
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    const char* complaint;
  } cases[] = {
      {"a port in use", {"serve", "--db", dir.File("a.db"), "--port", port}, "cannot listen"},
      {"an address not of this machine",
       {"serve", "--db", dir.File("a.db"), "--port", "0", "--listen", "192.0.2.1"},
       "cannot listen"},
      {"a database in a missing directory",
       {"serve", "--db", dir.File("no/such/dir.db")},
       "cannot open the database"},
      {"a certificate that is not there",
       {"serve", "--db", dir.File("a.db"), "--port", "0", "--cert", dir.File("c.pem"), "--key",
        dir.File("k.pem")},
       "certificate"},
      {"exporting a missing database",
       {"export", "--db", dir.File("missing.db")},
       "cannot open the database"},
      {"exporting into a missing directory",
       {"export", "--db", first.database(), "--out", dir.File("no/such/out.csv")},
       "cannot write"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> argv = {ReceiverProgram()};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const ProgramRun run = RunProgram(argv);
    // Failures after parsing exit with 1 rather than 2 and name their cause on standard error.
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.err.find(c.complaint), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  // Exporting a missing database must not create it.
  EXPECT_FALSE(std::ifstream(dir.File("missing.db")).good());
  // The first receiver outlives all the failed runs.
  EXPECT_TRUE(first.running());
}

}  // namespace
