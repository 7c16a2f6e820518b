// The Internet transport against real servers on 127.0.0.1: kerv-receiver
// (plain and HTTPS with certificates made here), raw TCP listeners for
// answers no HTTP server gives, and tinyproxy in between.
#include "libs/pelt/pelt.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/receiver_process.h"
#include "support/temp_dir.h"

// Declared so that posix_spawnp in Tinyproxy can hand the test process's own environment,
// including any variables the tests have set, to the proxy it starts.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The three stage texts the progress callback is expected to receive, in this order.
// RecordProgress compares each text against kWaiting to start its cancel timer, and the progress
// test expects exactly these three stages.
constexpr const char* kConnecting = "Connecting to the registration server...";
constexpr const char* kSending = "Sending the registration...";
constexpr const char* kWaiting = "Waiting for the reply...";

// A complete stamp as the wizard writes it.
std::string ValidStamp() {
  // Joined below with CRLF after every line. The same text is written to the stamp file by
  // PeltTest and rebuilt in the multipart test's expected body, so an edit here changes both sides
  // alike.
  const char* lines[] = {"[STAMP]",
                         "Run Count=1",
                         "FirstName=Ada",
                         "Initial=B",
                         "LastName=Lovelace",
                         "Company=",
                         "Address=1 Main Street",
                         "address2=",
                         "City=Springfield",
                         "Country=USA",
                         "State=IL",
                         "Zip=62701",
                         "Phone=555-0100",
                         "Phone Extension=",
                         "Email=ada@example.com",
                         "Email2=",
                         "Gender=FEMALE",
                         "Address Type=HOME",
                         "Phone Type=HOME",
                         "Use=PERSONAL",
                         "Serial Number=1234-5678-90",
                         "Kerv EXE type=WIN32",
                         "Kerv EXE Version=1.0.0.1",
                         "Kerv Source=IP",
                         "q_350-857-421=0,2",
                         "q_371-857-435=-1",
                         "q_371-857-438=-1",
                         "q_371-857-455=-1",
                         "q_371-857-519=3",
                         "q_371-857-402=-1",
                         "q_371-857-457=-1",
                         "q_371-857-436=-1",
                         "q_371-857-458=-1",
                         "q_371-857-456=-1",
                         "q_371-857-437=-1",
                         "q_371-857-440=-1",
                         "q_371-857-416=-1",
                         "q_371-857-422=1"};
  std::string stamp;
  for (const char* line : lines) stamp += std::string(line) + "\r\n";
  return stamp;
}

// The result of one PeltTransmit call: code is its return value (-1 until it is set), status and
// reply are copies of the two text buffers, and seconds is the wall time of the call on the steady
// clock.
struct Outcome {
  int code = -1;
  std::string status;
  std::string reply;
  double seconds = 0;
};

// Calls PeltTransmit with version "1.0" and two zeroed buffers of PELT_TEXT_SIZE bytes. Progress
// defaults to no callback, so most tests see only the result.
Outcome Send(const std::string& url, const std::string& stampPath,
             PeltProgressCallback progress = nullptr) {
  // Zeroed so that, if the transport writes nothing into them, both buffers still hold empty
  // strings and the terminator checks below pass.
  char status[PELT_TEXT_SIZE] = {};
  char reply[PELT_TEXT_SIZE] = {};
  const Clock::time_point start = Clock::now();
  Outcome outcome;
  outcome.code = PeltTransmit("1.0", stampPath.c_str(), url.c_str(), progress, status, reply);
  // Timed around the call alone, so the timeout and connect tests can bound how long the transport
  // itself took.
  outcome.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // Both texts must be ended within their buffers whatever happened.
  EXPECT_NE(std::find(status, status + PELT_TEXT_SIZE, '\0'), status + PELT_TEXT_SIZE);
  EXPECT_NE(std::find(reply, reply + PELT_TEXT_SIZE, '\0'), reply + PELT_TEXT_SIZE);
  outcome.status = status;
  outcome.reply = reply;
  return outcome;
}

// A port nothing listens on (just freed by the system).
int FreePort() {
  // Binding with sin_port left at 0 by address{} lets the system pick an unused loopback port.
  // getsockname reads the number back, and the socket is closed, so nothing listens on it
  // afterwards.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

bool Accepts(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return connected;
}

std::string UrlFor(int port, const char* scheme = "http") {
  return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + "/cgi-bin/ipreg.exe";
}

// ru_maxrss is the process's peak resident size so far (kilobytes on Linux). It never falls, so
// the difference across one call bounds how far that call raised the peak.
long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A TCP listener on 127.0.0.1 that gives every connection the same bytes:
// it reads the request (headers and Content-Length body), writes `head`,
// `filler` bytes of 'x' and `tail`, and closes. With `stall` it reads and
// writes nothing and keeps the connection open until it is destroyed.
class RawServer {
 public:
  // Every field has a default, so both {head} or {head, filler, tail} and the designated {.stall =
  // true} build an Answer. Head, filler and tail are written in that order.
  struct Answer {
    std::string head = {};
    std::size_t filler = 0;
    std::string tail = {};
    bool stall = false;
  };

  // Binds an ephemeral loopback port, listens with a backlog of 8 and reads the port back. On any
  // failure it returns early with port_ 0 and no thread, so the destructor's joinable check skips
  // the join.
  explicit RawServer(Answer answer) : answer_(std::move(answer)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    // Started last, once port_ is known. The thread captures `this`, so the object must stay where
    // it is; copying is deleted, which also removes the implicit move, and the tests therefore
    // emplace it.
    thread_ = std::thread([this] { Serve(); });
  }
  // stop_ is set first so that WaitReadable, the stall loop and SendAll all return within about 20
  // ms. The listener is closed only after the server thread has been joined and no longer uses it.
  ~RawServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    close(listener_);
  }
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  int port() const { return port_; }
  // The last request received, headers and body.
  std::string request() const {
    // The lock is needed because ReadRequest stores request_ on the server thread while the test
    // thread reads it.
    std::lock_guard<std::mutex> lock(mutex_);
    return request_;
  }

 private:
  // Waits for `fd` to be readable until stopped; false when stopped.
  bool WaitReadable(int fd) const {
    // Polls in 20 ms slices rather than blocking, so a stop_ set by the destructor is seen
    // quickly. On the listener, readable means a connection is waiting to be accepted.
    pollfd waiting{fd, POLLIN, 0};
    while (!stop_) {
      if (poll(&waiting, 1, 20) > 0) return true;
    }
    return false;
  }

  // Serves connections one after another on a single thread; a failed accept just goes back to
  // waiting.
  void Serve() {
    while (WaitReadable(listener_)) {
      const int connection = accept(listener_, nullptr, nullptr);
      if (connection < 0) continue;
      // A stalled connection is neither read nor answered. A client starting TLS on it never
      // completes the handshake, which the connect-timeout case relies on.
      if (answer_.stall) {
        while (!stop_) usleep(10000);
      } else {
        ReadRequest(connection);
        Write(connection);
      }
      close(connection);
    }
  }

  // wanted stays npos until the blank line after the headers arrives; then it becomes the header
  // length plus Content-Length. For example, headers ending at offset 200 with "Content-Length:
  // 1000" give 200 + 4 + 1000 = 1204. The 16 skips "Content-Length: ". A length found past headEnd
  // (npos compares larger) counts as no body.
  void ReadRequest(int connection) {
    std::string received;
    std::size_t wanted = std::string::npos;
    char buffer[4096];
    while (received.size() < wanted && WaitReadable(connection)) {
      const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
      // Zero means the client closed its end and a negative value is an error; either one ends
      // reading with whatever has arrived.
      if (got <= 0) break;
      received.append(buffer, static_cast<std::size_t>(got));
      const std::size_t headEnd = received.find("\r\n\r\n");
      if (wanted == std::string::npos && headEnd != std::string::npos) {
        const std::size_t length = received.find("Content-Length: ");
        wanted = headEnd + 4 +
                 (length < headEnd ? std::strtoul(received.c_str() + length + 16, nullptr, 10) : 0);
      }
    }
    // Stored even when incomplete. With no connection at all, request_ keeps its empty default,
    // which the early-cancel test checks.
    std::lock_guard<std::mutex> lock(mutex_);
    request_ = received;
  }

  // The filler goes out in slices of 64 KiB of 'x', so even a filler of SIZE_MAX needs no large
  // buffer. Writing stops at the first failed send, for example once the client closes after
  // reading the reply line; the tail is sent only after the whole filler.
  void Write(int connection) const {
    if (!SendAll(connection, answer_.head)) return;
    const std::string chunk(64 * 1024, 'x');
    for (std::size_t left = answer_.filler; left > 0;) {
      const std::size_t part = std::min(left, chunk.size());
      if (!SendAll(connection, std::string_view(chunk).substr(0, part))) return;
      left -= part;
    }
    SendAll(connection, answer_.tail);
  }

  // Loops over partial sends. MSG_NOSIGNAL turns a write to a closed peer into an error return
  // instead of SIGPIPE in the test process. It returns true only if every byte went out, and false
  // when stopped early.
  bool SendAll(int connection, std::string_view bytes) const {
    while (!bytes.empty() && !stop_) {
      const ssize_t sent = send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return bytes.empty();
  }

  Answer answer_;
  int listener_ = -1;
  int port_ = 0;
  // Atomic because the destructor writes it on the test thread while the server thread reads it.
  std::atomic<bool> stop_{false};
  std::thread thread_;
  // Mutable so that the const request() can lock it.
  mutable std::mutex mutex_;
  std::string request_;
};

// OkHead(15) announces a body of 15 bytes, matching "0 ;registered\r\n": 13 characters plus CRLF.
std::string OkHead(std::size_t bodyLength) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
         std::to_string(bodyLength) + "\r\n\r\n";
}

// What a progress callback was told, and when; a plain function pointer
// cannot carry state, so the tests share this one.
struct ProgressLog {
  // One entry for every callback invocation, including those with a null text; stages holds only
  // the non-null texts.
  std::vector<Clock::time_point> calls;
  std::vector<std::string> stages;
  // Once "Waiting" has lasted this long, the callback asks to stop.
  std::optional<std::chrono::milliseconds> cancelAfterWaiting;
  // The time of the latest kWaiting text; the cancel delay is counted from it.
  Clock::time_point waitingSince;
  Clock::time_point cancelledAt;
  bool cancelled = false;

  // Returns the longest interval between consecutive calls in milliseconds, or 0 with fewer than
  // two calls.
  long LargestGapMs() const {
    long largest = 0;
    for (std::size_t i = 1; i < calls.size(); ++i) {
      const auto gap =
          std::chrono::duration_cast<std::chrono::milliseconds>(calls[i] - calls[i - 1]);
      largest = std::max(largest, static_cast<long>(gap.count()));
    }
    return largest;
  }
};

// A single global, since the callback is a plain function pointer. It is reset in SetUp and before
// each case of the argument test.
ProgressLog progressLog;

// Returns 1 to ask the transport to stop. The cancel check runs on every tick, including those
// with a null text. For example, with 500 ms set and waiting begun at t=0, a tick at 480 ms
// continues and one at 520 ms cancels.
int RecordProgress(const char* text) {
  const Clock::time_point now = Clock::now();
  progressLog.calls.push_back(now);
  if (text != nullptr) {
    progressLog.stages.emplace_back(text);
    // Each new kWaiting text restarts the cancel delay.
    if (progressLog.stages.back() == kWaiting) progressLog.waitingSince = now;
  }
  if (progressLog.cancelAfterWaiting && !progressLog.stages.empty() &&
      progressLog.stages.back() == kWaiting &&
      now - progressLog.waitingSince >= *progressLog.cancelAfterWaiting) {
    progressLog.cancelled = true;
    // Taken just before returning 1, so the test measures only how long PeltTransmit needed to
    // return after being asked to stop.
    progressLog.cancelledAt = Clock::now();
    return 1;
  }
  return 0;
}

// Sets (or, with nullptr, removes) an environment variable for the life of
// the object.
class ScopedEnvironment {
 public:
  // The previous value is copied before setenv or unsetenv changes it; the destructor restores it,
  // or unsets the variable if there was none. Destruction runs in reverse order, so nested objects
  // for one name, such as noProxy and then direct, unwind correctly.
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* previous = std::getenv(name)) previous_ = previous;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    if (previous_) {
      setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

class PeltTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh log, so a cancel delay or calls left from an earlier test cannot reach this one.
    progressLog = ProgressLog();
    ASSERT_FALSE(dir_.path().empty());
  }
  void TearDown() override {
    // Puts the transport's process-wide settings back to zero limits and no extra authority, the
    // values tests use for anything they do not set, so each test starts alike.
    PeltSetTimeouts(0, 0, 0);
    PeltSetCertificateAuthority(nullptr);
  }

  TempDir dir_;
  // Members are initialised in declaration order, so dir_ exists before the stamp is written. This
  // file name is the one that must appear as the filename in the multipart body.
  const std::string stamp_ = dir_.WriteFile("REG4F2A.tmp", ValidStamp());
  // Whatever proxy the machine has, these tests talk to 127.0.0.1 directly.
  ScopedEnvironment noHttpProxy_{"http_proxy", nullptr};
  ScopedEnvironment noHttpsProxy_{"https_proxy", nullptr};
  ScopedEnvironment noUpperHttpsProxy_{"HTTPS_PROXY", nullptr};
  ScopedEnvironment noAllProxy_{"all_proxy", nullptr};
  ScopedEnvironment noUpperAllProxy_{"ALL_PROXY", nullptr};
};

// Even 404 and 500 answers return PELT_OK; the HTTP outcome appears only in the status text.
TEST_F(PeltTest, ReceiverAnswersComeBackAsStatusAndReplyLine) {
  struct Case {
    std::vector<std::string> arguments;
    const char* status;
    const char* reply;  // nullptr: whatever the receiver says
  };
  // For error statuses the reply is left unchecked, since its body depends on the receiver.
  const Case cases[] = {
      {{}, "200 OK", "0 ;registered"},
      {{"--reply", "450 ;refused"}, "200 OK", "450 ;refused"},
      {{"--status", "404"}, "404 Not Found", nullptr},
      {{"--status", "500"}, "500 Internal Server Error", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    ReceiverProcess receiver(c.arguments);
    ASSERT_TRUE(receiver.running());
    const Outcome outcome = Send(receiver.url(), stamp_);
    EXPECT_EQ(outcome.code, PELT_OK);
    EXPECT_EQ(outcome.status, c.status);
    if (c.reply != nullptr) {
      EXPECT_EQ(outcome.reply, c.reply);
    }
  }
}

TEST_F(PeltTest, RequestIsTheDocumentedMultipartPost) {
  RawServer server({OkHead(15) + "0 ;registered\r\n"});
  const Outcome outcome = Send(UrlFor(server.port()), stamp_);
  ASSERT_EQ(outcome.code, PELT_OK);
  const std::string request = server.request();
  const std::size_t headEnd = request.find("\r\n\r\n");
  ASSERT_NE(headEnd, std::string::npos);
  // Keeping the CRLF of the last header lets every header be found as "\r\nName: value\r\n".
  const std::string head = request.substr(0, headEnd + 2);
  EXPECT_TRUE(head.starts_with("POST /cgi-bin/ipreg.exe HTTP/1.1\r\n")) << head;
  EXPECT_NE(head.find("\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n"),
            std::string::npos);
  EXPECT_NE(head.find("\r\nUser-Agent: kerv32-pelt/1.0\r\n"), std::string::npos) << head;
  // The request must not ask for an interim 100 answer before its body; RawServer never sends one.
  EXPECT_EQ(head.find("Expect:"), std::string::npos) << head;
  const std::string typeStart = "\r\nContent-Type: multipart/form-data; boundary=";
  const std::size_t type = head.find(typeStart);
  ASSERT_NE(type, std::string::npos) << head;
  const std::size_t boundaryStart = type + typeStart.size();
  // In the body each delimiter is "--" plus the boundary. A boundary "abc" gives "--abc" before
  // each part and "--abc--" at the end.
  const std::string boundary =
      "--" + head.substr(boundaryStart, head.find("\r\n", boundaryStart) - boundaryStart);

  // The body: the two parts in order, then the closing delimiter.
  const std::string body = request.substr(headEnd + 4);
  const std::string expected = boundary +
                               "\r\n"
                               "Content-Disposition: form-data; name=\"version\"\r\n"
                               "\r\n"
                               "1.0\r\n" +
                               boundary +
                               "\r\n"
                               "Content-Disposition: form-data; name=\"stamp\"; "
                               "filename=\"REG4F2A.tmp\"\r\n"
                               "Content-Type: text/plain\r\n"
                               "\r\n" +
                               ValidStamp() + "\r\n" + boundary + "--\r\n";
  EXPECT_EQ(body, expected);
}

TEST_F(PeltTest, ProgressReportsEachStageInOrderAndKeepsTicking) {
  // A 300 ms delay keeps the transport in the waiting stage long enough to count its ticks.
  ReceiverProcess receiver({"--delay-ms", "300"});
  ASSERT_TRUE(receiver.running());
  const Outcome outcome = Send(receiver.url(), stamp_, &RecordProgress);
  EXPECT_EQ(outcome.code, PELT_OK);
  EXPECT_EQ(outcome.reply, "0 ;registered");
  EXPECT_EQ(progressLog.stages, (std::vector<std::string>{kConnecting, kSending, kWaiting}));
  // 300 ms of waiting with a call at least every 100 ms.
  EXPECT_GE(progressLog.calls.size(), 4u);
  EXPECT_LT(progressLog.LargestGapMs(), 100);
}

TEST_F(PeltTest, CallbackCancelsASlowServerPromptly) {
  ReceiverProcess receiver({"--delay-ms", "5000"});
  ASSERT_TRUE(receiver.running());
  // The cancel comes 500 ms into waiting, while the receiver holds its answer for 5 s, so only the
  // callback can end the call early.
  progressLog.cancelAfterWaiting = std::chrono::milliseconds(500);
  const Outcome outcome = Send(receiver.url(), stamp_, &RecordProgress);
  const Clock::time_point returned = Clock::now();
  EXPECT_EQ(outcome.code, PELT_ERR_CANCELLED);
  ASSERT_TRUE(progressLog.cancelled);
  const auto afterCancel =
      std::chrono::duration_cast<std::chrono::milliseconds>(returned - progressLog.cancelledAt);
  EXPECT_LT(afterCancel.count(), 1000);
  EXPECT_LT(progressLog.LargestGapMs(), 100);
  // Records the measured values in the test report.
  RecordProperty("largest_gap_ms", static_cast<int>(progressLog.LargestGapMs()));
  RecordProperty("return_after_cancel_ms", static_cast<int>(afterCancel.count()));
}

TEST_F(PeltTest, CallbackCanStopBeforeAnythingIsSent) {
  RawServer server({OkHead(15) + "0 ;registered\r\n"});
  // The callback refuses on its first call. An empty request shows that no bytes reached the
  // server.
  const Outcome outcome = Send(UrlFor(server.port()), stamp_, [](const char*) -> int { return 1; });
  EXPECT_EQ(outcome.code, PELT_ERR_CANCELLED);
  EXPECT_EQ(server.request(), "");
}

TEST_F(PeltTest, TimeOutsEndTheExchange) {
  struct Case {
    const char* name;
    std::vector<std::string> receiverArguments;  // empty: a TLS server that never speaks
    long connectMs, idleMs, totalMs;
    int expected;
  };
  // Each case sets only one limit. An elapsed time between 1.4 and 4.0 s shows that the 1500 ms
  // limit ended the exchange, not some other cause.
  const Case cases[] = {
      {"silent server", {"--silent"}, 0, 1500, 0, PELT_ERR_IDLE_TIMEOUT},
      {"slow server", {"--delay-ms", "5000"}, 0, 0, 1500, PELT_ERR_TOTAL_TIMEOUT},
      {"stalled handshake", {}, 1500, 0, 0, PELT_ERR_CONNECT_TIMEOUT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Optional, so each case starts only the server it needs. RawServer cannot be copied or moved,
    // so it is emplaced in place.
    std::optional<ReceiverProcess> receiver;
    std::optional<RawServer> stalled;
    std::string url;
    if (c.receiverArguments.empty()) {
      // An https URL to a server that never speaks leaves the TLS handshake unfinished, which
      // counts against the connect limit.
      stalled.emplace(RawServer::Answer{.stall = true});
      url = UrlFor(stalled->port(), "https");
    } else {
      receiver.emplace(c.receiverArguments);
      ASSERT_TRUE(receiver->running());
      url = receiver->url();
    }
    PeltSetTimeouts(c.connectMs, c.idleMs, c.totalMs);
    const Outcome outcome = Send(url, stamp_);
    EXPECT_EQ(outcome.code, c.expected);
    EXPECT_GE(outcome.seconds, 1.4);
    EXPECT_LT(outcome.seconds, 4.0);
  }
}

TEST_F(PeltTest, UnusableArgumentsAreRefusedBeforeAnyConnection) {
  const std::string url = UrlFor(FreePort());
  const std::string directory = dir_.path();
  const std::string tooLarge = dir_.WriteFile("REGBIG.tmp", std::string(64 * 1024 + 1, 'x'));
  char status[PELT_TEXT_SIZE] = {};
  char reply[PELT_TEXT_SIZE] = {};
  struct Case {
    const char* version;
    const char* stamp;
    const char* url;
    char* status;
    char* reply;
    int expected;
  };
  // The stamp errors cover an empty path, a missing file, a directory and a file one byte over 64
  // KiB. The URL errors cover an empty URL, no scheme, no host, a port above 65535 and a space in
  // the path. Other schemes give PELT_ERR_SCHEME.
  const Case cases[] = {
      {nullptr, stamp_.c_str(), url.c_str(), status, reply, PELT_ERR_ARGUMENT},
      {"1.0", nullptr, url.c_str(), status, reply, PELT_ERR_ARGUMENT},
      {"1.0", stamp_.c_str(), nullptr, status, reply, PELT_ERR_ARGUMENT},
      {"1.0", stamp_.c_str(), url.c_str(), nullptr, reply, PELT_ERR_ARGUMENT},
      {"1.0", stamp_.c_str(), url.c_str(), status, nullptr, PELT_ERR_ARGUMENT},
      {"1.0", "", url.c_str(), status, reply, PELT_ERR_STAMP},
      {"1.0", "/nonexistent/REG0000.tmp", url.c_str(), status, reply, PELT_ERR_STAMP},
      {"1.0", directory.c_str(), url.c_str(), status, reply, PELT_ERR_STAMP},
      {"1.0", tooLarge.c_str(), url.c_str(), status, reply, PELT_ERR_STAMP},
      {"1.0", stamp_.c_str(), "", status, reply, PELT_ERR_URL},
      {"1.0", stamp_.c_str(), "register.example.com/cgi-bin/ipreg.exe", status, reply,
       PELT_ERR_URL},
      {"1.0", stamp_.c_str(), "http://", status, reply, PELT_ERR_URL},
      {"1.0", stamp_.c_str(), "http://127.0.0.1:99999/", status, reply, PELT_ERR_URL},
      {"1.0", stamp_.c_str(), "http://127.0.0.1/a b", status, reply, PELT_ERR_URL},
      {"1.0", stamp_.c_str(), "ftp://127.0.0.1/cgi-bin/ipreg.exe", status, reply, PELT_ERR_SCHEME},
      {"1.0", stamp_.c_str(), "file:///etc/hostname", status, reply, PELT_ERR_SCHEME},
      {"1.0", stamp_.c_str(), "gopher2://127.0.0.1/", status, reply, PELT_ERR_SCHEME},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stamp ? c.stamp : "(null)") + " " + (c.url ? c.url : "(null)"));
    progressLog = ProgressLog();
    EXPECT_EQ(PeltTransmit(c.version, c.stamp, c.url, &RecordProgress, c.status, c.reply),
              c.expected);
    // No callback call at all shows that each refusal came before any connection was attempted.
    EXPECT_TRUE(progressLog.calls.empty());
  }
}

TEST_F(PeltTest, NobodyListeningIsAConnectFailure) {
  // Nothing listens on the freed port, so the connect is refused at once rather than waiting for a
  // timeout.
  const Outcome outcome = Send(UrlFor(FreePort()), stamp_);
  EXPECT_EQ(outcome.code, PELT_ERR_CONNECT);
  EXPECT_LT(outcome.seconds, 5.0);
}

TEST_F(PeltTest, OddAnswersAreReadWithinBounds) {
  const std::size_t tenMiB = 10 * 1024 * 1024;
  // 2000 headers of 55 to 58 bytes each, about 115,000 bytes in all, before the real
  // Content-Length.
  std::string manyHeaders = "HTTP/1.1 200 OK\r\n";
  for (int i = 0; i < 2000; ++i) {
    manyHeaders += "X-Padding-" + std::to_string(i) + ": " + std::string(40, 'p') + "\r\n";
  }
  manyHeaders += "Content-Length: 15\r\n\r\n0 ;registered\r\n";
  struct Case {
    const char* name;
    RawServer::Answer answer;
    int expected;
    const char* status;
    std::string reply;
  };
  // The 10 MiB case sends the reply line and then filler; the endless one sends SIZE_MAX bytes
  // with no length, ending only when the client stops reading. The 10002 bytes announced are 10000
  // x's plus CRLF, and 255 x's are expected back. In the last case the interim 100 answer is
  // skipped, the HTTP/1.0 status is used, and the reply line ends at a bare LF.
  const Case cases[] = {
      {"not HTTP", {"hello\r\n\r\n"}, PELT_ERR_MALFORMED_ANSWER, "", ""},
      {"closed without a word", {""}, PELT_ERR_CONNECTION_LOST, "", ""},
      {"100 KiB of headers", {manyHeaders}, PELT_ERR_MALFORMED_ANSWER, "", ""},
      {"10 MiB after the reply line",
       {OkHead(15 + tenMiB) + "0 ;registered\r\n", tenMiB},
       PELT_OK,
       "200 OK",
       "0 ;registered"},
      {"an endless body",
       {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n0 ;registered\r\n", SIZE_MAX},
       PELT_OK,
       "200 OK",
       "0 ;registered"},
      {"a reply line of 10000 bytes",
       {OkHead(10002), 10000, "\r\n"},
       PELT_OK,
       "200 OK",
       std::string(255, 'x')},
      {"empty body", {OkHead(0)}, PELT_OK, "200 OK", ""},
      {"HTTP/1.0, LF alone, interim answer first",
       {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.0 202 Accepted\r\n\r\n0 ;queued\nmore\n"},
       PELT_OK,
       "202 Accepted",
       "0 ;queued"},
  };
  {
    // The first exchange of the process sets up libcurl and OpenSSL; only
    // what comes after it is measured.
    RawServer warmUp({OkHead(0)});
    ASSERT_EQ(Send(UrlFor(warmUp.port()), stamp_).code, PELT_OK);
  }
  // A body that is never cut short would end here rather than at the test's limit.
  PeltSetTimeouts(0, 0, 10000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawServer server(c.answer);
    // Read before the call, so the check below compares only this answer's effect on the peak.
    const long peakBefore = PeakResidentKiB();
    const Outcome outcome = Send(UrlFor(server.port()), stamp_);
    EXPECT_EQ(outcome.code, c.expected);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.reply, c.reply);
    // Nothing of the answer is kept beyond its first line.
    EXPECT_LT(PeakResidentKiB() - peakBefore, 2 * 1024);
  }
}

// Certificates made with the openssl command: an authority, server
// certificates it signs for 127.0.0.1 and for another host, and a
// self-signed one for 127.0.0.1.
class Certificates {
 public:
  // ok_ is true only if all four openssl runs succeed. && stops at the first failure, and "ca"
  // comes first because both Sign calls need its key and certificate.
  Certificates() {
    ok_ = Make("ca", {"-x509", "-subj", "/CN=Kerv Test Authority", "-addext",
                      "basicConstraints=critical,CA:TRUE", "-addext",
                      "keyUsage=critical,keyCertSign,cRLSign"}) &&
          Sign("server", "127.0.0.1", "subjectAltName=IP:127.0.0.1,DNS:localhost") &&
          Sign("elsewhere", "register.example.com", "subjectAltName=DNS:register.example.com") &&
          Make("selfsigned", {"-x509", "-subj", "/CN=127.0.0.1", "-addext",
                              "subjectAltName=IP:127.0.0.1,DNS:localhost"});
  }
  bool ok() const { return ok_; }
  std::string Pem(const std::string& name) const { return dir_.File(name + ".pem"); }
  std::string Key(const std::string& name) const { return dir_.File(name + ".key"); }

 private:
  // A key and a certificate (or a request, without -x509) named `name`.
  bool Make(const std::string& name, std::vector<std::string> options) {
    std::vector<std::string> argv = {
        "openssl",
        "req",
        "-new",
        "-newkey",
        "ec",
        "-pkeyopt",
        "ec_paramgen_curve:prime256v1",
        "-nodes",
        "-days",
        "2",
        "-keyout",
        Key(name),
        "-out",
        options.front() == "-x509" ? Pem(name) : dir_.File(name + ".csr")};
    argv.insert(argv.end(), options.begin(), options.end());
    return RunProgram(argv).status == 0;
  }

  // Makes a key and request under the given common name, then has the "ca" authority sign it with
  // the alternative names from an extension file.
  bool Sign(const std::string& name, const std::string& commonName, const std::string& altNames) {
    const std::string extensions = dir_.WriteFile(name + ".ext", altNames + "\n");
    return Make(name, {"-subj", "/CN=" + commonName}) &&
           RunProgram({"openssl", "x509", "-req", "-in", dir_.File(name + ".csr"), "-CA", Pem("ca"),
                       "-CAkey", Key("ca"), "-CAcreateserial", "-days", "2", "-extfile", extensions,
                       "-out", Pem(name)})
                   .status == 0;
  }

  TempDir dir_;
  bool ok_ = false;
};

TEST_F(PeltTest, HttpsServersAreVerified) {
  const Certificates certificates;
  ASSERT_TRUE(certificates.ok());
  struct Case {
    const char* server;     // its certificate
    const char* authority;  // trusted by the client; nullptr: the system's
    int expected;
  };
  // "elsewhere" is signed by the trusted authority but named for another host, so the host check
  // fails. The self-signed one is untrusted even with "ca" trusted. With nullptr the test
  // authority is not among those trusted.
  const Case cases[] = {
      {"server", "ca", PELT_OK},
      {"server", nullptr, PELT_ERR_CERT_UNTRUSTED},
      {"selfsigned", "ca", PELT_ERR_CERT_UNTRUSTED},
      {"elsewhere", "ca", PELT_ERR_CERT_HOST},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.server) + " trusting " + (c.authority ? c.authority : "system"));
    ReceiverProcess receiver(
        {"--cert", certificates.Pem(c.server), "--key", certificates.Key(c.server)});
    ASSERT_TRUE(receiver.running());
    ASSERT_TRUE(receiver.url().starts_with("https://")) << receiver.url();
    PeltSetCertificateAuthority(c.authority ? certificates.Pem(c.authority).c_str() : nullptr);
    const Outcome outcome = Send(receiver.url(), stamp_);
    EXPECT_EQ(outcome.code, c.expected);
    if (c.expected == PELT_OK) {
      EXPECT_EQ(outcome.status, "200 OK");
      EXPECT_EQ(outcome.reply, "0 ;registered");
    }
  }
}

TEST_F(PeltTest, HttpsToAPlainServerIsATlsFailure) {
  ReceiverProcess receiver;
  ASSERT_TRUE(receiver.running());
  ASSERT_TRUE(receiver.url().starts_with("http://")) << receiver.url();
  const std::string https = "https://" + receiver.url().substr(7);
  EXPECT_EQ(Send(https, stamp_).code, PELT_ERR_TLS);
}

// tinyproxy in the foreground on a port of its own, logging into `dir`.
class Tinyproxy {
 public:
  // The config binds to loopback only. -d keeps tinyproxy in the foreground, so pid_ is the proxy
  // itself and Stop can end it with SIGTERM and waitpid.
  explicit Tinyproxy(const TempDir& dir) : log_(dir.File("tinyproxy.log")) {
    port_ = FreePort();
    const std::string config = dir.WriteFile(
        "tinyproxy.conf", "Port " + std::to_string(port_) +
                              "\nListen 127.0.0.1\nAllow 127.0.0.1\nTimeout 30\nMaxClients 10\n"
                              "LogLevel Info\nLogFile \"" +
                              log_ + "\"\n");
    std::vector<std::string> argv = {"tinyproxy", "-d", "-c", config};
    std::vector<char*> pointers = TextPointers(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both stdout and stderr go to /dev/null.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "tinyproxy", &actions, nullptr, pointers.data(), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // Polls every 20 ms for up to 5000 ms (250 tries) until the port accepts; a failed spawn
    // leaves pid_ at -1 and skips the wait.
    for (int waited = 0; pid_ > 0 && !Accepts(port_) && waited < 5000; waited += 20) {
      usleep(20000);
    }
  }
  ~Tinyproxy() { Stop(); }
  Tinyproxy(const Tinyproxy&) = delete;
  Tinyproxy& operator=(const Tinyproxy&) = delete;

  bool running() const { return pid_ > 0 && Accepts(port_); }
  int port() const { return port_; }
  std::string Log() const { return TempDir::ReadFile(log_); }
  // Safe to call twice: after the first call pid_ is -1, so the destructor's call returns at once.
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  std::string log_;
  int port_ = 0;
  pid_t pid_ = -1;
};

TEST_F(PeltTest, ProxyFromTheEnvironmentIsUsed) {
  ReceiverProcess receiver;
  ASSERT_TRUE(receiver.running());
  Tinyproxy proxy(dir_);
  ASSERT_TRUE(proxy.running());
  const std::string proxyUrl = "http://127.0.0.1:" + std::to_string(proxy.port());
  ScopedEnvironment httpProxy("http_proxy", proxyUrl.c_str());
  ScopedEnvironment noProxy("no_proxy", nullptr);
  ScopedEnvironment noUpperProxy("NO_PROXY", nullptr);

  Outcome outcome = Send(receiver.url(), stamp_);
  EXPECT_EQ(outcome.code, PELT_OK);
  EXPECT_EQ(outcome.reply, "0 ;registered");
  // Through a proxy the request line carries the full URL, so finding it in the proxy's log shows
  // the request went that way.
  EXPECT_NE(proxy.Log().find("POST " + receiver.url()), std::string::npos) << proxy.Log();

  proxy.Stop();
  // With the proxy gone and http_proxy still set, the failure is reported as a proxy error rather
  // than the receiver's answer.
  EXPECT_EQ(Send(receiver.url(), stamp_).code, PELT_ERR_PROXY);

  // Hosts named in no_proxy are reached directly.
  ScopedEnvironment direct("no_proxy", "localhost,127.0.0.1");
  outcome = Send(receiver.url(), stamp_);
  EXPECT_EQ(outcome.code, PELT_OK);
  EXPECT_EQ(outcome.reply, "0 ;registered");
}

}  // namespace
