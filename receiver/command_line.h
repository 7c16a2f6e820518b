#pragma once
// The command line of kerv-receiver (docs/receiver.md):
//
//   kerv-receiver serve --db FILE [--listen ADDR] [--port N] [--cert FILE --key FILE]
//                       [--status CODE] [--reply LINE] [--delay-ms N] [--silent]
//                       [--max-body BYTES]
//   kerv-receiver export --db FILE [--out FILE]
//
// An option given twice takes its last value.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct ServeOptions {
  std::string database;
  std::string listenAddress = "127.0.0.1";
  int port = 8080;              // 0: any free port
  std::string certificateFile;  // both set: HTTPS
  std::string keyFile;
  std::optional<int> forcedStatus;         // --status: every registration gets this status
  std::optional<std::string> forcedReply;  // --reply: every registration gets this line
  int delayMs = 0;
  bool silent = false;
  size_t maxBody = 65536;
};

struct ExportOptions {
  std::string database;
  std::string outFile;  // empty: standard output
};

struct CommandLine {
  enum class Command { kServe, kExport, kHelp, kError } command = Command::kError;
  ServeOptions serve;
  ExportOptions exportOptions;
  std::string error;  // kError: what is wrong
};

// Parses the arguments after the program name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The usage text, ending in a line break.
const char* UsageText();
