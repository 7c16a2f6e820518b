/*
 * Keeps the process's arguments and rebuilds one command line from them each time it is asked for.
 * The line is the program path, from the platform or else argv[0], then the arguments joined by
 * blanks and quoted the way a shell's splitter reads them. GetCommandLineOption searches that line
 * after the program path with FindOption and cuts the value out with ExtractOptionValue.
 * ResolveConfigPath takes the "/config" value, or a string resource when there is none, and puts
 * it in the program's own directory. Until SetProcessArguments runs, the line is only the program
 * path.
 */
#include "app/command_line.h"

#include <cstring>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/text.h"
#include "resources/strings.h"

namespace {

constexpr int kConfigNameString = 513;
constexpr size_t kProgramPathSize = 260;

int processArgumentCount = 0;
const char* const* processArguments = nullptr;

bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// An empty argument is quoted too, so it is written "" instead of vanishing between two blanks.
bool NeedsQuotes(std::string_view argument) {
  return argument.empty() || argument.find_first_of(" \t\"") != std::string_view::npos;
}

// Writes `text` in double quotes the way a desktop shell's argument splitter
// reads it back: a quote inside is written \", and backslashes are doubled
// only where they stand before a quote.
void AppendQuoted(std::string* line, std::string_view text) {
  line->push_back('"');
  size_t backslashes = 0;
  for (char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and one more escapes the quote: a\"b becomes
    // "a\\\"b".
    if (c == '"') backslashes = backslashes * 2 + 1;
    line->append(backslashes, '\\');
    backslashes = 0;
    line->push_back(c);
  }
  line->append(backslashes * 2, '\\');
  line->push_back('"');
}

void AppendArgument(std::string* line, std::string_view argument) {
  if (!NeedsQuotes(argument)) {
    line->append(argument);
    return;
  }
  // "/config=my settings.ini" is written /config="my settings.ini", as a
  // person types it, so the option reader takes the whole name.
  size_t equals = argument.find('=');
  // Only when the part up to and including '=' needs no quotes; an argument with a blank before
  // its '=', such as a b=c, is quoted whole.
  if (equals != std::string_view::npos && !NeedsQuotes(argument.substr(0, equals + 1))) {
    line->append(argument.substr(0, equals + 1));
    AppendQuoted(line, argument.substr(equals + 1));
    return;
  }
  AppendQuoted(line, argument);
}

std::string ProgramPath() {
  char path[kProgramPathSize] = {};
  // When the platform gives 0, argv[0] stands in if there is one; otherwise the zeroed buffer
  // yields an empty path.
  if (GetProgramPath(path, sizeof path) == 0 && processArgumentCount > 0 &&
      processArguments[0] != nullptr) {
    return processArguments[0];
  }
  return path;
}

std::string JoinArguments() {
  std::string text;
  for (int i = 1; i < processArgumentCount; ++i) {
    if (processArguments[i] == nullptr) continue;
    if (!text.empty()) text.push_back(' ');
    AppendArgument(&text, processArguments[i]);
  }
  return text;
}

// The whole command line and the length of its first word, the program path.
std::string BuildCommandLine(size_t* programLength) {
  std::string line;
  // programLength counts the quotes a path with a blank gets: /opt/my app/kerv32 gives 20.
  AppendArgument(&line, ProgramPath());
  *programLength = line.size();
  std::string arguments = JoinArguments();
  if (!arguments.empty()) {
    line.push_back(' ');
    line.append(arguments);
  }
  return line;
}

}  // namespace

void SetProcessArguments(int argc, const char* const* argv) {
  processArgumentCount = argv == nullptr ? 0 : argc;
  processArguments = argv;
}

size_t GetArgumentText(char* out, size_t outSize) {
  if (out == nullptr || outSize == 0) return 0;
  return CopyTextBounded(out, outSize, JoinArguments());
}

size_t CopyCommandLine(char* out, size_t size) {
  if (out == nullptr || size == 0) return 0;
  out[0] = '\0';
  size_t programLength = 0;
  std::string line = BuildCommandLine(&programLength);
  // A line exactly as long as the bare program path means nothing was appended, so 0 is returned
  // with out left empty.
  if (line.size() == ProgramPath().size()) return 0;
  size_t start = 0;
  while (start < line.size() && IsWhiteSpace(line[start])) ++start;
  if (start == line.size()) return 0;
  // Copies from the first non-blank character; CopyTextBounded cuts at size - 1 bytes.
  return CopyTextBounded(out, size, std::string_view(line).substr(start));
}

bool FindOption(const char* option, const char* text, size_t* position, const char* separator) {
  if (option == nullptr || text == nullptr || position == nullptr) return false;
  size_t length = std::strlen(text);
  if (*position > length) return false;
  // Only A-Z is lowered, on copies of unchanged length, so an index found in the copy is an index
  // into text.
  std::string lowerText(text + *position, length - *position);
  std::string lowerOption(option);
  for (char& c : lowerText) c = LowerAscii(c);
  for (char& c : lowerOption) c = LowerAscii(c);
  if (lowerOption.empty()) return false;
  size_t found = lowerText.find(lowerOption);
  if (found == std::string::npos) return false;

  // Example: text "x /Config = a.ini", position 0, option "/config": found at 2, at 9, blank
  // skipped to 10, '=' taken to 11, blank skipped, position 12 at 'a'.
  size_t at = *position + found + lowerOption.size();
  while (IsWhiteSpace(text[at])) ++at;
  size_t separatorLength = separator == nullptr ? 0 : std::strlen(separator);
  if (separatorLength > 0 && std::strncmp(text + at, separator, separatorLength) == 0) {
    at += separatorLength;
  }
  while (IsWhiteSpace(text[at])) ++at;
  *position = at;
  return true;
}

size_t ExtractOptionValue(char* text, char* out, size_t outSize, char terminator, char quote) {
  if (text == nullptr || text[0] == '\0' || out == nullptr || outSize < 1) return 0;
  size_t end = 0;
  while (text[end] != '\0' && !(terminator != '\0' && text[end] == terminator)) {
    if (quote == '\0' || text[end] != quote) {
      ++end;
      continue;
    }
    char* closing = std::strchr(text + end + 1, quote);
    if (closing == nullptr) {
      // A quote without a partner: the value is the rest of the text.
      std::memmove(text + end, text + end + 1, std::strlen(text + end + 1) + 1);
      end = std::strlen(text);
      break;
    }
    size_t close = static_cast<size_t>(closing - text);
    // The closing quote goes first, while close still points at it; removing the opening one then
    // moves the character after it to close - 1. Example: "a b" c with a blank terminator becomes
    // a b c, end stops at 3, the value is a b.
    std::memmove(text + close, text + close + 1, std::strlen(text + close + 1) + 1);
    std::memmove(text + end, text + end + 1, std::strlen(text + end + 1) + 1);
    end = close - 1;  // the character that followed the closing quote
  }
  if (end == 0) {
    out[0] = '\0';
    return 0;
  }
  return CopyTextBounded(out, outSize, std::string_view(text, end));
}

size_t GetCommandLineOption(const char* option, char* out, size_t outSize, const char* separator,
                            const char* terminator, const char* quote) {
  if (option == nullptr || option[0] == '\0') return 0;
  char work[kCommandLineSize] = {};
  size_t copied = CopyCommandLine(work, sizeof work);
  if (copied == 0) return 0;
  // The program's own path is not searched: on this platform it is written
  // with '/' and may well hold "/config" (as in /opt/config/kerv32).
  size_t programLength = 0;
  // Rebuilt only to learn the program part's length, where the search starts.
  BuildCommandLine(&programLength);
  size_t position = programLength < copied ? programLength : copied;
  if (!FindOption(option, work, &position, separator)) return 0;
  return ExtractOptionValue(work + position, out, outSize,
                            terminator == nullptr ? '\0' : terminator[0],
                            quote == nullptr ? '\0' : quote[0]);
}

int ResolveConfigPath(char* out, size_t outSize, const char* argumentText) {
  if (out == nullptr || outSize == 0) return -1;
  out[0] = '\0';
  char name[kConfigPathSize] = {};
  size_t nameLength = 0;
  if (argumentText != nullptr && argumentText[0] != '\0') {
    // With /config="my settings.ini" the name is my settings.ini, the blank inside the quotes
    // kept.
    nameLength = GetCommandLineOption("/config", name, sizeof name, "=", " ", "\"");
  }
  // An absent or empty option falls back to the string resource; when that gives 0 too, there is
  // no name.
  if (nameLength == 0 && LoadStringResource(kConfigNameString, name, sizeof name) == 0) {
    return -1;
  }

  char program[kProgramPathSize] = {};
  if (GetProgramPath(program, sizeof program) == 0) return -1;

  PathParts programParts = SplitPath(program);
  PathParts nameParts = SplitPath(name);
  // Drive and directory always come from the program, the extension from the name, and the base
  // name from the name unless it has none.
  const std::string& baseName =
      nameParts.baseName.empty() ? programParts.baseName : nameParts.baseName;
  std::string path =
      ComposePath(programParts.drive, programParts.directory, baseName, nameParts.extension);
  // The path needs one more byte for its terminator, so a length equal to outSize fails.
  if (path.size() >= outSize) return -1;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return 0;
}
