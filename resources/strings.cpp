/*
 * Maps string numbers to fixed texts by a linear search of a constant table. FindStringResource
 * returns the stored pointer itself. LoadStringResource copies that text into a caller's buffer,
 * cutting it to fit and terminating it whenever the buffer has at least one byte.
 */
#include "resources/strings.h"

#include <cstring>

namespace {

struct StringEntry {
  int id;
  const char* text;
};

// Ids have gaps (502 and 507 are absent) and are searched in table order, so a duplicated id would
// yield its first entry.
constexpr StringEntry kStringTable[] = {
    {501, "Error During Modem Transmission"},
    {503,
     "There was an error reading the registration file. Try again when more disk space is "
     "available."},
    {504, "Unable to hang up modem."},
    {505,
     "There was an error writing the registration file. Try again when more disk space is "
     "available."},
    {506, "Out of Memory"},
    {508, "An error occurred while attempting to access the internet."},
    {509, "An error occurred while attempting to contact an internet server."},
    {510, "An error occurred while attempting to register your information."},
    {511, "Dialing the Toll-Free Registration Phone Number."},
    {512, "REG"},
    {513, "kerv32.ini"},
    {514, "https://register.example.com/cgi-bin/ipreg.exe"},
    {515, "1.0"},
    {525, "The zip code should be similar to this:\n\n%s\n\nPlease try again."},
    {526, "Invalid Or Incomplete Zip Code"},
    {527, "The postal code should be similar to this:\n\n%s\n\nPlease try again."},
    {528, "Invalid Or Incomplete Postal Code"},
    {529, "The phone number should be similar to this:\n\n%s\n\nPlease try again."},
    {530, "Invalid Or Incomplete Phone Number"},
    {531, "The e-mail address should be similar to this:\n\n%s\n\nPlease try again."},
    {532, "Invalid Or Incomplete E-Mail Address"},
};

}  // namespace

const char* FindStringResource(int id) {
  for (const StringEntry& entry : kStringTable) {
    if (entry.id == id) return entry.text;
  }
  return nullptr;
}

size_t LoadStringResource(int id, char* out, size_t outSize) {
  // A null or zero-size buffer returns 0 with nothing written; otherwise out is emptied first, so
  // a missing id leaves an empty string.
  if (out == nullptr || outSize == 0) return 0;
  out[0] = '\0';
  const char* text = FindStringResource(id);
  if (text == nullptr) return 0;
  size_t length = std::strlen(text);
  // Keeps one byte for the terminator: with outSize 4, "Out of Memory" becomes "Out" and 3 is
  // returned, so a result of outSize - 1 may mean the text was cut.
  if (length > outSize - 1) length = outSize - 1;
  std::memcpy(out, text, length);
  out[length] = '\0';
  return length;
}
