#pragma once
// Reading and writing a record's text fields as the keys of one profile
// section. Shared by the record modules of this folder.
#include <cstddef>

#include "platform/profile.h"

// One text field of a record: its key and its buffer (size includes the
// terminating zero byte).
struct TextField {
  const char* key;
  char* text;
  size_t size;
};

template <size_t N>
constexpr TextField Field(const char* key, char (&text)[N]) {
  return {key, text, N};
}

// Reads every field from `section` of the parsed file (empty default, cut to
// the field) and returns the total number of characters read.
int ReadTextFields(const ProfileDocument& document, const char* section, const TextField* fields,
                   size_t count);

// Writes every field, in order, to `section` of the file in one transaction.
// Returns false when the file cannot be written.
bool WriteTextFields(const char* section, const TextField* fields, size_t count, const char* path);

// Parses the file at `path` once and reads every field from `section`.
// Returns 0, with the fields untouched, when the file cannot be read.
int ReadSectionFromFile(const char* path, const char* section, const TextField* fields,
                        size_t count);
