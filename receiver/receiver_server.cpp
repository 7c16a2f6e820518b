#include "receiver/receiver_server.h"

#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

#include "receiver/connection_sockets.h"
#include "receiver/stamp_check.h"

namespace {

constexpr size_t kWorkerThreads = 64;
constexpr time_t kReadTimeoutSeconds = 10;
constexpr time_t kWriteTimeoutSeconds = 10;
constexpr int kListenBacklog = 128;
constexpr std::chrono::milliseconds kStopPollInterval{100};
constexpr size_t kVersionShownMax = 32;

// The HTTP library's server with its listening socket in reach, to give it a
// longer queue than the library's own five connections.
template <class Base>
class HttpServer : public Base {
 public:
  using Base::Base;
  socket_t ListeningSocket() const { return this->svr_sock_.load(); }
};

// What a request gets: an HTTP status and the reply line of the body.
struct Answer {
  int status = 200;
  std::string line;
};

std::string_view TrimLineSpace(std::string_view text) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

// A client's text made safe for a reply line: printable ASCII, cut short.
std::string Printable(std::string_view text) {
  std::string shown;
  for (char c : text.substr(0, kVersionShownMax)) shown += (c >= ' ' && c <= '~') ? c : '?';
  if (text.size() > kVersionShownMax) shown += "...";
  return shown;
}

const char* LineForStatus(int status) {
  switch (status) {
    case 404:
      return "404 ;there is no registration script here";
    case 405:
      return "405 ;registrations are sent with POST";
    case 411:
      return "411 ;a registration must state its length (Content-Length)";
    case 413:
      return "413 ;the request is too large";
    case 500:
      return "500 ;internal error";
    default:
      return nullptr;
  }
}

std::string FirstLine(const std::string& body) {
  return body.substr(0, body.find_first_of("\r\n"));
}

}  // namespace

struct ReceiverServer::Impl {
  Impl(const ServeOptions& serveOptions, RegistrationStore* registrationStore, std::FILE* logFile)
      : options(serveOptions), store(registrationStore), log(logFile) {}

  bool Secure() const { return !options.certificateFile.empty(); }

  void Configure();
  // A refusal decided from the request line and headers alone.
  std::optional<int> EarlyStatus(const httplib::Request& request) const;
  void Register(const httplib::Request& request, httplib::Response& response);
  Answer Check(const httplib::Request& request);
  void HoldSilently(const httplib::Request& request);
  void Log(const httplib::Request& request, const httplib::Response& response);
  // Waits up to `duration` or until Stop; true when stopped.
  bool WaitForStop(std::chrono::milliseconds duration);

  ServeOptions options;
  RegistrationStore* store;
  std::FILE* log;
  std::unique_ptr<httplib::Server> server;
  socket_t listeningSocket = INVALID_SOCKET;
  int port = 0;

  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<bool> stopping{false};
  bool finished = false;
  std::mutex logMutex;
};

void ReceiverServer::Impl::Configure() {
  httplib::Server& http = *server;
  http.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
  // Answers are written in pieces (status line and headers, then the
  // body); without this each would wait for the client's delayed ACK.
  http.set_tcp_nodelay(true);
  http.set_read_timeout(kReadTimeoutSeconds);
  http.set_write_timeout(kWriteTimeoutSeconds);
  // Bodies above the limit are read and dropped a buffer at a time, never
  // kept, and answered with 413.
  http.set_payload_max_length(options.maxBody);
  // The library's default would share the port with any other server that
  // asks for it (SO_REUSEPORT); a receiver wants it alone, and only a quick
  // restart over old connections is allowed.
  http.set_socket_options([](socket_t socket) {
    int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });

  // A client that asks before sending its body learns of a refusal at once.
  http.set_expect_100_continue_handler(
      [this](const httplib::Request& request, httplib::Response& response) {
        std::optional<int> status = EarlyStatus(request);
        if (!status && request.has_header("Content-Length") &&
            request.get_header_value<uint64_t>("Content-Length") > options.maxBody) {
          status = 413;
        }
        if (!status) return 100;
        response.status = *status;
        response.set_header("Connection", "close");
        return *status;
      });

  http.set_pre_routing_handler(
      [this](const httplib::Request& request, httplib::Response& response) {
        std::optional<int> status = EarlyStatus(request);
        if (!status) return httplib::Server::HandlerResponse::Unhandled;
        response.status = *status;
        if (*status == 405) response.set_header("Allow", "POST");
        // The body was not read; the connection cannot carry another request.
        response.set_header("Connection", "close");
        return httplib::Server::HandlerResponse::Handled;
      });

  http.Post(kRegistrationPath,
            [this](const httplib::Request& request, httplib::Response& response) {
              Register(request, response);
            });

  // Every error status gets a reply line as its body. A body the library
  // could not take apart as multipart is still a registration attempt, so it
  // is answered like one.
  http.set_error_handler(httplib::Server::HandlerWithResponse(
      [](const httplib::Request& request, httplib::Response& response) {
        if (!response.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        std::string line;
        if (response.status == 400 && request.method == "POST" &&
            request.path == kRegistrationPath && request.is_multipart_form_data()) {
          response.status = 200;
          line = "400 ;not a multipart registration request";
        } else if (const char* known = LineForStatus(response.status)) {
          line = known;
        } else {
          line = std::to_string(response.status) + " ;the request was not understood";
        }
        response.set_content(line + "\r\n", "text/plain");
        return httplib::Server::HandlerResponse::Handled;
      }));

  http.set_exception_handler(
      [](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        response.status = 500;
        response.set_content(std::string(LineForStatus(500)) + "\r\n", "text/plain");
      });

  http.set_logger([this](const httplib::Request& request, const httplib::Response& response) {
    Log(request, response);
  });
}

std::optional<int> ReceiverServer::Impl::EarlyStatus(const httplib::Request& request) const {
  if (request.path != kRegistrationPath) return 404;
  if (request.method != "POST") return 405;
  // Without a length the library would read an unbounded body; refuse it.
  if (request.has_header("Transfer-Encoding") || !request.has_header("Content-Length")) return 411;
  return std::nullopt;
}

void ReceiverServer::Impl::Register(const httplib::Request& request, httplib::Response& response) {
  if (options.silent) {
    HoldSilently(request);
    return;
  }
  if (options.delayMs > 0) WaitForStop(std::chrono::milliseconds(options.delayMs));

  Answer answer;
  if (options.forcedStatus) {
    answer.status = *options.forcedStatus;
    answer.line =
        std::to_string(answer.status) + " ;every registration gets this status (--status)";
  } else if (options.forcedReply) {
    answer.line = *options.forcedReply;
  } else {
    answer = Check(request);
  }
  response.status = answer.status;
  response.set_content(answer.line + "\r\n", "text/plain");
}

Answer ReceiverServer::Impl::Check(const httplib::Request& request) {
  if (!request.is_multipart_form_data()) return {200, "400 ;not a multipart registration request"};
  for (const char* part : {"version", "stamp"}) {
    const size_t count = request.files.count(part);
    if (count == 0) return {200, std::string("400 ;the request lacks the part ") + part};
    if (count > 1) return {200, std::string("400 ;the request has more than one part ") + part};
  }

  const std::string& versionPart = request.files.find("version")->second.content;
  const std::string_view version = TrimLineSpace(versionPart);
  if (!IsSupportedProtocolVersion(version)) {
    return {200, "410 ;unsupported protocol version " +
                     (version.empty() ? std::string("(none)") : Printable(version))};
  }

  const std::string& stamp = request.files.find("stamp")->second.content;
  StampCheck check = CheckStamp(stamp);
  switch (check.fault) {
    case StampFault::kNone:
      break;
    case StampFault::kNotAStamp:
      return {200, "420 ;not a registration stamp"};
    case StampFault::kMissingKey:
      return {200, "421 ;the stamp lacks the key " + std::string(check.missingKey)};
    case StampFault::kNoSerialNumber:
      return {200, "422 ;the stamp has no serial number"};
  }

  Registration registration;
  registration.received = CurrentUtcTime();
  registration.clientAddress = request.remote_addr;
  registration.protocolVersion = std::string(version);
  registration.values = std::move(check.values);
  registration.rawStamp = stamp;
  std::string error;
  if (store->Add(registration, &error) == 0) {
    if (log != nullptr) {
      std::lock_guard<std::mutex> lock(logMutex);
      std::fprintf(log, "%s storing a registration failed: %s\n", CurrentUtcTime().c_str(),
                   error.c_str());
    }
    return {500, "500 ;the registration could not be stored"};
  }
  return {200, "0 ;registered"};
}

void ReceiverServer::Impl::HoldSilently(const httplib::Request& request) {
  const int fd = FindConnectedSocket(request.local_addr, request.local_port, request.remote_addr,
                                     request.remote_port);
  while (!stopping) {
    if (fd < 0) {
      WaitForStop(kStopPollInterval);
      continue;
    }
    // Only the client's end of the connection is watched, not more data.
    pollfd watch{fd, POLLRDHUP, 0};
    if (poll(&watch, 1, static_cast<int>(kStopPollInterval.count())) > 0) break;
  }
  // Whatever the library writes after this goes nowhere.
  if (fd >= 0) shutdown(fd, SHUT_RDWR);
}

void ReceiverServer::Impl::Log(const httplib::Request& request, const httplib::Response& response) {
  if (log == nullptr) return;
  const bool heldSilently = options.silent && request.method == "POST" &&
                            request.path == kRegistrationPath && response.body.empty();
  const std::string outcome =
      heldSilently ? std::string("- no answer (--silent)")
                   : std::to_string(response.status) + " " + FirstLine(response.body);
  std::lock_guard<std::mutex> lock(logMutex);
  std::fprintf(log, "%s %s %s %s %s\n", CurrentUtcTime().c_str(), request.remote_addr.c_str(),
               request.method.c_str(), request.path.c_str(), outcome.c_str());
  std::fflush(log);
}

bool ReceiverServer::Impl::WaitForStop(std::chrono::milliseconds duration) {
  std::unique_lock<std::mutex> lock(mutex);
  return changed.wait_for(lock, duration, [this] { return stopping.load(); });
}

ReceiverServer::ReceiverServer(const ServeOptions& options, RegistrationStore* store,
                               std::FILE* log)
    : impl_(std::make_unique<Impl>(options, store, log)) {}

ReceiverServer::~ReceiverServer() = default;

bool ReceiverServer::Bind(std::string* error) {
  Impl& impl = *impl_;
  const ServeOptions& options = impl.options;
  if (impl.Secure()) {
    auto secure = std::make_unique<HttpServer<httplib::SSLServer>>(options.certificateFile.c_str(),
                                                                   options.keyFile.c_str());
    if (!secure->is_valid()) {
      *error = "cannot use the certificate " + options.certificateFile + " with the key " +
               options.keyFile;
      return false;
    }
    impl.server = std::move(secure);
  } else {
    impl.server = std::make_unique<HttpServer<httplib::Server>>();
  }
  impl.Configure();

  if (options.port == 0) {
    impl.port = impl.server->bind_to_any_port(options.listenAddress);
  } else if (impl.server->bind_to_port(options.listenAddress, options.port)) {
    impl.port = options.port;
  } else {
    impl.port = -1;
  }
  if (impl.port <= 0) {
    *error = "cannot listen on " + options.listenAddress + " port " + std::to_string(options.port);
    return false;
  }
  if (impl.Secure()) {
    impl.listeningSocket =
        static_cast<HttpServer<httplib::SSLServer>&>(*impl.server).ListeningSocket();
  } else {
    impl.listeningSocket =
        static_cast<HttpServer<httplib::Server>&>(*impl.server).ListeningSocket();
  }
  // Many clients connecting at once wait in the queue instead of retrying.
  if (impl.listeningSocket != INVALID_SOCKET) listen(impl.listeningSocket, kListenBacklog);
  return true;
}

std::string ReceiverServer::Url() const {
  const std::string& address = impl_->options.listenAddress;
  const std::string host = address.find(':') != std::string::npos ? "[" + address + "]" : address;
  return std::string(impl_->Secure() ? "https" : "http") + "://" + host + ":" +
         std::to_string(impl_->port) + kRegistrationPath;
}

void ReceiverServer::Run() {
  Impl& impl = *impl_;
  // The library's stop() does nothing before its loop runs, so it is repeated
  // until the loop has ended; each round also cuts the connections still
  // waiting for a client's bytes, so their workers end now rather than after
  // the read timeout.
  std::thread stopper([&impl] {
    std::unique_lock<std::mutex> lock(impl.mutex);
    impl.changed.wait(lock, [&impl] { return impl.stopping.load(); });
    while (!impl.finished) {
      lock.unlock();
      impl.server->stop();
      for (int fd : ConnectedSockets()) shutdown(fd, SHUT_RD);
      lock.lock();
      impl.changed.wait_for(lock, kStopPollInterval, [&impl] { return impl.finished; });
    }
  });
  if (!impl.stopping) impl.server->listen_after_bind();
  {
    std::lock_guard<std::mutex> lock(impl.mutex);
    impl.finished = true;
    impl.stopping = true;
  }
  impl.changed.notify_all();
  stopper.join();
}

void ReceiverServer::Stop() {
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->changed.notify_all();
}
