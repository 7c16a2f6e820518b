#pragma once
// The registration stamp: the registration as it leaves the machine, a
// profile file with one section "STAMP" of 37 keys (contact details, the
// product identification number, three facts about the wizard and the
// survey answers as numbers). Each transmission attempt makes a new one in
// the user's temporary directory, hands it to its transport and deletes it.
// The file holds personal data: it is created owner-only and must be
// deleted on every way out of an attempt.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dialog.h"
#include "records/session_records.h"
#include "records/survey_answers.h"

// Capacity of a stamp file path.
constexpr size_t kStampPathSize = 260;

// Creates a new, empty, owner-only file "REG<hex>.tmp" in the temporary
// directory and puts its path into `path`. Returns 0, or -1 when no file
// could be made.
int MakeStampFileName(char* path, size_t pathSize);

// Writes the stamp of these records into the file at `path`. Write failures
// are not reported here: VerifyStamp finds them.
void WriteStamp(const UserInfo& user, const char* serialNumber, const ClientProgramInfo& client,
                const SurveyAnswers& answers, const char* path);

// Reads "Serial Number" back from the stamp. Returns 1 when it equals
// `serialNumber`; otherwise shows the message that the registration file
// could not be written (owned by `owner`) and returns 0.
int VerifyStamp(DialogHandle owner, const char* path, const char* serialNumber);

// Deletes the stamp. Returns 0 when the path is missing or empty or the file
// is gone, -1 when it could not be deleted.
int DeleteStampFile(const char* path);

// Appends to `out`, joined by ",", the position of every set flag from
// `first` to `last` (inclusive), or its code from `codes` when one is given.
void FormatChecklist(const std::int8_t* first, const std::int8_t* last, std::string* out,
                     const int* codes = nullptr);

// A single answer as the stamp writes it: the code of its position in
// `codes` (the position itself when `codes` is null), or -1 for a position
// outside 0 .. count - 1.
int StampAnswer(int position, int count, const int* codes = nullptr);
