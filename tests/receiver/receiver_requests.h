#pragma once
// Requests to a kerv-receiver under test, sent byte for byte over a plain
// socket, and reading back what it exported.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "receiver/stamp_check.h"

namespace receiver_test {

// What came back on one connection.
struct HttpAnswer {
  int status = -1;   // -1: no status line came
  std::string head;  // status line and headers
  std::string body;

  // The body up to its first line break.
  std::string ReplyLine() const { return body.substr(0, body.find_first_of("\r\n")); }

  // A header's value (name matched exactly as the receiver writes it), or "".
  std::string Header(std::string_view name) const {
    const std::string prefix = "\r\n" + std::string(name) + ": ";
    const size_t at = head.find(prefix);
    if (at == std::string::npos) return {};
    const size_t start = at + prefix.size();
    return head.substr(start, head.find("\r\n", start) - start);
  }
};

// The port of "http://127.0.0.1:PORT/...".
inline int PortOf(const std::string& url) {
  const size_t colon = url.rfind(':');
  return colon == std::string::npos ? -1 : std::atoi(url.c_str() + colon + 1);
}

// A connected socket to 127.0.0.1:port, or -1.
inline int Connect(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

inline bool SendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t sent = send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

// Reads one answer from `fd`: until its body is complete (Content-Length),
// the server closes, or `timeoutMs` passes.
inline HttpAnswer ReadAnswer(int fd, int timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string data;
  HttpAnswer answer;
  for (;;) {
    const size_t headEnd = data.find("\r\n\r\n");
    if (headEnd != std::string::npos) {
      answer.head = data.substr(0, headEnd);
      const std::string length = answer.Header("Content-Length");
      if (!length.empty() && data.size() >= headEnd + 4 + std::stoul(length)) break;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd waiting{fd, POLLIN, 0};
    if (left <= 0 || poll(&waiting, 1, static_cast<int>(left)) <= 0) break;
    char buffer[4096];
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    data.append(buffer, static_cast<size_t>(got));
  }
  const size_t headEnd = data.find("\r\n\r\n");
  if (headEnd == std::string::npos || !data.starts_with("HTTP/1.1 ")) return answer;
  answer.head = data.substr(0, headEnd);
  answer.body = data.substr(headEnd + 4);
  answer.status = std::atoi(data.c_str() + 9);
  return answer;
}

// Sends `request` as it is on a new connection and reads the answer.
inline HttpAnswer Exchange(const std::string& url, std::string_view request,
                           int timeoutMs = 10000) {
  const int fd = Connect(PortOf(url));
  if (fd < 0) return {};
  HttpAnswer answer;
  if (SendAll(fd, request)) answer = ReadAnswer(fd, timeoutMs);
  close(fd);
  return answer;
}

struct Part {
  std::string name;
  std::string content;
  std::string filename;  // a file part when not empty
};

inline constexpr std::string_view kBoundary = "------------------------kervtest4f2a";

inline std::string MultipartBody(const std::vector<Part>& parts,
                                 std::string_view boundary = kBoundary) {
  std::string body;
  for (const Part& part : parts) {
    body += "--" + std::string(boundary) + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + part.name + "\"";
    if (!part.filename.empty()) {
      body += "; filename=\"" + part.filename + "\"\r\nContent-Type: text/plain";
    }
    body += "\r\n\r\n" + part.content + "\r\n";
  }
  body += "--" + std::string(boundary) + "--\r\n";
  return body;
}

inline std::string MultipartType(std::string_view boundary = kBoundary) {
  return "multipart/form-data; boundary=" + std::string(boundary);
}

// A POST of `body` to `path` with its length; the connection closes after.
inline std::string PostRequest(std::string_view body, std::string_view contentType,
                               std::string_view extraHeaders = "",
                               std::string_view path = "/cgi-bin/ipreg.exe") {
  std::string request = "POST " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  request += "User-Agent: kerv-test\r\nConnection: close\r\n";
  request += "Content-Type: " + std::string(contentType) + "\r\n";
  request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  request += std::string(extraHeaders) + "\r\n";
  request += body;
  return request;
}

// The body the wizard sends: parts "version" and "stamp", in that order.
inline std::string RegistrationBody(std::string_view version, std::string_view stamp) {
  return MultipartBody(
      {{"version", std::string(version), ""}, {"stamp", std::string(stamp), "REG4F2A.tmp"}});
}

inline std::string RegistrationRequest(std::string_view version, std::string_view stamp) {
  return PostRequest(RegistrationBody(version, stamp), MultipartType());
}

using StampValues = std::array<std::string, kStampKeyCount>;

// Values like a person's registration, with the characters CSV and
// profile files care about in the free-text fields.
inline StampValues SampleValues(std::string_view serial = "4711-0815-2342") {
  StampValues values = {"1",
                        "Ada",
                        "K",
                        "O'Hara",
                        "Lovelace, Babbage & \"Sons\"",
                        "12 Engine Row; Unit =3",
                        "",
                        "Springfield",
                        "USA",
                        "IL",
                        "62704",
                        "217-555-0134",
                        "12",
                        "ada@example.com",
                        "",
                        "FEMALE",
                        "WORK",
                        "HOME",
                        "BUSINESS",
                        std::string(serial),
                        "WIN32",
                        "1.0.0.1",
                        "IP",
                        "0,2,5",
                        "7",
                        "3",
                        "1,4",
                        "2",
                        "-1",
                        "0",
                        "1,3",
                        "5",
                        "0,10",
                        "2,11",
                        "101,205",
                        "-1",
                        "0"};
  return values;
}

// A stamp file with every key in order; lines end in `lineEnd`.
inline std::string StampText(const StampValues& values, std::string_view lineEnd = "\r\n") {
  std::string text = "[STAMP]" + std::string(lineEnd);
  for (size_t i = 0; i < kStampKeyCount; ++i) {
    text += std::string(kStampKeys[i]) + "=" + values[i] + std::string(lineEnd);
  }
  return text;
}

// Rows of RFC 4180 CSV text (CR LF rows, quoted fields with "" for ").
inline std::vector<std::vector<std::string>> ParseCsv(std::string_view text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row.push_back(std::move(field));
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      row.push_back(std::move(field));
      field.clear();
      rows.push_back(std::move(row));
      row.clear();
      ++i;
    } else {
      field += c;
    }
  }
  if (!field.empty() || !row.empty()) {
    row.push_back(std::move(field));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace receiver_test
