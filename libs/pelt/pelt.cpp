// The Internet transport: one HTTP(S) POST through libcurl's multi interface,
// driven from PeltTransmit's own loop so that the caller hears of it (and can
// stop it) every few tens of milliseconds.
#include "libs/pelt/pelt.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

namespace {

constexpr long kDefaultConnectMs = 15000;
constexpr long kDefaultIdleMs = 30000;
constexpr long kDefaultTotalMs = 120000;

// A stamp is a profile file of one or two KiB; anything far larger is not one.
constexpr std::size_t kMaxStampBytes = 64 * 1024;
// The answer's headers together; a server sending more is not a registration script.
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
// Body read past the reply line before the rest is left unread.
constexpr curl_off_t kMaxBodyBytesAfterReply = 1024 * 1024;
// How long one turn of the loop waits for the socket; the callback is called
// every turn, so this keeps it well within the promised 100 ms.
constexpr int kTurnMs = 40;
constexpr std::size_t kMaxText = PELT_TEXT_SIZE - 1;

constexpr const char* kConnectingText = "Connecting to the registration server...";
constexpr const char* kSendingText = "Sending the registration...";
constexpr const char* kWaitingText = "Waiting for the reply...";
constexpr const char* kUserAgent = "kerv32-pelt/1.0";

using Clock = std::chrono::steady_clock;

struct Settings {
  std::string caFile;
  long connectMs = kDefaultConnectMs;
  long idleMs = kDefaultIdleMs;
  long totalMs = kDefaultTotalMs;
};

std::mutex settingsMutex;
Settings settings;

Settings CurrentSettings() {
  std::lock_guard<std::mutex> lock(settingsMutex);
  return settings;
}

bool GlobalInit() {
  static std::once_flag once;
  static CURLcode result = CURLE_FAILED_INIT;
  std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
  return result == CURLE_OK;
}

// A bounded text: what does not fit is dropped.
struct Text {
  char bytes[PELT_TEXT_SIZE] = {};
  std::size_t length = 0;

  void Clear() {
    length = 0;
    bytes[0] = '\0';
  }
  // Appends up to the limit; returns how many bytes were taken.
  std::size_t Append(const char* data, std::size_t size) {
    const std::size_t taken = std::min(size, kMaxText - length);
    std::memcpy(bytes + length, data, taken);
    length += taken;
    bytes[length] = '\0';
    return taken;
  }
  bool Full() const { return length == kMaxText; }
};

// What the libcurl callbacks learn during the transfer. They run inside
// curl_multi_perform on the calling thread and must not throw.
struct Exchange {
  Text status;
  bool statusSeen = false;
  Text reply;
  bool replyComplete = false;
  std::size_t headerBytes = 0;
  bool headersTooLong = false;
  curl_off_t bodyBytesAfterReply = 0;
  bool stoppedReading = false;

  bool connected = false;
  bool uploadDone = false;
  curl_off_t lastUploaded = -1;
  curl_off_t lastDownloaded = -1;
  Clock::time_point lastActivity = Clock::now();
};

// Keeps the code and reason of an "HTTP/1.1 200 OK" line; a later status
// line (after an interim 1xx answer) replaces an earlier one.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const std::size_t bytes = size * count;
  exchange->lastActivity = Clock::now();
  exchange->headerBytes += bytes;
  if (exchange->headerBytes > kMaxHeaderBytes) {
    exchange->headersTooLong = true;
    return 0;
  }
  std::string_view line(data, bytes);
  if (!line.starts_with("HTTP/")) return bytes;
  const std::size_t space = line.find(' ');
  line = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
  while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) {
    line.remove_suffix(1);
  }
  exchange->status.Clear();
  exchange->status.Append(line.data(), line.size());
  exchange->statusSeen = true;
  exchange->reply.Clear();
  exchange->replyComplete = false;
  exchange->bodyBytesAfterReply = 0;
  return bytes;
}

// Keeps the body's first line and lets the rest go by; once 1 MiB more has
// gone by, stops the transfer (the answer is known by then).
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* exchange = static_cast<Exchange*>(user);
  const std::size_t bytes = size * count;
  exchange->lastActivity = Clock::now();
  std::size_t used = 0;
  if (!exchange->replyComplete) {
    const char* begin = data;
    const char* end = begin + bytes;
    const char* lineEnd = std::find_if(begin, end, [](char c) { return c == '\r' || c == '\n'; });
    used = exchange->reply.Append(begin, static_cast<std::size_t>(lineEnd - begin));
    if (lineEnd != end || exchange->reply.Full()) exchange->replyComplete = true;
  }
  if (exchange->replyComplete) {
    exchange->bodyBytesAfterReply += static_cast<curl_off_t>(bytes - used);
    if (exchange->bodyBytesAfterReply > kMaxBodyBytesAfterReply) {
      exchange->stoppedReading = true;
      return 0;
    }
  }
  return bytes;
}

int OnTransferInfo(void* user, curl_off_t, curl_off_t downloaded, curl_off_t uploadTotal,
                   curl_off_t uploaded) {
  auto* exchange = static_cast<Exchange*>(user);
  if (uploaded != exchange->lastUploaded || downloaded != exchange->lastDownloaded) {
    exchange->lastUploaded = uploaded;
    exchange->lastDownloaded = downloaded;
    exchange->lastActivity = Clock::now();
  }
  if (exchange->connected && uploadTotal > 0 && uploaded >= uploadTotal) {
    exchange->uploadDone = true;
  }
  return 0;
}

// Called once the connection (with its TLS handshake) is up, just before the
// request goes out.
int OnConnected(void* user, char*, char*, int, int) {
  auto* exchange = static_cast<Exchange*>(user);
  exchange->connected = true;
  exchange->lastActivity = Clock::now();
  return CURL_PREREQFUNC_OK;
}

int ReadStamp(const char* path, std::string* content) {
  if (path[0] == '\0') return PELT_ERR_STAMP;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return PELT_ERR_STAMP;
  content->resize(kMaxStampBytes + 1);
  const std::size_t got = std::fread(content->data(), 1, content->size(), file);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed || got > kMaxStampBytes) return PELT_ERR_STAMP;
  content->resize(got);
  return PELT_OK;
}

std::string BaseName(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Whether the host appears in a no_proxy list ("*", host names, domains with
// or without a leading dot, addresses).
bool ExcludedFromProxy(const std::string& host, const std::string& list) {
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find_first_of(", ", start);
    if (end == std::string::npos) end = list.size();
    std::string entry = Lower(std::string_view(list).substr(start, end - start));
    start = end + 1;
    if (entry.empty()) continue;
    if (entry == "*") return true;
    if (entry.front() == '.') entry.erase(0, 1);
    if (host == entry) return true;
    if (host.size() > entry.size() && host.ends_with(entry) &&
        host[host.size() - entry.size() - 1] == '.') {
      return true;
    }
  }
  return false;
}

// Whether libcurl routes a request for `scheme`://`host` through a proxy of
// the environment, by the variables it reads, in its order. Only used to
// tell a proxy that cannot be reached from a server that cannot.
bool ProxyInUse(const std::string& scheme, const std::string& host) {
  std::string proxy = Environment(scheme == "https" ? "https_proxy" : "http_proxy");
  if (proxy.empty() && scheme == "https") proxy = Environment("HTTPS_PROXY");
  if (proxy.empty()) proxy = Environment("all_proxy");
  if (proxy.empty()) proxy = Environment("ALL_PROXY");
  if (proxy.empty()) return false;
  const char* noProxy = std::getenv("no_proxy");
  if (noProxy == nullptr) noProxy = std::getenv("NO_PROXY");
  std::string bareHost = Lower(host);
  if (bareHost.size() > 2 && bareHost.front() == '[' && bareHost.back() == ']') {
    bareHost = bareHost.substr(1, bareHost.size() - 2);
  }
  return noProxy == nullptr || !ExcludedFromProxy(bareHost, noProxy);
}

// The owned libcurl objects of one transfer, released in the right order.
struct Handles {
  CURLU* url = nullptr;
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  curl_mime* form = nullptr;
  curl_slist* headers = nullptr;
  bool added = false;

  Handles() = default;
  Handles(const Handles&) = delete;
  Handles& operator=(const Handles&) = delete;
  ~Handles() {
    if (added) curl_multi_remove_handle(multi, easy);
    if (multi != nullptr) curl_multi_cleanup(multi);
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (form != nullptr) curl_mime_free(form);
    if (headers != nullptr) curl_slist_free_all(headers);
    if (url != nullptr) curl_url_cleanup(url);
  }
};

// Parses the URL into `handles.url`; returns PELT_OK, PELT_ERR_URL or PELT_ERR_SCHEME.
int ParseUrl(const char* text, Handles& handles, std::string* scheme, std::string* host) {
  handles.url = curl_url();
  if (handles.url == nullptr) return PELT_ERR_INTERNAL;
  // Any scheme is parsed, so that a well-formed URL of another scheme is
  // told apart from a malformed one.
  if (curl_url_set(handles.url, CURLUPART_URL, text, CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return PELT_ERR_URL;
  }
  char* part = nullptr;
  if (curl_url_get(handles.url, CURLUPART_SCHEME, &part, 0) != CURLUE_OK) return PELT_ERR_URL;
  *scheme = Lower(part);
  curl_free(part);
  if (*scheme != "http" && *scheme != "https") return PELT_ERR_SCHEME;
  part = nullptr;
  if (curl_url_get(handles.url, CURLUPART_HOST, &part, 0) != CURLUE_OK) return PELT_ERR_URL;
  *host = part;
  curl_free(part);
  if (host->empty()) return PELT_ERR_URL;
  return PELT_OK;
}

int BuildForm(Handles& handles, const char* version, const std::string& stamp,
              const std::string& fileName) {
  handles.form = curl_mime_init(handles.easy);
  if (handles.form == nullptr) return PELT_ERR_INTERNAL;
  curl_mimepart* part = curl_mime_addpart(handles.form);
  if (part == nullptr || curl_mime_name(part, "version") != CURLE_OK ||
      curl_mime_data(part, version, CURL_ZERO_TERMINATED) != CURLE_OK) {
    return PELT_ERR_INTERNAL;
  }
  part = curl_mime_addpart(handles.form);
  if (part == nullptr || curl_mime_name(part, "stamp") != CURLE_OK ||
      curl_mime_data(part, stamp.data(), stamp.size()) != CURLE_OK ||
      curl_mime_filename(part, fileName.c_str()) != CURLE_OK ||
      curl_mime_type(part, "text/plain") != CURLE_OK) {
    return PELT_ERR_INTERNAL;
  }
  return PELT_OK;
}

int Configure(Handles& handles, Exchange& exchange, const Settings& current) {
  CURL* easy = handles.easy;
  // No "Expect: 100-continue": the request goes out at once, whatever the
  // script makes of such headers.
  handles.headers = curl_slist_append(nullptr, "Expect:");
  if (handles.headers == nullptr) return PELT_ERR_INTERNAL;
  bool ok = true;
  auto set = [&](CURLoption option, auto value) {
    if (curl_easy_setopt(easy, option, value) != CURLE_OK) ok = false;
  };
  set(CURLOPT_CURLU, handles.url);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  set(CURLOPT_USERAGENT, kUserAgent);
  set(CURLOPT_HTTPHEADER, handles.headers);
  set(CURLOPT_MIMEPOST, handles.form);
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_NOSIGNAL, 1L);
  // A cancelled transfer must not wait for a name lookup still under way:
  // its thread is left to finish on its own.
  set(CURLOPT_QUICK_EXIT, 1L);
  set(CURLOPT_CONNECTTIMEOUT_MS, current.connectMs);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  if (!current.caFile.empty()) {
    // The maker's authority alone, not the system's directory beside it.
    set(CURLOPT_CAINFO, current.caFile.c_str());
    set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  }
  set(CURLOPT_HEADERFUNCTION, &OnHeader);
  set(CURLOPT_HEADERDATA, &exchange);
  set(CURLOPT_WRITEFUNCTION, &OnBody);
  set(CURLOPT_WRITEDATA, &exchange);
  set(CURLOPT_NOPROGRESS, 0L);
  set(CURLOPT_XFERINFOFUNCTION, &OnTransferInfo);
  set(CURLOPT_XFERINFODATA, &exchange);
  set(CURLOPT_PREREQFUNCTION, &OnConnected);
  set(CURLOPT_PREREQDATA, &exchange);
  return ok ? PELT_OK : PELT_ERR_INTERNAL;
}

// The result of a transfer libcurl finished on its own.
int MapResult(CURLcode code, CURL* easy, const Exchange& exchange, bool proxy) {
  switch (code) {
    case CURLE_OK:
      return exchange.statusSeen ? PELT_OK : PELT_ERR_MALFORMED_ANSWER;
    case CURLE_WRITE_ERROR:
      if (exchange.stoppedReading) return PELT_OK;
      if (exchange.headersTooLong) return PELT_ERR_MALFORMED_ANSWER;
      return PELT_ERR_INTERNAL;
    case CURLE_URL_MALFORMAT:
      return PELT_ERR_URL;
    case CURLE_COULDNT_RESOLVE_HOST:
      return PELT_ERR_HOST_NOT_FOUND;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_PROXY:
      return PELT_ERR_PROXY;
    case CURLE_COULDNT_CONNECT:
      return proxy ? PELT_ERR_PROXY : PELT_ERR_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
      // The connect time-out is the only one libcurl keeps; the others are
      // kept by the loop.
      return PELT_ERR_CONNECT_TIMEOUT;
    case CURLE_PEER_FAILED_VERIFICATION: {
      // The chain is verified during the handshake, which then fails with
      // OpenSSL's reason (20: unknown issuer, 18: self-signed, 10: expired,
      // ...). The host name is checked after a handshake that succeeded, so
      // there the result still reads "fine" (0) or libcurl's "not verified
      // yet" (1); OpenSSL's own host, e-mail and address mismatches are 62 to 64.
      long verifyResult = 0;
      curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &verifyResult);
      const bool hostMismatch =
          verifyResult == 0 || verifyResult == 1 || (verifyResult >= 62 && verifyResult <= 64);
      return hostMismatch ? PELT_ERR_CERT_HOST : PELT_ERR_CERT_UNTRUSTED;
    }
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
      return PELT_ERR_TLS;
    case CURLE_UNSUPPORTED_PROTOCOL:  // the scheme was checked: an HTTP/0.9 answer
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_TOO_MANY_REDIRECTS:
      return PELT_ERR_MALFORMED_ANSWER;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
      return PELT_ERR_CONNECTION_LOST;
    default:
      return PELT_ERR_INTERNAL;
  }
}

enum class Stage { kConnecting, kSending, kWaiting };

// Reports the stages reached since the last turn, or NULL when none was.
// Returns true when the caller asks to stop.
bool Report(PeltProgressCallback progress, Stage* stage, const Exchange& exchange) {
  if (progress == nullptr) return false;
  bool reported = false;
  if (*stage == Stage::kConnecting && exchange.connected) {
    *stage = Stage::kSending;
    reported = true;
    if (progress(kSendingText) != 0) return true;
  }
  if (*stage == Stage::kSending && (exchange.uploadDone || exchange.statusSeen)) {
    *stage = Stage::kWaiting;
    reported = true;
    if (progress(kWaitingText) != 0) return true;
  }
  return !reported && progress(nullptr) != 0;
}

long Milliseconds(Clock::duration duration) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count());
}

int Transmit(const char* version, const char* stampPath, const char* urlText,
             PeltProgressCallback progress, char* serverStatus, char* registrationReply) {
  std::string stamp;
  if (const int read = ReadStamp(stampPath, &stamp); read != PELT_OK) return read;
  if (!GlobalInit()) return PELT_ERR_INTERNAL;

  Handles handles;
  std::string scheme;
  std::string host;
  if (const int parsed = ParseUrl(urlText, handles, &scheme, &host); parsed != PELT_OK) {
    return parsed;
  }
  const Settings current = CurrentSettings();
  Exchange exchange;
  handles.easy = curl_easy_init();
  handles.multi = curl_multi_init();
  if (handles.easy == nullptr || handles.multi == nullptr) return PELT_ERR_INTERNAL;
  if (const int built = BuildForm(handles, version, stamp, BaseName(stampPath)); built != PELT_OK) {
    return built;
  }
  if (const int configured = Configure(handles, exchange, current); configured != PELT_OK) {
    return configured;
  }

  if (progress != nullptr && progress(kConnectingText) != 0) return PELT_ERR_CANCELLED;
  if (curl_multi_add_handle(handles.multi, handles.easy) != CURLM_OK) return PELT_ERR_INTERNAL;
  handles.added = true;

  const Clock::time_point start = Clock::now();
  Stage stage = Stage::kConnecting;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(handles.multi, &running) != CURLM_OK) return PELT_ERR_INTERNAL;
    if (Report(progress, &stage, exchange)) return PELT_ERR_CANCELLED;

    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(handles.multi, &queued)) {
      if (message->msg != CURLMSG_DONE || message->easy_handle != handles.easy) continue;
      const int result =
          MapResult(message->data.result, handles.easy, exchange, ProxyInUse(scheme, host));
      if (result == PELT_OK) {
        std::memcpy(serverStatus, exchange.status.bytes, exchange.status.length + 1);
        std::memcpy(registrationReply, exchange.reply.bytes, exchange.reply.length + 1);
      }
      return result;
    }

    const Clock::time_point now = Clock::now();
    if (Milliseconds(now - start) > current.totalMs) return PELT_ERR_TOTAL_TIMEOUT;
    if (exchange.connected && Milliseconds(now - exchange.lastActivity) > current.idleMs) {
      return PELT_ERR_IDLE_TIMEOUT;
    }
    if (curl_multi_poll(handles.multi, nullptr, 0, kTurnMs, nullptr) != CURLM_OK) {
      return PELT_ERR_INTERNAL;
    }
  }
}

}  // namespace

extern "C" int PeltTransmit(const char* cgiProtocolVersion, const char* stampPath, const char* url,
                            PeltProgressCallback progress, char* serverStatus,
                            char* registrationReply) {
  if (cgiProtocolVersion == nullptr || stampPath == nullptr || url == nullptr ||
      serverStatus == nullptr || registrationReply == nullptr) {
    return PELT_ERR_ARGUMENT;
  }
  serverStatus[0] = '\0';
  registrationReply[0] = '\0';
  try {
    return Transmit(cgiProtocolVersion, stampPath, url, progress, serverStatus, registrationReply);
  } catch (...) {
    // Out of memory, or the caller's callback threw: nothing crosses the C boundary.
    return PELT_ERR_INTERNAL;
  }
}

extern "C" void PeltSetCertificateAuthority(const char* caFile) {
  try {
    std::lock_guard<std::mutex> lock(settingsMutex);
    settings.caFile = caFile != nullptr ? caFile : "";
  } catch (...) {
    // Out of memory: the previous authority stays.
  }
}

extern "C" void PeltSetTimeouts(long connectMs, long idleMs, long totalMs) {
  std::lock_guard<std::mutex> lock(settingsMutex);
  settings.connectMs = connectMs > 0 ? connectMs : kDefaultConnectMs;
  settings.idleMs = idleMs > 0 ? idleMs : kDefaultIdleMs;
  settings.totalMs = totalMs > 0 ? totalMs : kDefaultTotalMs;
}
