#pragma once
// The program's command line and the configuration path of the run.
//
// This platform hands a program its arguments already split. The wizard reads
// its options from one line of text, so the line is rebuilt the way a desktop
// shell would have passed it: the program's full path, then the arguments
// joined by blanks, each argument that holds a blank, a tab or a double quote
// written in double quotes. An argument of the form "/name=value with blank"
// gets its quotes after the '=' ("/name="value with blank""), which is how a
// person types it and how the option reader expects it.
//
// Text is UTF-8: a multibyte character counts as one character, is never cut
// in half, and none of its bytes is taken for a blank, quote, separator or
// letter.
#include <cstddef>

// Size of the buffers the command line and the configuration path live in.
constexpr size_t kCommandLineSize = 256;
constexpr size_t kConfigPathSize = 256;

// Keeps the process's arguments (argv[0] is not used: the program's own path
// comes from the platform). Set once by main before anything reads them; the
// pointers must stay valid for the whole process.
void SetProcessArguments(int argc, const char* const* argv);

// The arguments after the program's name, joined and quoted as described
// above. Returns the length written (0 when there are no arguments); the text
// is cut to outSize - 1 bytes without splitting a character.
size_t GetArgumentText(char* out, size_t outSize);

// Copies the whole command line (program path first) into `out`: when there
// are no arguments, or only white space follows the start, returns 0 and
// leaves `out` empty; otherwise skips leading white space, copies at most
// size - 1 bytes of whole characters and returns the number of bytes copied.
size_t CopyCommandLine(char* out, size_t size);

// Finds `option` in `text` from `*position` on, letter case of A-Z ignored.
// On success places `*position` after the option, then past white space, one
// separator character (when the text there starts with `separator`) and white
// space again, and returns true. Returns false when the option is not found.
bool FindOption(const char* option, const char* text, size_t* position, const char* separator);

// Scans the value that starts at `text` up to the end of the text or the
// terminator character. A pair of quote characters is removed from `text`
// (the rest moves left) and a terminator between them belongs to the value;
// a quote without a partner is removed and the value takes the rest of the
// text. Copies the value into `out` (at most outSize - 1 bytes of whole
// characters, always terminated) and returns the bytes copied; 0 when the
// value is empty, `out` is absent or outSize is below 1.
size_t ExtractOptionValue(char* text, char* out, size_t outSize, char terminator, char quote);

// The value of `option` on the process's command line, the program's own
// path left out of the search. Returns the bytes written to `out` (0: the
// option is absent or its value empty).
size_t GetCommandLineOption(const char* option, char* out, size_t outSize, const char* separator,
                            const char* terminator, const char* quote);

// The configuration file of the run: the name given with "/config" (or
// "kerv32.ini" from the string table when there is none), always in the
// program's own directory: the name's own directory is dropped, and a name
// that is only an extension takes the program's base name. Returns 0, or -1
// when there is no name, the program's path is unknown, or the result does
// not fit `outSize`.
int ResolveConfigPath(char* out, size_t outSize, const char* argumentText);
