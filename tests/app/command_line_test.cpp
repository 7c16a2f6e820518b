/*
 * Tests the command-line module: argument joining, option lookup, value extraction, copying and
 * resolution of the configuration file path. The CommandLine helper installs a fake argument list
 * process-wide through SetProcessArguments and clears it on destruction, so each case builds one
 * before reading anything. The parameterised cases check both the /config value and the resolved
 * path, which is always expected in the program's own directory. The program path comes from
 * /proc/self/exe, so the tests need that file system.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Gives the real binary path rather than argv[0], which the helper deliberately sets to an
// unrelated path.
std::string ProgramFile() {
  return std::filesystem::read_symlink("/proc/self/exe").string();
}

// The trailing slash lets expected paths below be built by plain concatenation.
std::string ProgramDirectory() {
  return std::filesystem::path(ProgramFile()).parent_path().string() + "/";
}

// Holds the arguments of one case for as long as the command line reads them.
class CommandLine {
 public:
  explicit CommandLine(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {
    pointers_.push_back("/somewhere/else/kerv32");  // argv[0] is never read
    // These pointers refer into arguments_, whose strings stay valid because arguments_ is not
    // changed after construction.
    for (const std::string& argument : arguments_) pointers_.push_back(argument.c_str());
    // The arguments are global state, so helpers must not overlap; the destructor resets them to
    // none.
    SetProcessArguments(static_cast<int>(pointers_.size()), pointers_.data());
  }
  ~CommandLine() { SetProcessArguments(0, nullptr); }

  std::string ArgumentText() const {
    char text[kCommandLineSize] = {};
    GetArgumentText(text, sizeof text);
    return text;
  }

  std::string ConfigValue() const {
    char value[256] = {};
    // Every case uses '=' as separator, blank as terminator and '"' as quote; the returned length
    // must match the terminated text.
    size_t length = GetCommandLineOption("/config", value, sizeof value, "=", " ", "\"");
    EXPECT_EQ(length, std::strlen(value));
    return value;
  }

  // -1, or 0 and the path of the configuration file.
  int ResolveConfig(std::string* path) const {
    char out[kConfigPathSize] = {};
    // Resolution reads the joined, quoted text from GetArgumentText, not argv, so quoting takes
    // part in it.
    int result = ResolveConfigPath(out, sizeof out, ArgumentText().c_str());
    *path = out;
    return result;
  }

 private:
  std::vector<std::string> arguments_;
  std::vector<const char*> pointers_;
};

struct OptionCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* value;       // what GetCommandLineOption gives for "/config"
  const char* configFile;  // file name beside the program; "*" stands for the program's base name
};

class CommandLineOptionTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(CommandLineOptionTest, ValueAndConfigurationPath) {
  const OptionCase& c = GetParam();
  CommandLine line(c.arguments);
  EXPECT_EQ(line.ConfigValue(), c.value);

  std::string expected = c.configFile;
  // For a program named t, "*.ini" becomes "t.ini".
  if (expected.starts_with("*")) {
    expected = std::filesystem::path(ProgramFile()).stem().string() + expected.substr(1);
  }
  std::string path;
  // ASSERT because every case here must resolve; otherwise the path comparison means nothing.
  ASSERT_EQ(line.ResolveConfig(&path), 0);
  EXPECT_EQ(path, ProgramDirectory() + expected);
}

// Matching ignores case and needs no word boundary (GluedToText; OptionPrefixMatches yields
// "uration.ini"). An absent or empty value falls back to kerv32.ini, directories are dropped so
// only the file name sits beside the program, and the first /config wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineOptionTest,
    ::testing::Values(
        OptionCase{"NoArguments", {}, "", "kerv32.ini"},
        OptionCase{"EqualsForm", {"/config=custom.ini"}, "custom.ini", "custom.ini"},
        OptionCase{"UpperCaseOption", {"/CONFIG=custom.ini"}, "custom.ini", "custom.ini"},
        OptionCase{"SeparateWord", {"/config", "custom.ini"}, "custom.ini", "custom.ini"},
        OptionCase{"SpacedEquals", {"/config", "=", "custom.ini"}, "custom.ini", "custom.ini"},
        OptionCase{"QuotedNameWithBlank",
                   {"/config", "my settings.ini", "/chained"},
                   "my settings.ini",
                   "my settings.ini"},
        OptionCase{"EqualsNameWithBlank",
                   {"/config=my settings.ini", "/chained"},
                   "my settings.ini",
                   "my settings.ini"},
        OptionCase{"EmptyValue", {"/config="}, "", "kerv32.ini"},
        OptionCase{"LastWord", {"/chained", "/config"}, "", "kerv32.ini"},
        OptionCase{"EmptyQuotedValue", {"/config", ""}, "", "kerv32.ini"},
        OptionCase{"DirectoryDropped", {"/config=sub\\x.ini"}, "sub\\x.ini", "x.ini"},
        OptionCase{"AbsoluteDirectoryDropped", {"/config=/etc/passwd"}, "/etc/passwd", "passwd"},
        OptionCase{"OnlyExtension", {"/config=.ini"}, ".ini", "*.ini"},
        OptionCase{"NoExtension", {"/config=settings"}, "settings", "settings"},
        OptionCase{"OptionPrefixMatches", {"/configuration.ini"}, "uration.ini", "uration.ini"},
        OptionCase{"GluedToText", {"xyz/config=a.ini"}, "a.ini", "a.ini"},
        OptionCase{"GluedToOtherOption", {"/chained/config=a.ini"}, "a.ini", "a.ini"},
        OptionCase{"FirstOccurrenceWins", {"/config=a.ini", "/config=b.ini"}, "a.ini", "a.ini"},
        OptionCase{"NonAsciiName", {"/config=Éclair ünï.ini"}, "Éclair ünï.ini", "Éclair ünï.ini"},
        OptionCase{"NonUtf8Bytes", {"/config=\xff\xfe.ini"}, "\xff\xfe.ini", "\xff\xfe.ini"},
        OptionCase{"ChainedOnly", {"/chained"}, "", "kerv32.ini"}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return info.param.name; });

struct QuotingCase {
  std::vector<std::string> arguments;
  const char* text;
};

TEST(CommandLineTest, ArgumentsAreJoinedAsAShellPassesThem) {
  // Arguments holding a blank, tab or quote, or empty ones, are quoted; inner quotes get a
  // backslash and a trailing backslash is doubled. In "/config=my settings.ini" only the part
  // after '=' is quoted, unlike "two words=x".
  const QuotingCase cases[] = {
      {{}, ""},
      {{"/config", "my settings.ini", "/chained"}, "/config \"my settings.ini\" /chained"},
      {{"/config=my settings.ini"}, "/config=\"my settings.ini\""},
      {{"two words=x"}, "\"two words=x\""},
      {{""}, "\"\""},
      {{"say \"hi\""}, "\"say \\\"hi\\\"\""},
      {{"dir with blank\\"}, "\"dir with blank\\\\\""},
      {{"tab\there"}, "\"tab\there\""},
  };
  for (const QuotingCase& c : cases) {
    CommandLine line(c.arguments);
    EXPECT_EQ(line.ArgumentText(), c.text);
  }
}

TEST(CommandLineTest, CopyStartsWithTheProgramPathAndReportsNoArguments) {
  // Pre-filled with 'x' so the first check proves an empty string is written rather than the
  // buffer left alone.
  char text[kCommandLineSize] = {'x'};
  {
    CommandLine line({});
    // With no arguments the copy reports 0 and an empty text, not the program path alone.
    EXPECT_EQ(CopyCommandLine(text, sizeof text), 0u);
    EXPECT_STREQ(text, "");
  }
  CommandLine line({"/chained"});
  size_t copied = CopyCommandLine(text, sizeof text);
  EXPECT_EQ(copied, std::strlen(text));
  std::string program = ProgramFile();
  // The exact form is checked only for a blank-free program path, which this test does not pin
  // down otherwise.
  if (program.find(' ') == std::string::npos) {
    EXPECT_EQ(std::string(text), program + " /chained");
  }
}

TEST(CommandLineTest, ExtractHandlesQuotesAndTerminators) {
  struct Case {
    const char* text;
    const char* value;
  };
  // Quotes toggle a state in which blanks don't end the value, and the quote characters are
  // dropped: "a\"b c\"d e" gives "ab cd". A leading blank ends the value at once, giving empty.
  const Case cases[] = {
      {"plain.ini rest", "plain.ini"},
      {"\"my file.ini\" rest", "my file.ini"},
      {"a\"b c\"d e", "ab cd"},
      {"\"unclosed quote takes the rest", "unclosed quote takes the rest"},
      {"\"a\"b\"c d", "abc d"},
      {"\"\"", ""},
      {"\"\"x y", "x"},
      {" leading blank", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    char text[64] = {};
    std::strcpy(text, c.text);
    char out[64] = {};
    size_t length = ExtractOptionValue(text, out, sizeof out, ' ', '"');
    EXPECT_STREQ(out, c.value) << c.text;
    EXPECT_EQ(length, std::strlen(c.value)) << c.text;
  }
}

TEST(CommandLineTest, ExtractNeverOverrunsTheOutputBuffer) {
  // Six bytes hold five plus the terminator, which would split the third é; the value backs off to
  // four bytes.
  char text[] = "\xc3\xa9\xc3\xa9\xc3\xa9 rest";  // three two-byte characters
  char out[6];
  std::memset(out, 'x', sizeof out);
  EXPECT_EQ(ExtractOptionValue(text, out, sizeof out, ' ', '"'), 4u);
  EXPECT_STREQ(out, "\xc3\xa9\xc3\xa9");
  // A null or zero-size output returns 0 without writing.
  EXPECT_EQ(ExtractOptionValue(text, nullptr, 6, ' ', '"'), 0u);
  EXPECT_EQ(ExtractOptionValue(text, out, 0, ' ', '"'), 0u);
}

TEST(CommandLineTest, FindOptionSkipsBlanksAndOneSeparator) {
  struct Case {
    const char* text;
    const char* rest;  // nullptr: not found
  };
  const Case cases[] = {
      {"x /Config = = v", "= v"},
      {"x /config\t=\tv", "v"},
      {"x /confi", nullptr},
      {"x /CONFIGname", "name"},
  };
  for (const Case& c : cases) {
    size_t position = 0;
    bool found = FindOption("/config", c.text, &position, "=");
    ASSERT_EQ(found, c.rest != nullptr) << c.text;
    if (found) {
      EXPECT_STREQ(c.text + position, c.rest) << c.text;
    }
  }
}

TEST(CommandLineTest, LongValuesAreCutToTheCommandLineBuffer) {
  // 300 'a's exceed the command-line buffer, so the value is cut and keeps only leading 'a's.
  CommandLine line({"/config=" + std::string(300, 'a') + ".ini"});
  std::string value = line.ConfigValue();
  ASSERT_FALSE(value.empty());
  EXPECT_EQ(value, std::string(value.size(), 'a'));
  // The cut keeps the program path plus value within kCommandLineSize.
  EXPECT_LT(value.size() + ProgramFile().size(), kCommandLineSize);

  // The name is either composed beside the program or refused as a whole;
  // it never lands anywhere else.
  std::string path;
  if (line.ResolveConfig(&path) == 0) {
    EXPECT_EQ(path, ProgramDirectory() + value);
  } else {
    EXPECT_EQ(path, "");
  }
}

TEST(CommandLineTest, CutsNeverSplitAMultibyteCharacter) {
  std::string name;
  // 200 two-byte characters make 400 bytes, more than fits, so an intact cut has an even byte
  // count.
  for (int i = 0; i < 200; ++i) name += "\xc3\xa9";
  CommandLine line({"/config=" + name});
  std::string value = line.ConfigValue();
  ASSERT_FALSE(value.empty());
  EXPECT_EQ(value.size() % 2, 0u);
  EXPECT_EQ(value, name.substr(0, value.size()));
}

TEST(CommandLineTest, MissingOptionOrEmptyOptionGivesNothing) {
  CommandLine line({"/config=a.ini"});
  char out[16] = {};
  // An empty or null name, or an option not given, yields 0 even though /config is present.
  EXPECT_EQ(GetCommandLineOption("", out, sizeof out, "=", " ", "\""), 0u);
  EXPECT_EQ(GetCommandLineOption(nullptr, out, sizeof out, "=", " ", "\""), 0u);
  EXPECT_EQ(GetCommandLineOption("/other", out, sizeof out, "=", " ", "\""), 0u);
}

}  // namespace
