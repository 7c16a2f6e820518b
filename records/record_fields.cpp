/*
 * Moves a record's fixed-size text buffers to and from one profile section, described by TextField
 * entries. ReadTextFields fills each buffer from an already parsed document. WriteTextFields
 * gathers the buffers into entries for a single section write. ReadSectionFromFile parses a file
 * before reading from it.
 */
#include "records/record_fields.h"

#include <cstring>
#include <string>
#include <vector>

int ReadTextFields(const ProfileDocument& document, const char* section, const TextField* fields,
                   size_t count) {
  size_t total = 0;
  for (size_t i = 0; i < count; ++i) {
    // Each key is read with an empty default and cut to its own buffer size, so a missing key
    // blanks its field.
    total += document.ReadString(section, fields[i].key, "", fields[i].text, fields[i].size);
  }
  return static_cast<int>(total);
}

bool WriteTextFields(const char* section, const TextField* fields, size_t count, const char* path) {
  // A field is written up to its terminator and never past its buffer, even
  // when a caller left it unterminated.
  std::vector<std::string> values;
  values.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    values.emplace_back(fields[i].text, strnlen(fields[i].text, fields[i].size));
  }
  std::vector<ProfileEntry> entries;
  entries.reserve(count);
  // The entries point into values, which was reserved for count strings and never grows, so each
  // c_str stays valid until the write.
  for (size_t i = 0; i < count; ++i) entries.push_back({fields[i].key, values[i].c_str()});
  return WriteProfileSection(section, entries.data(), entries.size(), path);
}

int ReadSectionFromFile(const char* path, const char* section, const TextField* fields,
                        size_t count) {
  ProfileDocument document;
  // When the file cannot be loaded, no field is read, so every buffer keeps its earlier contents.
  if (!document.Load(path)) return 0;
  return ReadTextFields(document, section, fields, count);
}
