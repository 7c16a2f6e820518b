#pragma once
// The program's string table.
#include <cstddef>

// Copies string `id` into `out` (at most outSize - 1 bytes, always
// terminated). Returns its length, or 0 when the table has no such entry.
size_t LoadStringResource(int id, char* out, size_t outSize);

// The entry itself, or nullptr when the table has none.
const char* FindStringResource(int id);
