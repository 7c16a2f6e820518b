/*
 * Turns the arguments after the program name into a CommandLine. The first argument picks serve,
 * export or help, and a Parser walks the rest as option and value pairs, checking each value as it
 * is stored and the combination at the end. Failures go through Fail, which keeps only the first
 * message and marks the result as an error, and each loop stops once an error is set. An option
 * given again overwrites its earlier value.
 */
#include "receiver/command_line.h"

#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace {

constexpr int kMaxDelayMs = 3600 * 1000;
constexpr uint64_t kMaxBodyLimit = uint64_t{1} << 30;
constexpr size_t kMaxReplyLine = 255;

// A whole decimal number from `low` to `high`.
std::optional<uint64_t> Number(const std::string& text, uint64_t low, uint64_t high) {
  uint64_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, failure] = std::from_chars(text.data(), end, value);
  if (text.empty() || failure != std::errc() || stop != end || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

bool IsOneOf(const std::string& name, std::initializer_list<std::string_view> names) {
  for (std::string_view known : names) {
    if (name == known) return true;
  }
  return false;
}

class Parser {
 public:
  explicit Parser(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  // Help is recognized only as the first argument, and anything after it is ignored.
  CommandLine Parse() {
    if (arguments_.empty()) return Fail("no command given");
    const std::string& command = arguments_[0];
    if (command == "--help" || command == "-h" || command == "help") {
      result_.command = CommandLine::Command::kHelp;
      return result_;
    }
    if (command == "serve") {
      result_.command = CommandLine::Command::kServe;
      // The command is set before the options are parsed so that a Fail inside them turns it into
      // kError.
      ParseServe();
    } else if (command == "export") {
      result_.command = CommandLine::Command::kExport;
      ParseExport();
    } else {
      return Fail("unknown command \"" + command + "\"");
    }
    return result_;
  }

 private:
  CommandLine Fail(std::string error) {
    // Only the first failure is kept, so a later check cannot hide the message about the option
    // that went wrong first.
    if (result_.error.empty()) result_.error = std::move(error);
    result_.command = CommandLine::Command::kError;
    return result_;
  }

  // The value after option `name`, or nothing (and a failure) at the end.
  std::optional<std::string> Value(const std::string& name) {
    if (next_ >= arguments_.size()) {
      Fail("option " + name + " needs a value");
      return std::nullopt;
    }
    // Moves next_ past the value, so the loop resumes at the following option name.
    return arguments_[next_++];
  }

  void ParseServe() {
    ServeOptions& options = result_.serve;
    while (next_ < arguments_.size() && result_.error.empty()) {
      const std::string name = arguments_[next_++];
      if (name == "--silent") {
        options.silent = true;
        continue;
      }
      if (!IsOneOf(name, {"--db", "--listen", "--port", "--cert", "--key", "--status", "--reply",
                          "--delay-ms", "--max-body"})) {
        Fail("unknown option " + name + " for serve");
        return;
      }
      std::optional<std::string> value = Value(name);
      // A missing value has already called Fail.
      if (!value) return;
      if (name == "--db") {
        options.database = *value;
      } else if (name == "--listen") {
        options.listenAddress = *value;
      } else if (name == "--port") {
        if (auto port = Number(*value, 0, 65535)) {
          options.port = static_cast<int>(*port);
        } else {
          Fail("--port wants a number from 0 to 65535, not \"" + *value + "\"");
        }
      } else if (name == "--cert") {
        options.certificateFile = *value;
      } else if (name == "--key") {
        options.keyFile = *value;
      } else if (name == "--status") {
        if (auto status = Number(*value, 200, 599)) {
          options.forcedStatus = static_cast<int>(*status);
        } else {
          Fail("--status wants an HTTP status from 200 to 599, not \"" + *value + "\"");
        }
      } else if (name == "--reply") {
        // The reply must be one line of 1 to kMaxReplyLine (255) bytes with no CR or LF.
        if (value->empty() || value->size() > kMaxReplyLine ||
            value->find_first_of("\r\n") != std::string::npos) {
          Fail("--reply wants one line of 1 to 255 bytes");
        } else {
          options.forcedReply = *value;
        }
      } else if (name == "--delay-ms") {
        if (auto delay = Number(*value, 0, kMaxDelayMs)) {
          options.delayMs = static_cast<int>(*delay);
        } else {
          Fail("--delay-ms wants a number of milliseconds up to one hour, not \"" + *value + "\"");
        }
      } else if (name == "--max-body") {
        if (auto bytes = Number(*value, 1, kMaxBodyLimit)) {
          options.maxBody = static_cast<size_t>(*bytes);
        } else {
          Fail("--max-body wants a number of bytes from 1 to 1073741824, not \"" + *value + "\"");
        }
      }
    }
    if (!result_.error.empty()) return;
    if (options.database.empty()) {
      Fail("serve needs --db FILE");
    } else if (options.listenAddress.empty()) {
      Fail("--listen wants an address");
    } else if (options.certificateFile.empty() != options.keyFile.empty()) {
      // Giving exactly one of the two files is an error; giving neither means plain HTTP.
      Fail("--cert and --key go together");
    } else if (int(options.forcedStatus.has_value()) + int(options.forcedReply.has_value()) +
                   int(options.silent) >
               1) {
      Fail("--status, --reply and --silent exclude each other");
    }
  }

  void ParseExport() {
    ExportOptions& options = result_.exportOptions;
    while (next_ < arguments_.size() && result_.error.empty()) {
      const std::string name = arguments_[next_++];
      if (!IsOneOf(name, {"--db", "--out"})) {
        Fail("unknown option " + name + " for export");
        return;
      }
      std::optional<std::string> value = Value(name);
      if (!value) return;
      if (name == "--db") {
        options.database = *value;
      } else {
        options.outFile = *value;
      }
    }
    if (result_.error.empty() && options.database.empty()) Fail("export needs --db FILE");
  }

  // Held by reference: the Parser must not outlive the vector it was built from, and
  // ParseCommandLine uses it for a single call.
  const std::vector<std::string>& arguments_;
  // Index 0 is the command, so the options start at 1.
  size_t next_ = 1;
  CommandLine result_;
};

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  return Parser(arguments).Parse();
}

const char* UsageText() {
  return "usage: kerv-receiver serve --db FILE [--listen ADDR] [--port N]\n"
         "                           [--cert FILE --key FILE] [--status CODE | --reply LINE |"
         " --silent]\n"
         "                           [--delay-ms N] [--max-body BYTES]\n"
         "       kerv-receiver export --db FILE [--out FILE]\n"
         "\n"
         "serve   accepts registrations at /cgi-bin/ipreg.exe and stores them in FILE\n"
         "        (SQLite, created when missing). Defaults: --listen 127.0.0.1, --port 8080\n"
         "        (0 picks a free port), --max-body 65536. With --cert and --key it speaks\n"
         "        HTTPS. --status answers every registration with that HTTP status, --reply\n"
         "        with status 200 and that reply line, --silent never answers; none of them\n"
         "        stores anything. --delay-ms waits before answering. Stops on SIGTERM or\n"
         "        SIGINT.\n"
         "export  writes every stored registration as CSV to FILE or standard output.\n";
}
