/*
 * Keeps registrations in an SQLite table whose stamp-key columns are generated from kStampKeys, so
 * CREATE, INSERT and SELECT all list them in the same order. Open connects and sets the busy
 * timeout. For writing it also switches to WAL with full sync. PrepareSchema then creates or
 * checks the table, and for writing Prepare compiles the one INSERT that lasts as long as the
 * store. Add reuses that statement, ForEach builds a new SELECT on each call, and both take the
 * store's mutex, as Count does. A store opened for reading has no INSERT, and that is how Add
 * refuses to write.
 */
#include "receiver/registration_store.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>

namespace {

// Marks a database as this receiver's (PRAGMA user_version).
constexpr int kSchemaVersion = 1;

// A column name as an SQL identifier: in double quotes, quotes doubled.
std::string QuotedName(std::string_view name) {
  // Example: a key holding a double quote has it doubled inside the outer quotes, so spaces or
  // quotes in a key do not break the SQL.
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string KeyColumns() {
  std::string columns;
  for (std::string_view key : kStampKeys) {
    // Each key is preceded by ", " so the result can follow a fixed column list directly. It is
    // empty when there are no keys.
    columns += ", ";
    columns += QuotedName(key);
  }
  return columns;
}

std::string CreateTableStatement() {
  std::string sql =
      "CREATE TABLE registrations (\n"
      "  id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
      "  received TEXT NOT NULL,\n"
      "  client_address TEXT NOT NULL,\n"
      "  protocol_version TEXT NOT NULL,\n";
  // The keys sit between protocol_version and raw_stamp, the same order Prepare binds and ForEach
  // reads.
  for (std::string_view key : kStampKeys) sql += "  " + QuotedName(key) + " TEXT NOT NULL,\n";
  sql += "  raw_stamp TEXT NOT NULL\n);";
  return sql;
}

std::string Message(sqlite3* db) {
  // sqlite3_open_v2 leaves the handle null only when it could not allocate one, so there is no
  // handle to ask for a message.
  return db != nullptr ? sqlite3_errmsg(db) : "out of memory";
}

bool Execute(sqlite3* db, const std::string& sql, std::string* error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
  *error = message != nullptr ? message : Message(db);
  sqlite3_free(message);
  return false;
}

// The first column of the first row of `sql` as an integer; -1 on failure.
int64_t QueryInteger(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  int64_t value = -1;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    value = sqlite3_column_int64(statement, 0);
  }
  // Finalizing a null statement does nothing, so this also covers a failed prepare. The value
  // stays -1 when prepare fails or no row comes back.
  sqlite3_finalize(statement);
  return value;
}

// Creates the table in an empty database, accepts one of ours, refuses any
// other.
bool PrepareSchema(sqlite3* db, RegistrationStore::Mode mode, std::string* error) {
  // The write lock is taken first, so two receivers starting on the same new
  // file cannot both create the table.
  const bool writing = mode == RegistrationStore::Mode::kWrite;
  if (writing && !Execute(db, "BEGIN IMMEDIATE", error)) return false;
  const int64_t version = QueryInteger(db, "PRAGMA user_version");
  const int64_t objects = QueryInteger(db, "SELECT count(*) FROM sqlite_schema");
  bool ok = true;
  if (version < 0 || objects < 0) {
    *error = Message(db);
    ok = false;
  } else if (version == kSchemaVersion) {
    ok = true;
  } else if (version == 0 && objects == 0 && writing) {
    ok = Execute(db, CreateTableStatement(), error) &&
         Execute(db, "PRAGMA user_version = " + std::to_string(kSchemaVersion), error);
  } else {
    *error = "not a registration database of kerv-receiver";
    ok = false;
  }
  if (writing) {
    std::string ignored;
    if (ok) {
      ok = Execute(db, "COMMIT", error);
    } else {
      // A ROLLBACK error is ignored so error keeps the reason the schema was refused.
      Execute(db, "ROLLBACK", &ignored);
    }
  }
  return ok;
}

}  // namespace

std::unique_ptr<RegistrationStore> RegistrationStore::Open(const std::string& path, Mode mode,
                                                           std::string* error, int busyTimeoutMs) {
  sqlite3* db = nullptr;
  const int flags =
      (mode == Mode::kWrite ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY) |
      SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    *error = Message(db);
    // A handle can exist even when opening fails, so it is closed here.
    sqlite3_close(db);
    return nullptr;
  }
  // The store owns db from here on, so every early return below closes it through the destructor.
  std::unique_ptr<RegistrationStore> store(new RegistrationStore(db));
  sqlite3_busy_timeout(db, busyTimeoutMs);
  if (mode == Mode::kWrite) {
    // WAL lets readers (an export) work beside the writer; FULL syncs every
    // commit, so an acknowledged registration survives a power failure.
    if (!Execute(db, "PRAGMA journal_mode = WAL", error) ||
        !Execute(db, "PRAGMA synchronous = FULL", error)) {
      return nullptr;
    }
  }
  if (!PrepareSchema(db, mode, error)) return nullptr;
  // Only a writing store compiles the INSERT. A reading store keeps insert_ null.
  if (mode == Mode::kWrite && !store->Prepare(error)) return nullptr;
  return store;
}

RegistrationStore::~RegistrationStore() {
  sqlite3_finalize(insert_);
  sqlite3_close(db_);
}

bool RegistrationStore::Prepare(std::string* error) {
  std::string sql = "INSERT INTO registrations (received, client_address, protocol_version" +
                    KeyColumns() + ", raw_stamp) VALUES (?, ?, ?";
  // Three leading placeholders, one per key, one for raw_stamp. With two keys that makes six,
  // matching the column list.
  for (size_t i = 0; i < kStampKeyCount; ++i) sql += ", ?";
  sql += ", ?)";
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &insert_, nullptr) != SQLITE_OK) {
    *error = Message(db_);
    return false;
  }
  return true;
}

int64_t RegistrationStore::Add(const Registration& registration, std::string* error) {
  if (insert_ == nullptr) {
    *error = "the database is open for reading only";
    return 0;
  }
  // The INSERT and its bindings are shared, so only one thread at a time may bind and step it.
  std::lock_guard<std::mutex> lock(mutex_);
  int parameter = 0;
  auto bind = [&](const std::string& text) {
    // Parameters are numbered from 1. SQLITE_STATIC means SQLite does not copy the text, so the
    // registration's strings must stay alive until the reset below.
    return sqlite3_bind_text(insert_, ++parameter, text.data(), static_cast<int>(text.size()),
                             SQLITE_STATIC) == SQLITE_OK;
  };
  bool bound = bind(registration.received) && bind(registration.clientAddress) &&
               bind(registration.protocolVersion);
  for (const std::string& value : registration.values) bound = bound && bind(value);
  bound = bound && bind(registration.rawStamp);

  int64_t id = 0;
  if (!bound) {
    *error = Message(db_);
  } else if (sqlite3_step(insert_) != SQLITE_DONE) {
    *error = Message(db_);
  } else {
    id = sqlite3_last_insert_rowid(db_);
  }
  // The reset and the clear run on every path, so the next Add starts clean and no pointer into
  // this registration stays bound.
  sqlite3_reset(insert_);
  sqlite3_clear_bindings(insert_);
  return id;
}

bool RegistrationStore::ForEach(const std::function<bool(const Registration&)>& row,
                                std::string* error) {
  // The lock is held while row runs, so the callback must not call back into this store.
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string sql = "SELECT id, received, client_address, protocol_version" + KeyColumns() +
                          ", raw_stamp FROM registrations ORDER BY id";
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &select, nullptr) != SQLITE_OK) {
    *error = Message(db_);
    return false;
  }
  auto text = [&](int column) {
    const unsigned char* bytes = sqlite3_column_text(select, column);
    const int size = sqlite3_column_bytes(select, column);
    return bytes != nullptr ? std::string(reinterpret_cast<const char*>(bytes), size)
                            : std::string();
  };
  Registration registration;
  int step = SQLITE_ROW;
  // The whole loop steps one statement, so it reads one consistent snapshot even while a writer
  // adds rows.
  while ((step = sqlite3_step(select)) == SQLITE_ROW) {
    int column = 0;
    registration.id = sqlite3_column_int64(select, column++);
    registration.received = text(column++);
    registration.clientAddress = text(column++);
    registration.protocolVersion = text(column++);
    // Stamp values arrive in key order because the SELECT lists the columns through KeyColumns.
    for (std::string& value : registration.values) value = text(column++);
    registration.rawStamp = text(column++);
    if (!row(registration)) {
      // A caller stopping early counts as success, not as a read error.
      step = SQLITE_DONE;
      break;
    }
  }
  const bool ok = step == SQLITE_DONE;
  if (!ok) *error = Message(db_);
  sqlite3_finalize(select);
  return ok;
}

int64_t RegistrationStore::Count() {
  std::lock_guard<std::mutex> lock(mutex_);
  // QueryInteger's -1 on failure becomes this method's error value.
  return QueryInteger(db_, "SELECT count(*) FROM registrations");
}

std::string CurrentUtcTime() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  // 32 bytes fit the 20-character result for any four-digit year.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}
