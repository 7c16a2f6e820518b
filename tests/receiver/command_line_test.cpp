/*
 * Checks ParseCommandLine on argument lists given as string vectors: the fields the serve and
 * export commands fill in, the defaults that serve assumes, and the refusals. Each refusal must
 * come back as kError with a telling fragment in its error text. Every case parses on its own, so
 * no state passes from one case to the next.
 */
#include "receiver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Command = CommandLine::Command;

TEST(ReceiverCommandLineTest, ServeTakesEveryOption) {
  // The smallest serve line has only --db, so every other field shows its default: loopback, port
  // 8080, a 64 KiB body limit, no delay, no forced answer and no certificate.
  const CommandLine defaults = ParseCommandLine({"serve", "--db", "r.db"});
  ASSERT_EQ(defaults.command, Command::kServe) << defaults.error;
  EXPECT_EQ(defaults.serve.database, "r.db");
  EXPECT_EQ(defaults.serve.listenAddress, "127.0.0.1");
  EXPECT_EQ(defaults.serve.port, 8080);
  EXPECT_EQ(defaults.serve.maxBody, 65536u);
  EXPECT_EQ(defaults.serve.delayMs, 0);
  EXPECT_FALSE(defaults.serve.silent);
  EXPECT_FALSE(defaults.serve.forcedStatus);
  EXPECT_FALSE(defaults.serve.forcedReply);
  EXPECT_TRUE(defaults.serve.certificateFile.empty());

  // Every serve option at once, with --db given twice. Options may come in any order, and port 0
  // passes the parser.
  const CommandLine all = ParseCommandLine(
      {"serve", "--listen", "0.0.0.0", "--port", "0", "--db", "a.db", "--cert", "c.pem", "--key",
       "k.pem", "--reply", "0 ;thank you", "--delay-ms", "250", "--max-body", "1", "--db", "b.db"});
  ASSERT_EQ(all.command, Command::kServe) << all.error;
  EXPECT_EQ(all.serve.database, "b.db");  // the last one counts
  EXPECT_EQ(all.serve.listenAddress, "0.0.0.0");
  EXPECT_EQ(all.serve.port, 0);
  EXPECT_EQ(all.serve.certificateFile, "c.pem");
  EXPECT_EQ(all.serve.keyFile, "k.pem");
  EXPECT_EQ(all.serve.forcedReply, "0 ;thank you");
  EXPECT_EQ(all.serve.delayMs, 250);
  EXPECT_EQ(all.serve.maxBody, 1u);

  // --status and --silent are tried on their own lines because the refusal cases show they exclude
  // --reply and each other.
  const CommandLine status = ParseCommandLine({"serve", "--db", "r.db", "--status", "599"});
  ASSERT_EQ(status.command, Command::kServe) << status.error;
  EXPECT_EQ(status.serve.forcedStatus, 599);
  const CommandLine silent = ParseCommandLine({"serve", "--silent", "--db", "r.db"});
  ASSERT_EQ(silent.command, Command::kServe) << silent.error;
  EXPECT_TRUE(silent.serve.silent);
}

TEST(ReceiverCommandLineTest, ExportTakesItsOptions) {
  // Without --out, export leaves outFile empty.
  const CommandLine toStdout = ParseCommandLine({"export", "--db", "r.db"});
  ASSERT_EQ(toStdout.command, Command::kExport) << toStdout.error;
  EXPECT_EQ(toStdout.exportOptions.database, "r.db");
  EXPECT_TRUE(toStdout.exportOptions.outFile.empty());
  const CommandLine toFile = ParseCommandLine({"export", "--out", "r.csv", "--db", "r.db"});
  ASSERT_EQ(toFile.command, Command::kExport) << toFile.error;
  EXPECT_EQ(toFile.exportOptions.outFile, "r.csv");
  // --help alone, with no command word before it, is a command of its own and not an error.
  EXPECT_EQ(ParseCommandLine({"--help"}).command, Command::kHelp);
}

TEST(ReceiverCommandLineTest, RefusesWhatItCannotUse) {
  // Each case pairs its arguments with a fragment that must occur in the error text, so whole
  // messages are not pinned down.
  const struct {
    std::vector<std::string> arguments;
    const char* complaint;  // part of the error message
  } cases[] = {
      {{}, "no command"},
      {{"listen"}, "unknown command"},
      {{"serve"}, "--db"},
      {{"serve", "--db"}, "--db needs a value"},
      {{"serve", "--db", "r.db", "--verbose"}, "unknown option --verbose"},
      {{"serve", "--db", "r.db", "--out", "x"}, "unknown option --out"},
      {{"serve", "--db", "r.db", "--port", "65536"}, "--port"},
      {{"serve", "--db", "r.db", "--port", "-1"}, "--port"},
      {{"serve", "--db", "r.db", "--port", "80x"}, "--port"},
      {{"serve", "--db", "r.db", "--port", ""}, "--port"},
      {{"serve", "--db", "r.db", "--cert", "c.pem"}, "--cert and --key"},
      {{"serve", "--db", "r.db", "--key", "k.pem"}, "--cert and --key"},
      {{"serve", "--db", "r.db", "--status", "199"}, "--status"},
      {{"serve", "--db", "r.db", "--status", "600"}, "--status"},
      {{"serve", "--db", "r.db", "--reply", ""}, "--reply"},
      {{"serve", "--db", "r.db", "--reply", "0 ;two\r\nlines"}, "--reply"},
      {{"serve", "--db", "r.db", "--reply", std::string(256, 'x')}, "--reply"},
      {{"serve", "--db", "r.db", "--status", "503", "--reply", "0 ;ok"}, "exclude"},
      {{"serve", "--db", "r.db", "--silent", "--status", "503"}, "exclude"},
      {{"serve", "--db", "r.db", "--delay-ms", "3600001"}, "--delay-ms"},
      {{"serve", "--db", "r.db", "--max-body", "0"}, "--max-body"},
      {{"serve", "--db", "r.db", "--max-body", "1073741825"}, "--max-body"},
      {{"serve", "--db", "r.db", "--listen", ""}, "--listen"},
      {{"export"}, "--db"},
      {{"export", "--db", "r.db", "--port", "1"}, "unknown option --port"},
      {{"export", "--db", "r.db", "--out"}, "--out needs a value"},
  };
  for (const auto& c : cases) {
    std::string shown;
    // Brackets around each argument make empty arguments and the 256-byte reply readable in the
    // failure trace.
    for (const std::string& argument : c.arguments) shown += " [" + argument + "]";
    SCOPED_TRACE(shown);
    const CommandLine parsed = ParseCommandLine(c.arguments);
    // An error text alone is not enough; the command must also be kError.
    EXPECT_EQ(parsed.command, Command::kError);
    EXPECT_NE(parsed.error.find(c.complaint), std::string::npos) << parsed.error;
  }
}

}  // namespace
