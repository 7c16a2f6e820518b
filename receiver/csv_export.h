#pragma once
// Stored registrations as CSV (RFC 4180): a header row, then one row per
// registration in id order. Columns: id, received, the 37 stamp keys in stamp
// order, raw stamp. Rows end in CR LF; a field holding a comma, a double
// quote, CR or LF is put in double quotes with its quotes doubled. Bytes are
// written as they were received.
#include <cstdio>
#include <string>
#include <string_view>

#include "receiver/registration_store.h"

// One field as it appears in a row.
std::string CsvField(std::string_view value);

// The header row, with its CR LF.
std::string CsvHeader();

// One registration's row, with its CR LF.
std::string CsvRow(const Registration& registration);

// Writes every registration of `store` to `out`. Returns false with the
// reason in `error` when the database cannot be read or `out` written.
bool ExportCsv(RegistrationStore& store, std::FILE* out, std::string* error);
