#pragma once
// Records whose every field carries the number of the save that wrote them,
// for tests that save concurrently or get killed while saving: a record read
// back is whole exactly when all of its fields carry the same number.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "records/session_records.h"

// Fills a field with copies of the tag ("17:17:17"), as many as fit.
template <size_t N>
void FillTag(char (&field)[N], long tag) {
  std::string one = std::to_string(tag);
  std::string text = one;
  while (text.size() + 1 + one.size() < N) text += ":" + one;
  std::snprintf(field, N, "%s", text.c_str());
}

inline UserInfo TaggedUser(long tag) {
  UserInfo u{};
  FillTag(u.firstName, tag);
  FillTag(u.middleInitial, tag);
  FillTag(u.lastName, tag);
  FillTag(u.company, tag);
  FillTag(u.address, tag);
  FillTag(u.address2, tag);
  FillTag(u.city, tag);
  FillTag(u.state, tag);
  FillTag(u.zipCode, tag);
  FillTag(u.phone, tag);
  FillTag(u.phoneExtension, tag);
  FillTag(u.dialoutPrefix, tag);
  FillTag(u.useDialoutPrefix, tag);
  FillTag(u.email, tag);
  FillTag(u.country, tag);
  FillTag(u.email2, tag);
  FillTag(u.gender, tag);
  FillTag(u.addressType, tag);
  FillTag(u.phoneType, tag);
  FillTag(u.productUse, tag);
  return u;
}

inline ClientProgramInfo TaggedProgram(long tag) {
  ClientProgramInfo p{};
  FillTag(p.exeType, tag);
  FillTag(p.exeVersion, tag);
  FillTag(p.launchCount, tag);
  FillTag(p.registerCount, tag);
  FillTag(p.modemTransResult, tag);
  FillTag(p.programExitCode, tag);
  FillTag(p.transmitType, tag);
  return p;
}

inline ProductInfo TaggedProduct(long tag) {
  ProductInfo p{};
  FillTag(p.sku, tag);
  FillTag(p.reminderCount, tag);
  FillTag(p.registeredFlag, tag);
  return p;
}

inline void SaveTaggedRecords(long tag, const ProductIdentification& id) {
  SaveUserInfo(TaggedUser(tag), id);
  SaveClientProgramInfo(TaggedProgram(tag), id);
  SaveProductInfo(TaggedProduct(tag), id);
}

constexpr long kSectionMissing = -2;
constexpr long kSectionTorn = -1;

// The tag of the record read from `path` with `readSection`: kSectionMissing
// when the file or section holds nothing, kSectionTorn when its fields do not
// all come from the same save.
template <typename Record>
long TagOf(int (*readSection)(Record*, const char*), Record (*tagged)(long), const char* path) {
  Record record{};
  if (readSection(&record, path) == 0) return kSectionMissing;
  long tag = std::strtol(reinterpret_cast<const char*>(&record), nullptr, 10);
  Record expected = tagged(tag);
  return std::memcmp(&record, &expected, sizeof record) == 0 ? tag : kSectionTorn;
}

struct FileTags {
  long user;
  long program;
  long product;
};

inline FileTags ReadFileTags(const std::string& path) {
  return {TagOf(ReadUserInfoSection, TaggedUser, path.c_str()),
          TagOf(ReadClientProgramInfoSection, TaggedProgram, path.c_str()),
          TagOf(ReadProductInfoSection, TaggedProduct, path.c_str())};
}

// True when every line of the text is a section header or a key line, so no
// line was cut short by an interrupted write.
inline bool AllLinesWhole(const std::string& text) {
  if (!text.empty() && text.back() != '\n') return false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    bool header = !line.empty() && line.front() == '[' && line.back() == ']';
    if (!header && line.find('=') == std::string::npos) return false;
    start = end + 1;
  }
  return true;
}

// Waits for a child process; one that has not ended after `limit` is killed.
// Returns its wait status.
inline int WaitForChild(pid_t child, std::chrono::seconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return status;
}
