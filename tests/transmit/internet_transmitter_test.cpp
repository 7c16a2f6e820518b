// Registration over the Internet in this process: the classification of
// every outcome, and whole attempts against small servers on 127.0.0.1 (one
// that answers as told, one that never answers, none at all), with the
// status window, its Cancel, the problem dialog and the stamp file's end.
#include "transmit/internet_transmitter.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/dialog_backend.h"
#include "platform/navigation.h"
#include "resources/dialog_templates.h"
#include "support/temp_dir.h"

namespace {

TEST(InternetResultText, EveryOutcomeHasItsTextAndCode) {
  // A 200-character reply, longer than the 64-byte text buffer below, so the last row checks that
  // the text is cut to 63 characters plus the terminator.
  const std::string longReply = "500" + std::string(197, 'x');
  struct Case {
    int result;
    const char* status;
    const char* reply;
    const char* text;
    int code;
  };
  // The rows show how outcomes are classified. A nonzero result is an access error (-2) whatever
  // the server said. Otherwise, statuses 404 and 599 are server errors (-3), even with a leading
  // blank. Otherwise, replies starting 450 or 500 are refusals (-4) that keep the reply as their
  // text. Status 600, an empty status or reply 399 count as success (1).
  const Case cases[] = {
      {12, "200 OK", "0 ;registered", "12 ;internet access error", -2},
      {-7, "", "", "-7 ;internet access error", -2},
      {0, "404 Not Found", "", "404 Not Found; internet server error", -3},
      {0, "599 Odd", "0 ;registered", "599 Odd; internet server error", -3},
      {0, "200 OK", "450 ;refused", "450 ;refused", -4},
      {0, "600 Beyond", "", "0 ;successful transmission", 1},
      {0, "", "", "0 ;successful transmission", 1},
      {0, "200 OK", "399 ;almost", "0 ;successful transmission", 1},
      {0, " 404 with a blank first", "", " 404 with a blank first; internet server error", -3},
      {0, "", longReply.c_str(), "", -4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.result) + " " + c.status + " | " + c.reply);
    char text[64];
    EXPECT_EQ(InternetResultText(c.result, c.status, c.reply, text, sizeof text), c.code);
    // The text is cut to what the record holds.
    const std::string expected = *c.text != '\0' ? c.text : longReply.substr(0, 63);
    EXPECT_EQ(text, expected);
  }
}

// A server on 127.0.0.1 that reads one request and answers it with
// `answer`, or never answers when `answer` is empty (it does not even
// accept: the connection waits in the backlog).
class LoopbackServer {
 public:
  // Binding to port 0 lets the kernel choose a free port, which getsockname reads back. On any
  // failure port_ stays 0.
  explicit LoopbackServer(std::string answer) : answer_(std::move(answer)) {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(socket_, 4) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    // An empty answer starts no thread. Connections are then never accepted and wait in the listen
    // backlog of 4.
    if (!answer_.empty()) thread_ = std::thread([this] { Serve(); });
  }
  // The socket is shut down before the join, so a Serve thread still blocked in accept returns and
  // the join does not hang.
  ~LoopbackServer() {
    ::shutdown(socket_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    ::close(socket_);
  }

  std::string Url() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/cgi-bin/ipreg.exe";
  }
  // What the client sent (once the server answered).
  const std::string& request() const { return request_; }

 private:
  void Serve() {
    const int client = ::accept(socket_, nullptr, nullptr);
    if (client < 0) return;
    char buffer[4096];
    // expected stays npos until the blank line after the headers arrives. It then becomes the full
    // request length: with "\r\n\r\n" at index 146 and Content-Length: 40, it is 146 + 4 + 40 =
    // 190.
    size_t expected = std::string::npos;
    for (;;) {
      const ssize_t got = ::read(client, buffer, sizeof buffer);
      if (got <= 0) break;
      request_.append(buffer, static_cast<size_t>(got));
      const size_t headersEnd = request_.find("\r\n\r\n");
      if (headersEnd != std::string::npos && expected == std::string::npos) {
        const size_t at = request_.find("Content-Length: ");
        const size_t bodyLength =
            at != std::string::npos ? std::strtoul(request_.c_str() + at + 16, nullptr, 10) : 0;
        expected = headersEnd + 4 + bodyLength;
      }
      // Stops once the whole request has arrived or the client closes. Reading on would wait for a
      // client that is itself waiting for the answer.
      if (request_.size() >= expected) break;
    }
    (void)!::write(client, answer_.data(), answer_.size());
    ::close(client);
  }

  std::string answer_;
  int socket_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::string request_;
};

// Plays the person: answers each modal window with the next of `answers`,
// and presses the status window's Cancel `cancels` times while the
// transmission runs.
class Person : public DialogBackend {
 public:
  // Answers are used front to back. When none are left, WaitForAction returns false.
  std::deque<UserAction> answers;
  int cancels = 0;
  std::vector<int> modalWindows;         // template numbers, 0 for a message box
  std::vector<std::string> statusLines;  // what the status line showed, each time it changed
  std::vector<std::string> problemTexts;
  std::vector<std::string> refusals;

  // Records every modal window by template number. For template 124 it also keeps the text of
  // control 209.
  bool WaitForAction(DialogHandle active, UserAction* action) override {
    modalWindows.push_back(active->templateId);
    if (active->templateId == 124) problemTexts.push_back(TextOf(active, 209));
    if (answers.empty()) return false;
    *action = answers.front();
    answers.pop_front();
    return true;
  }
  bool PollAction(UserAction* action) override {
    // Only a visible window with template 123 counts. Its control 401 text is logged whenever it
    // changes, and while presses remain, a Cancel click on that window is returned.
    for (DialogHandle window : GetAllWindows()) {
      if (window->templateId != 123 || !window->visible) continue;
      const std::string line = TextOf(window, 401);
      if (statusLines.empty() || statusLines.back() != line) statusLines.push_back(line);
      // With no presses left, the poll reports no action and the transmission carries on.
      if (cancels == 0) return false;
      --cancels;
      *action = UserAction{UserActionKind::kClick, window, kIdCancel, ""};
      return true;
    }
    return false;
  }
  void ActionRefused(const UserAction&, const char* reason) override { refusals.push_back(reason); }

 private:
  static std::string TextOf(DialogHandle window, int id) {
    for (const ControlState& control : window->controls) {
      if (control.id == id) return control.text;
    }
    // Returned when no control has the id, so a failing check shows a missing control rather than
    // an empty text.
    return "<none>";
  }
};

UserAction Click(int id) {
  return UserAction{UserActionKind::kClick, nullptr, id, ""};
}

class InternetTransmitterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every dialog the transmitter opens is then handled by person_.
    SetDialogTemplateSource(FindDialogTemplate);
    SetDialogBackend(&person_);
    const char* tmp = std::getenv("TMPDIR");
    savedTmp_ = tmp != nullptr ? tmp : "";
    hadTmp_ = tmp != nullptr;
    stamps_ = dir_.File("stamps");
    std::filesystem::create_directory(stamps_);
    // TMPDIR points at an empty stamps directory, so TearDown can check that every attempt removed
    // its stamp. The caller's TMPDIR, including whether it was set at all, is saved to be put
    // back.
    setenv("TMPDIR", stamps_.c_str(), 1);
    // Only these few fields are filled; the rest stay zero from their = {} initializers.
    std::strcpy(config_.productName, "Starfall Harbor");
    std::strcpy(product_.sku, "SKU-1");
    std::strcpy(user_.firstName, "Ada");
    std::strcpy(client_.exeType, "WIN32");
  }
  void TearDown() override {
    // The backend is removed before person_ is destroyed, so later code does not reach it.
    SetDialogBackend(nullptr);
    if (hadTmp_) {
      setenv("TMPDIR", savedTmp_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    // Whatever happened, no stamp is left behind.
    EXPECT_TRUE(std::filesystem::is_empty(stamps_));
  }

  int Transmit(const std::string& url) {
    // Each attempt writes a fresh kerv32.ini whose [Transmission] URL is the one given, and passes
    // its path to the transmitter.
    const std::string config =
        dir_.WriteFile("kerv32.ini", "[Transmission]\r\nURL=" + url + "\r\n");
    return TransmitByInternet(nullptr, config.c_str(), &user_, &product_, &client_, &config_,
                              &answers_);
  }

  TempDir dir_;
  std::string stamps_;
  std::string savedTmp_;
  bool hadTmp_ = false;
  Person person_;
  ProductConfig config_ = {};
  UserInfo user_ = {};
  ProductInfo product_ = {};
  ClientProgramInfo client_ = {};
  SurveyAnswers answers_ = {};
};

TEST_F(InternetTransmitterTest, ARegistrationThatGoesThroughShowsNoProblem) {
  LoopbackServer server(
      "HTTP/1.1 200 OK\r\nContent-Length: 15\r\nConnection: close\r\n\r\n"
      "0 ;registered\r\n");
  // Content-Length 15 matches the body "0 ;registered\r\n": 13 characters plus CR LF.
  EXPECT_EQ(Transmit(server.Url()), kIdOk);
  EXPECT_STREQ(client_.modemTransResult, "0 ;successful transmission");
  EXPECT_STREQ(client_.transmitType, "IP");
  EXPECT_TRUE(person_.modalWindows.empty());
  // The stamp went out, written for the Internet.
  EXPECT_NE(server.request().find("Serial Number=SKU-1\r\n"), std::string::npos);
  EXPECT_NE(server.request().find("Kerv Source=IP\r\n"), std::string::npos);
  EXPECT_NE(server.request().find("FirstName=Ada\r\n"), std::string::npos);
  ASSERT_FALSE(person_.statusLines.empty());
}

TEST_F(InternetTransmitterTest, FailuresAskToRetryGoBackOrCancel) {
  struct Case {
    const char* name;
    const char* answer;  // of the server; null: nothing listens
    int choice;
    const char* result;
    const char* problem;
  };
  const Case cases[] = {
      {"refused by the script",
       "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n450 ;no such product\n", kIdRetry,
       "450 ;no such product", "An error occurred while attempting to register your information."},
      {"server error", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
       kIdBack, "404 Not Found; internet server error",
       "An error occurred while attempting to contact an internet server."},
      {"nobody listens", nullptr, kIdCancel, "6 ;internet access error",
       "An error occurred while attempting to access the internet."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The person is reset for each row, so windows and texts from the previous row do not carry
    // over.
    person_ = Person{};
    person_.answers = {Click(c.choice)};
    // The block below uses a server with a non-empty answer; its thread blocks in accept until the
    // server goes out of scope and frees the port. Only the URL is kept.
    std::string url;
    {
      // A port nothing listens on: one that was just free.
      LoopbackServer closed("-");
      url = closed.Url();
    }
    std::unique_ptr<LoopbackServer> server;
    // For rows with an answer, a live server's URL replaces the closed one.
    if (c.answer != nullptr) {
      server = std::make_unique<LoopbackServer>(c.answer);
      url = server->Url();
    }
    // The button chosen in the one modal window is what Transmit returns.
    EXPECT_EQ(Transmit(url), c.choice);
    EXPECT_STREQ(client_.modemTransResult, c.result);
    EXPECT_EQ(person_.modalWindows, (std::vector<int>{124}));
    EXPECT_EQ(person_.problemTexts, (std::vector<std::string>{c.problem}));
  }
}

TEST_F(InternetTransmitterTest, CancelInTheStatusWindowStopsASilentServer) {
  // With an empty answer the connection is queued but never accepted, so only Cancel ends the
  // attempt.
  LoopbackServer silent("");
  person_.cancels = 2;  // the second press finds the button disabled
  person_.answers = {Click(kIdCancel)};
  EXPECT_EQ(Transmit(silent.Url()), kIdCancel);
  EXPECT_STREQ(client_.modemTransResult, "14 ;internet access error");
  EXPECT_EQ(person_.refusals.size(), 1u);
  EXPECT_EQ(person_.modalWindows, (std::vector<int>{124}));
  ASSERT_FALSE(person_.statusLines.empty());
  EXPECT_EQ(person_.statusLines.front(), "Connecting to the registration server...");
}

TEST_F(InternetTransmitterTest, AStampThatDoesNotReadBackIsNotSent) {
  // The number is trimmed when read back, so it cannot match.
  std::strcpy(product_.sku, " SKU-1");
  person_.answers = {Click(kIdOk)};
  // Even though OK answers the message, Transmit returns kIdCancel, and no status window is ever
  // polled.
  EXPECT_EQ(Transmit("http://127.0.0.1:9/cgi-bin/ipreg.exe"), kIdCancel);
  EXPECT_EQ(person_.modalWindows, (std::vector<int>{0}));  // the message, no status window
  EXPECT_TRUE(person_.statusLines.empty());
}

TEST_F(InternetTransmitterTest, WithoutATemporaryDirectoryNothingIsShown) {
  // TMPDIR names a directory that does not exist, so no stamp can be written. The attempt returns
  // kIdCancel without any window, yet transmitType is already "IP".
  setenv("TMPDIR", dir_.File("missing").c_str(), 1);
  EXPECT_EQ(Transmit("http://127.0.0.1:9/cgi-bin/ipreg.exe"), kIdCancel);
  EXPECT_TRUE(person_.modalWindows.empty());
  EXPECT_STREQ(client_.transmitType, "IP");
}

}  // namespace
