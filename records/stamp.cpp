/*
 * Produces and checks the registration stamp file. MakeStampFileName creates an empty, uniquely
 * named file in the temporary directory. WriteStamp fills its single "STAMP" section in one call.
 * VerifyStamp reads the serial number back to confirm that the write reached the file, and
 * DeleteStampFile removes it. On the way, survey answers become text: a radio group becomes one
 * number (its code from a table, or its position) and a check-box group becomes a comma-separated
 * list of the set positions or their codes.
 */
#include "records/stamp.h"

#include <cstdio>
#include <iterator>

#include "platform/files.h"
#include "platform/profile.h"
#include "resources/strings.h"

namespace {

constexpr char kSection[] = "STAMP";
constexpr char kSerialNumberKey[] = "Serial Number";
// String resource IDs: the prefix of the temporary file name, and the message shown when the stamp
// cannot be read back.
constexpr int kPrefixString = 512;
constexpr int kWriteFailedString = 505;

// Position of a button in its group → the code the maker's records use.
constexpr int kPurchaseCodes[] = {10, 16, 11, 4, 1, 0, 5, 13, 3, 15, 14, 6, 7, 2, 99};
// One code per button, in button order, like kPurchaseCodes (15 codes for 15 buttons, position 14
// stored as 99). A speed answer of 3 goes out as kSpeedCodes[3] = 2, and position 0 goes out as 6.
constexpr int kSpeedCodes[] = {6, 0, 1, 2, 3, 4, 5, 7};
constexpr int kAddOnCodes[] = {5, 0, 1, 4, 2, 7, 3};
// Two games share the code 30.
constexpr int kGameCodes[] = {9,  29, 18, 32, 8,  3, 1,  4,  30, 23, 10, 11, 30, 25, 19, 22, 17,
                              31, 35, 26, 24, 21, 0, 27, 13, 99, 28, 14, 2,  5,  6,  16, 15, 12};

// FormatChecklist indexes the code table by flag position with no bounds check, so each table must
// be exactly as long as its flag array; these fail the build otherwise.
static_assert(std::size(kAddOnCodes) == sizeof(SurveyAnswers::addOns));
static_assert(std::size(kGameCodes) == sizeof(SurveyAnswers::gamesOwned));

// Buttons in the single-answer groups of the survey pages.
constexpr int kSixButtons = 6;
// With no code table the two answers go out as 0 and 1; any other byte goes out as -1.
constexpr int kShareButtons = 2;

// Passes the last element, not one past it, because FormatChecklist's range is inclusive. Example:
// hardware flags {0,1,0,1,0,0} give "1,3"; add-on flags {1,0,1,0,0,0,0} with kAddOnCodes give
// "5,1"; no flag set gives an empty string.
template <size_t N>
std::string Checklist(const std::int8_t (&flags)[N], const int* codes = nullptr) {
  std::string text;
  FormatChecklist(flags, flags + N - 1, &text, codes);
  return text;
}

// Takes the count from the table's own size, so the range check always matches the table:
// purchasePlace 2 gives kPurchaseCodes[2] = 11, while 15 or a negative byte gives -1.
template <size_t N>
int CodedAnswer(std::int8_t position, const int (&codes)[N]) {
  return StampAnswer(position, static_cast<int>(N), codes);
}

}  // namespace

// Checks the range before indexing, so `codes` is read only at 0 .. count - 1. For example,
// StampAnswer(5, 6) gives 5 and StampAnswer(6, 6) gives -1.
int StampAnswer(int position, int count, const int* codes) {
  if (position < 0 || position >= count) return -1;
  return codes != nullptr ? codes[position] : position;
}

// Appends to whatever `out` already holds. The comma goes only before the second and later
// numbers, so a single set flag gives no comma. A flag with any non-zero value counts as set.
void FormatChecklist(const std::int8_t* first, const std::int8_t* last, std::string* out,
                     const int* codes) {
  bool any = false;
  for (const std::int8_t* flag = first; flag <= last; ++flag) {
    if (*flag == 0) continue;
    if (any) *out += ',';
    const int position = static_cast<int>(flag - first);
    *out += std::to_string(codes != nullptr ? codes[position] : position);
    any = true;
  }
}

// Returns -1 before touching the disk when the buffer is missing or empty, when the prefix
// resource is absent, or when no temporary directory is found. Otherwise success depends only on
// CreateTempFile returning non-zero.
int MakeStampFileName(char* path, size_t pathSize) {
  char prefix[256];
  char directory[256];
  if (path == nullptr || pathSize == 0) return -1;
  if (LoadStringResource(kPrefixString, prefix, sizeof prefix) == 0) return -1;
  if (GetTempDirectory(directory, sizeof directory) == 0) return -1;
  return CreateTempFile(directory, prefix, path, pathSize) != 0 ? 0 : -1;
}

// Builds all survey numbers first, into strings that live until the end of the function, because
// the entries below keep only c_str() pointers into them; numbers[i] must stay in line with the
// key that uses it.
void WriteStamp(const UserInfo& user, const char* serialNumber, const ClientProgramInfo& client,
                const SurveyAnswers& answers, const char* path) {
  const std::string numbers[] = {
      Checklist(answers.hardware),
      std::to_string(CodedAnswer(answers.purchasePlace, kPurchaseCodes)),
      std::to_string(CodedAnswer(answers.cpuSpeed, kSpeedCodes)),
      Checklist(answers.addOns, kAddOnCodes),
      std::to_string(StampAnswer(answers.connectionType, kSixButtons)),
      std::to_string(StampAnswer(answers.gamesBoughtLastYear, kSixButtons)),
      std::to_string(StampAnswer(answers.computerGameHours, kSixButtons)),
      Checklist(answers.videoGameSystems),
      std::to_string(StampAnswer(answers.videoGameHours, kSixButtons)),
      Checklist(answers.gameTypes),
      Checklist(answers.gameServices),
      Checklist(answers.gamesOwned, kGameCodes),
      Checklist(answers.infoInterests),
      std::to_string(StampAnswer(answers.shareInfo, kShareButtons)),
  };
  // Values point straight into the caller's records, so every field must be NUL-terminated. A null
  // serial number is written as an empty value, and Run Count is always "1".
  const ProfileEntry entries[] = {
      {"Run Count", "1"},
      {"FirstName", user.firstName},
      {"Initial", user.middleInitial},
      {"LastName", user.lastName},
      {"Company", user.company},
      {"Address", user.address},
      {"address2", user.address2},
      {"City", user.city},
      {"Country", user.country},
      {"State", user.state},
      {"Zip", user.zipCode},
      {"Phone", user.phone},
      {"Phone Extension", user.phoneExtension},
      {"Email", user.email},
      {"Email2", user.email2},
      {"Gender", user.gender},
      {"Address Type", user.addressType},
      {"Phone Type", user.phoneType},
      {"Use", user.productUse},
      {kSerialNumberKey, serialNumber != nullptr ? serialNumber : ""},
      {"Kerv EXE type", client.exeType},
      {"Kerv EXE Version", client.exeVersion},
      {"Kerv Source", client.transmitType},
      {"q_350-857-421", numbers[0].c_str()},
      {"q_371-857-435", numbers[1].c_str()},
      {"q_371-857-438", numbers[2].c_str()},
      {"q_371-857-455", numbers[3].c_str()},
      {"q_371-857-519", numbers[4].c_str()},
      {"q_371-857-402", numbers[5].c_str()},
      {"q_371-857-457", numbers[6].c_str()},
      {"q_371-857-436", numbers[7].c_str()},
      {"q_371-857-458", numbers[8].c_str()},
      {"q_371-857-456", numbers[9].c_str()},
      {"q_371-857-437", numbers[10].c_str()},
      {"q_371-857-440", numbers[11].c_str()},
      {"q_371-857-416", numbers[12].c_str()},
      {"q_371-857-422", numbers[13].c_str()},
  };
  // Holds the key count at 37; adding or dropping a key fails the build until this is updated.
  static_assert(std::size(entries) == 37);
  // One transaction: the file is the same as after writing the keys one by
  // one, and a reader never sees half a stamp.
  WriteProfileSection(kSection, entries, std::size(entries), path);
}

// Compares the full stored text with the expected serial number. The read keeps at most 127
// characters, so a longer serial number never matches. A missing key reads as empty, so with a
// null or empty serial number the check passes. On a mismatch the message comes from string
// resource kWriteFailedString and the result is 0.
int VerifyStamp(DialogHandle owner, const char* path, const char* serialNumber) {
  char written[128];
  ReadProfileString(kSection, kSerialNumberKey, "", written, sizeof written, path);
  if (std::string_view(written) == (serialNumber != nullptr ? serialNumber : "")) return 1;
  char message[256];
  LoadStringResource(kWriteFailedString, message, sizeof message);
  MessageBox(owner, message, "Error", kMessageBoxOk);
  return 0;
}

// Returns 0 for a null or empty path without touching the disk, so it can be called on every way
// out of an attempt, even before a name was made.
int DeleteStampFile(const char* path) {
  if (path == nullptr || *path == '\0') return 0;
  return DeleteFileAt(path) ? 0 : -1;
}
