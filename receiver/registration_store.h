#pragma once
// The registrations received, kept in one SQLite database file.
//
// One table, "registrations", one row per registration: its id (in order of
// arrival, never reused), the time it was received (UTC, ISO 8601), the
// client's address, the protocol version it came with, every stamp key as a
// column of its own (named exactly like the key) and the stamp as it was
// sent. A registration is one INSERT, so it is stored whole or not at all.
// docs/receiver.md shows the schema.
//
// The database runs in WAL mode, so an export can read while the server
// writes; every commit is synced to disk before the registration is
// acknowledged. One store may be shared by any number of threads.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "receiver/stamp_check.h"

struct sqlite3;
struct sqlite3_stmt;

struct Registration {
  int64_t id = 0;             // given by the store
  std::string received;       // UTC, "2024-05-01T12:34:56Z"
  std::string clientAddress;  // the peer's IP address
  std::string protocolVersion;
  std::array<std::string, kStampKeyCount> values;  // in kStampKeys order
  std::string rawStamp;
};

class RegistrationStore {
 public:
  enum class Mode {
    kWrite,  // creates the file and the table when they do not exist
    kRead,   // the file must exist; nothing is changed
  };

  // Opens the database at `path`. Returns nullptr, with the reason in
  // `error`, when the file cannot be opened or holds something else.
  // `busyTimeoutMs` is how long a statement waits for another connection's
  // lock before it fails.
  static std::unique_ptr<RegistrationStore> Open(const std::string& path, Mode mode,
                                                 std::string* error, int busyTimeoutMs = 5000);
  ~RegistrationStore();
  RegistrationStore(const RegistrationStore&) = delete;
  RegistrationStore& operator=(const RegistrationStore&) = delete;

  // Stores one registration (its id is ignored) and returns the id given,
  // or 0 with the reason in `error` when nothing could be stored.
  int64_t Add(const Registration& registration, std::string* error);

  // Calls `row` for every registration in id order, in one read transaction;
  // stops early when `row` returns false. Returns false with the reason in
  // `error` when the database cannot be read.
  bool ForEach(const std::function<bool(const Registration&)>& row, std::string* error);

  // The number of registrations stored, or -1 when it cannot be read.
  int64_t Count();

 private:
  explicit RegistrationStore(sqlite3* db) : db_(db) {}
  bool Prepare(std::string* error);

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
};

// The current time as the store records it: UTC, ISO 8601, whole seconds.
std::string CurrentUtcTime();
