#pragma once
// The headless backend: a person's actions come from a script, one action a
// line, and everything shown is written to a transcript. docs/scripting.md
// describes both formats.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dialog_backend.h"

// Exit status of a run stopped by its script: a failed expectation, an
// action the window cannot take, or a script that ran out while a window
// waits for input.
constexpr int kScriptFailureExitStatus = 3;

// Exit status of a run whose transcript could not be written whole (a full
// disk): the run happened, but there is no faithful record of it.
constexpr int kTranscriptFailureExitStatus = 4;

// Whether a script backend that has finished could not write its whole
// transcript; it said why on standard error.
bool TranscriptWriteFailed();

// Builds the backend from the text of a script. The transcript is written to
// `transcript` (closed by the backend when `ownsTranscript`). Returns null
// and describes the first faulty line in `error` when the script cannot be
// read.
std::unique_ptr<DialogBackend> MakeScriptBackend(std::string_view scriptText, std::FILE* transcript,
                                                 bool ownsTranscript, std::string* error);

// Reads the script at `scriptPath` and writes the transcript to
// `transcriptPath` (standard error when it is null or empty).
std::unique_ptr<DialogBackend> OpenScriptBackend(const char* scriptPath, const char* transcriptPath,
                                                 std::string* error);

// Writes one transcript record: "<event> dialog|modeless <id> "<caption>"" or
// "<event> message "<caption>"", then one line per control.
void WriteWindowRecord(std::FILE* out, const char* event, const DialogWindow& window);

// `text` in double quotes with \\, \", \n, \r, \t and \xNN escapes.
std::string QuoteTranscriptText(std::string_view text);
