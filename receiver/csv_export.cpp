/*
 * Turns stored registrations into CSV text and streams it to a file. ExportCsv writes the header
 * row, then has the store visit each registration in turn and writes one row for it. Header and
 * rows both go through AppendField, which joins fields with commas and quotes each one through
 * CsvField, so every field is escaped the same way.
 */
#include "receiver/csv_export.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr std::string_view kRowEnd = "\r\n";

void AppendField(std::string* row, std::string_view value) {
  // Whether the row is still empty decides if a comma goes first, so no row starts with a
  // separator.
  if (!row->empty()) *row += ',';
  *row += CsvField(value);
}

}  // namespace

std::string CsvField(std::string_view value) {
  // Example: a,b becomes "a,b", and say "hi" becomes "say ""hi""". Text with none of these
  // characters is copied unchanged.
  if (value.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(value);
  std::string field = "\"";
  for (char c : value) {
    if (c == '"') field += '"';
    field += c;
  }
  field += '"';
  return field;
}

std::string CsvHeader() {
  std::string row;
  AppendField(&row, "id");
  AppendField(&row, "received");
  for (std::string_view key : kStampKeys) AppendField(&row, key);
  AppendField(&row, "raw stamp");
  row += kRowEnd;
  return row;
}

std::string CsvRow(const Registration& registration) {
  std::string row;
  AppendField(&row, std::to_string(registration.id));
  AppendField(&row, registration.received);
  for (const std::string& value : registration.values) AppendField(&row, value);
  AppendField(&row, registration.rawStamp);
  row += kRowEnd;
  return row;
}

bool ExportCsv(RegistrationStore& store, std::FILE* out, std::string* error) {
  bool written = true;
  auto write = [&](const std::string& row) {
    // After one short write, written stays false and later rows are skipped. The false result also
    // makes ForEach stop early.
    written = written && std::fwrite(row.data(), 1, row.size(), out) == row.size();
    return written;
  };
  write(CsvHeader());
  // A failure here leaves the store's reason in error.
  if (!store.ForEach([&](const Registration& registration) { return write(CsvRow(registration)); },
                     error)) {
    return false;
  }
  // A short write or a failed flush is reported with errno's text.
  if (!written || std::fflush(out) != 0) {
    *error = std::strerror(errno);
    return false;
  }
  return true;
}
