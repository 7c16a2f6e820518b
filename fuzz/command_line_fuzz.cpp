// Command lines of any bytes: the option reader and the configuration path
// must stay inside their buffers and always name a file beside the program.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/files.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Arguments are separated by zero bytes, as the platform hands them over.
  std::vector<std::string> arguments(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.emplace_back();
    } else {
      arguments.back().push_back(static_cast<char>(data[i]));
    }
  }
  std::vector<const char*> argv;
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.insert(argv.begin(), "kerv32");
  SetProcessArguments(static_cast<int>(argv.size()), argv.data());

  char value[kConfigPathSize];
  size_t length = GetCommandLineOption("/config", value, sizeof value, "=", " ", "\"");
  if (length >= sizeof value || (length > 0 && std::strlen(value) != length)) std::abort();

  char tiny[3];
  if (GetCommandLineOption("/CONFIG", tiny, sizeof tiny, "=", " ", "\"") >= sizeof tiny) {
    std::abort();
  }

  char argumentText[kCommandLineSize];
  GetArgumentText(argumentText, sizeof argumentText);
  char path[kConfigPathSize];
  if (ResolveConfigPath(path, sizeof path, argumentText) == 0) {
    char program[260];
    GetProgramPath(program, sizeof program);
    std::string directory = SplitPath(program).directory;
    std::string resolved = path;
    if (resolved.compare(0, directory.size(), directory) != 0) std::abort();
    if (resolved.find_first_of("/\\", directory.size()) != std::string::npos) std::abort();
  }

  // The value scanner on its own, on a writable copy of the raw bytes.
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<char> work(text.c_str(), text.c_str() + text.size() + 1);
  char out[16];
  if (ExtractOptionValue(work.data(), out, sizeof out, ' ', '"') >= sizeof out) std::abort();

  SetProcessArguments(0, nullptr);
  return 0;
}
