/*
 * Runs table-driven checks of text helpers. They cover clamped decimal parsing, cutting UTF-8 text
 * at a byte limit without splitting a character, and bounded copy and append into C buffers. They
 * also cover splitting paths into directory, base name and extension and composing them back, and
 * substituting numbered inserts into a message pattern. Each table row runs in a loop with
 * SCOPED_TRACE or a streamed message naming its input, so a failing row identifies itself. The
 * bounded writers are checked to return the length they actually wrote and to leave a terminated
 * string.
 */
#include "platform/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

// Parsing skips leading whitespace, takes one optional sign, reads digits up to the first
// non-digit, and saturates at INT_MAX or INT_MIN instead of wrapping. With no digits the result is
// 0; for example, "12.9" stops at the dot and gives 12.
TEST(TextToIntTest, ReadsLeadingDecimalNumbersAndClamps) {
  const struct {
    const char* text;
    int expected;
  } cases[] = {
      {"0", 0},
      {"42", 42},
      {" \t\n-17xyz", -17},
      {"+8", 8},
      {"", 0},
      {"abc", 0},
      {"- 5", 0},
      {"--5", 0},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-2147483649", INT_MIN},
      {"99999999999999999999999999", INT_MAX},
      {"0012", 12},
      {"12.9", 12},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextToInt(c.text), c.expected) << '"' << c.text << '"';
  }
  // A null pointer reads as 0.
  EXPECT_EQ(TextToInt(nullptr), 0);
}

// The result is the longest prefix within maxBytes that does not end partway through a multi-byte
// sequence. For example, "a" followed by a 2-byte character, with limit 2, keeps only the 1 byte
// of "a". Bytes that neither start nor complete a valid sequence count as single bytes and are
// never cut back.
TEST(Utf8Test, PrefixNeverEndsInsideACharacter) {
  const struct {
    std::string text;
    size_t maxBytes;
    size_t expected;
  } cases[] = {
      {"abc", 10, 3},
      {"abc", 2, 2},
      {"abc", 0, 0},
      {"a\xC3\xA9", 2, 1},      // 2-byte character cut after its lead
      {"a\xC3\xA9", 3, 3},      // whole
      {"\xE2\x82\xAC!", 1, 0},  // 3-byte character
      {"\xE2\x82\xAC!", 2, 0},
      {"\xE2\x82\xAC!", 3, 3},
      {"\xF0\x9F\x98\x80x", 3, 0},  // 4-byte character
      {"\xF0\x9F\x98\x80x", 4, 4},
      {"a\x80\x80\x80\x80z", 3, 3},  // stray continuation bytes: plain bytes
      {"\xE9t\xE9", 1, 1},           // Latin-1 bytes are not cut back
      {"\xC3\xC3\xA9", 2, 1},        // a broken lead before a whole character
      {"\xFF\x80", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text) + " max " + std::to_string(c.maxBytes));
    EXPECT_EQ(Utf8PrefixLength(c.text, c.maxBytes), c.expected);
  }
}

// out holds 5 text bytes plus the terminator. "abcd" uses 4, and the following 2-byte character
// would need 6, so it is dropped whole.
TEST(Utf8Test, BoundedCopiesTerminateAndKeepCharactersWhole) {
  char out[6] = "#####";
  EXPECT_EQ(CopyTextBounded(out, sizeof out, "abcd\xC3\xA9"), 4u);
  EXPECT_STREQ(out, "abcd");
  // A size of 1 leaves room only for the terminator; a size of 0 writes nothing and returns 0.
  EXPECT_EQ(CopyTextBounded(out, 1, "abc"), 0u);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(CopyTextBounded(out, 0, "abc"), 0u);

  char buffer[8] = "ab";
  // Append returns the string's total length afterwards. The 8-byte buffer holds 7 characters, so
  // "e" fits at 5, the 3-byte character would reach 8 and is dropped, and later "xy" fill to 7.
  EXPECT_EQ(AppendTextBounded(buffer, sizeof buffer, "cd"), 4u);
  EXPECT_STREQ(buffer, "abcd");
  EXPECT_EQ(AppendTextBounded(buffer, sizeof buffer, "e\xE2\x82\xAC"), 5u);
  EXPECT_STREQ(buffer, "abcde");
  EXPECT_EQ(AppendTextBounded(buffer, sizeof buffer, "xyz"), 7u);
  EXPECT_STREQ(buffer, "abcdexy");

  char unterminated[4] = {'a', 'b', 'c', 'd'};
  // With no terminator within the 4 bytes, append keeps the first three bytes, puts the terminator
  // in the last slot, drops "e" and returns 3.
  EXPECT_EQ(AppendTextBounded(unterminated, sizeof unterminated, "e"), 3u);
  EXPECT_STREQ(unterminated, "abc");
}

// Each path is split and then recomposed, and the round trip must give back the input exactly.
// Both slash kinds separate directories, and the last dot after the last separator starts the
// extension. So ".hidden.ini" splits into base ".hidden" and extension ".ini", while ".ini" alone
// is all extension.
TEST(PathTest, SplitsAndComposesPaths) {
  const struct {
    const char* path;
    const char* directory;
    const char* baseName;
    const char* extension;
  } cases[] = {
      {"sub\\x.ini", "sub\\", "x", ".ini"},
      {".ini", "", "", ".ini"},
      {"C:\\a\\b.c", "C:\\a\\", "b", ".c"},
      {"noext", "", "noext", ""},
      {"a.b.c", "", "a.b", ".c"},
      {"dir/sub/file.tar.gz", "dir/sub/", "file.tar", ".gz"},
      {"trailing\\", "trailing\\", "", ""},
      {"name.", "", "name", "."},
      {".hidden.ini", "", ".hidden", ".ini"},
      {"/home/u/KERV.INI", "/home/u/", "KERV", ".INI"},
      {"dir.d/file", "dir.d/", "file", ""},
      {"", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.drive, "");
    EXPECT_EQ(parts.directory, c.directory);
    EXPECT_EQ(parts.baseName, c.baseName);
    EXPECT_EQ(parts.extension, c.extension);
    EXPECT_EQ(ComposePath(parts.drive, parts.directory, parts.baseName, parts.extension), c.path);
  }
}

// ComposePath adds a separator after a directory that lacks one, a dot before an extension that
// lacks one, and a colon after a drive letter.
TEST(PathTest, ComposeAddsWhatIsMissing) {
  EXPECT_EQ(ComposePath("", "/a/b", "KERV", "INI"), "/a/b/KERV.INI");
  EXPECT_EQ(ComposePath("", "a\\", "x", ".ini"), "a\\x.ini");
  EXPECT_EQ(ComposePath("", "", "x", ""), "x");
  EXPECT_EQ(ComposePath("C", "\\a\\", "b", "c"), "C:\\a\\b.c");
  EXPECT_EQ(ComposePath("", "/", "", ""), "/");
}

// Only a leading forward slash counts; a backslash, a relative path and the empty string do not.
TEST(PathTest, AnAbsolutePathIsDriveQualified) {
  EXPECT_TRUE(IsDriveQualified("/"));
  EXPECT_TRUE(IsDriveQualified("/home/u/KERV.INI"));
  EXPECT_FALSE(IsDriveQualified("KERV.INI"));
  EXPECT_FALSE(IsDriveQualified("./a"));
  EXPECT_FALSE(IsDriveQualified("\\a"));
  EXPECT_FALSE(IsDriveQualified(""));
}

// %N takes insert N, counting from 1, and %% gives one percent sign. A missing insert, %0, or a %
// without a digit stays as written. At most two digits are read, so "%100" is insert 10 followed
// by a literal 0. Inserts are not rescanned, so the second insert's own %1 is copied as is.
TEST(FormatMessageTextTest, SubstitutesInserts) {
  const char* const two[] = {"Acme", "http://x/%1"};
  const char* const many[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};
  const struct {
    const char* pattern;
    const char* const* inserts;
    int count;
    const char* expected;
  } cases[] = {
      {"Registration for %1", two, 2, "Registration for Acme"},
      {"%2 then %1 and %1", two, 2, "http://x/%1 then Acme and Acme"},
      {"100%% sure", two, 2, "100% sure"},
      {"%%1 is literal", two, 2, "%1 is literal"},
      {"%3 missing", two, 2, "%3 missing"},
      {"%1 without inserts", nullptr, 0, "%1 without inserts"},
      {"lone %", two, 2, "lone %"},
      {"%x and % 1", two, 2, "%x and % 1"},
      {"%0 stays", two, 2, "%0 stays"},
      {"%12|%1", many, 12, "12|1"},
      {"%100", many, 12, "100"},
      {"%99", many, 12, "%99"},
      {"", two, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    char out[256];
    EXPECT_EQ(FormatMessageText(c.pattern, c.inserts, c.count, out, sizeof out),
              std::strlen(c.expected));
    EXPECT_STREQ(out, c.expected);
  }
}

TEST(FormatMessageTextTest, CutsToTheBufferWithoutSplittingACharacter) {
  const char* const inserts[] = {"\xC3\xA9t\xC3\xA9"};
  char out[6] = "#####";
  // With size 4, "ab" plus the 2-byte character would need 5 bytes, so only "ab" is written; size
  // 5 fits it.
  EXPECT_EQ(FormatMessageText("ab%1", inserts, 1, out, 4), 2u);
  EXPECT_STREQ(out, "ab");
  EXPECT_EQ(FormatMessageText("ab%1", inserts, 1, out, 5), 4u);
  EXPECT_STREQ(out, "ab\xC3\xA9");
  EXPECT_EQ(FormatMessageText("%1%1%1", inserts, 1, out, 1), 0u);
  EXPECT_STREQ(out, "");

  // Output stops at 255 bytes plus the terminator, even though four inserts of 100000 bytes are
  // asked for.
  const std::string huge(100000, 'x');
  const char* const big[] = {huge.c_str()};
  char small[256];
  EXPECT_EQ(FormatMessageText("%1%1%1%1", big, 1, small, sizeof small), 255u);
  EXPECT_EQ(std::string(small), huge.substr(0, 255));
}

}  // namespace
