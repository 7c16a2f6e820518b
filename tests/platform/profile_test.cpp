/*
 * Exercises the profile reader and writer through two routes that must agree: the parsed
 * ProfileDocument (Parse, ReadString, ReadInt, WriteString, Serialize, Load) and the path-based
 * ReadProfileString, ReadProfileInt, WriteProfileString and WriteProfileSection calls.
 * Table-driven cases pin down parsing, quoting, cutting and insertion rules. Each read or write
 * case is run through both routes, so the file path and the in-memory path must give the same
 * bytes. Later tests use real files, FIFOs, sockets, symbolic links, sparse files, flock and
 * forked processes to check file modes, the size limit, lock waiting, whole-file replacement, and
 * the wait hook under a ProfileSaveDeadline.
 */
#include "platform/profile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

namespace {

// One read rule: the profile text, the section, key and default handed to ReadString, the buffer
// size offered, and the exact string expected back, whose length is also the expected count.
struct ReadCase {
  const char* name;
  std::string text;
  const char* section;
  const char* key;
  const char* defaultText;
  // Byte capacity given to the reader; the helpers allocate one byte more than this.
  size_t size;
  std::string expected;
};

// Runs one case against a parsed document and returns the buffer as a string; the count ReadString
// returns goes back through count so the caller can check it equals the string length without the
// terminator.
std::string Read(const ProfileDocument& document, const ReadCase& c, size_t* count) {
  // Prefilled with '#' rather than zeros, so the compared string is right only if the reader wrote
  // its own terminator.
  std::vector<char> out(c.size + 1, '#');
  *count = document.ReadString(c.section, c.key, c.defaultText, out.data(), c.size);
  return std::string(out.data());
}

// Example: "value cut to size - 1" offers 4 bytes, so "abcdef" comes back as "abc" plus the
// terminator and the count is 3; "size 1" leaves room only for the terminator.
TEST(ProfileReadTest, FollowsTheReadingRules) {
  // Rules fixed here: ';' starts a comment only at line start after blanks, while '#' is part of a
  // key; one matching outer quote pair is removed after trimming; the first duplicate key or
  // section wins and later copies of a section are never searched; an empty value is a hit, not
  // the default; the default is cut first and then loses trailing blanks, so "ab   cd" at size 5
  // becomes "ab  " and then "ab"; keys before any header belong to the empty section name; a cut
  // never splits a multi-byte UTF-8 character.
  const ReadCase cases[] = {
      {"section and key ignore case", "[Main]\nName=Ann\n", "mAIN", "NAME", "", 64, "Ann"},
      {"blanks around names and value", "  [ Main ]  \n\t Name \t= inner  value \t\n", "Main",
       "Name", "", 64, "inner  value"},
      {"requested names are trimmed", "[Main]\nName=Ann\n", " Main ", " Name\t", "", 64, "Ann"},
      {"double quotes removed", "[s]\nk=  \" quoted \"  \n", "s", "k", "", 64, " quoted "},
      {"single quotes removed", "[s]\nk='x'\n", "s", "k", "", 64, "x"},
      {"only one pair removed", "[s]\nk=\"\"x\"\"\n", "s", "k", "", 64, "\"x\""},
      {"open quote stays", "[s]\nk=\"open only\n", "s", "k", "", 64, "\"open only"},
      {"mixed quotes stay", "[s]\nk=\"mixed'\n", "s", "k", "", 64, "\"mixed'"},
      {"a lone quote stays", "[s]\nk=\"\n", "s", "k", "", 64, "\""},
      {"two quotes give empty", "[s]\nk=\"\"\n", "s", "k", "d", 64, ""},
      {"semicolon line is a comment", "[s]\n  ;k=1\n", "s", "k", "d", 64, "d"},
      {"hash line is a key", "[s]\n#k=1\n", "s", "#k", "", 64, "1"},
      {"semicolon after a value belongs to it", "[s]\nk=a ; b\n", "s", "k", "", 64, "a ; b"},
      {"a line without = is no key", "[s]\nk\nk2=2\n", "s", "k", "d", 64, "d"},
      {"first = splits", "[s]\nk=a=b\n", "s", "k", "", 64, "a=b"},
      {"no ] is no header", "[s]\n[t\nk=1\n", "s", "k", "", 64, "1"},
      {"text after ] ignored", "[s] trailing text\nk=1\n", "s", "k", "", 64, "1"},
      {"keys before a header", "k=0\n[s]\nk=1\n", "", "k", "", 64, "0"},
      {"first duplicate key wins", "[s]\nk=1\nK=2\n", "s", "k", "", 64, "1"},
      {"first duplicate section wins", "[s]\na=1\n[S]\nk=2\n", "s", "k", "d", 64, "d"},
      {"value cut to size - 1", "[s]\nk=abcdef\n", "s", "k", "", 4, "abc"},
      {"size 1 gives empty", "[s]\nk=abcdef\n", "s", "k", "", 1, ""},
      {"default when key is missing", "[s]\nk=1\n", "s", "x", "dflt", 64, "dflt"},
      {"default when section is missing", "[s]\nk=1\n", "t", "k", "dflt", 64, "dflt"},
      {"default cut", "", "s", "k", "abcdef", 4, "abc"},
      {"default trailing blanks dropped", "", "s", "k", "ab \t ", 64, "ab"},
      {"default cut then blanks dropped", "", "s", "k", "ab   cd", 5, "ab"},
      {"null default gives empty", "", "s", "k", nullptr, 64, ""},
      {"empty value is not the default", "[s]\nk=\n", "s", "k", "d", 64, ""},
      {"CR line ends", "[s]\rk=1\rj=2\r", "s", "j", "", 64, "2"},
      {"CRLF line ends", "[s]\r\nk=1\r\n", "s", "k", "", 64, "1"},
      {"mixed line ends", "[s]\r\na=1\nb=2\rc=3", "s", "c", "", 64, "3"},
      {"high bytes unchanged", "[s]\nk=\xE9t\xE9\xFF\n", "s", "k", "", 64, "\xE9t\xE9\xFF"},
      {"cut keeps UTF-8 whole", "[s]\nk=a\xC3\xA9z\n", "s", "k", "", 3, "a"},
      {"cut keeps a 3-byte character whole", "[s]\nk=ab\xE2\x82\xAC\n", "s", "k", "", 5, "ab"},
      {"cut after a whole character", "[s]\nk=a\xC3\xA9z\n", "s", "k", "", 4, "a\xC3\xA9"},
      {"byte-order mark skipped", "\xEF\xBB\xBF[s]\nk=1\n", "s", "k", "", 64, "1"},
      {"value ends at a zero byte", std::string("[s]\nk=ab\0cd\n", 12), "s", "k", "", 64, "ab"},
  };
  // One directory serves every case; each case writes read.ini again in it.
  TempDir dir;
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    size_t count = 0;
    EXPECT_EQ(Read(ProfileDocument::Parse(c.text), c, &count), c.expected);
    EXPECT_EQ(count, c.expected.size());

    // The same bytes go through a file, including the byte-order mark, CR-only line ends and the
    // zero byte, so loading from disk must treat them as Parse does.
    const std::string path = dir.WriteFile("read.ini", c.text);
    std::vector<char> out(c.size + 1, '#');
    EXPECT_EQ(ReadProfileString(c.section, c.key, c.defaultText, out.data(), c.size, path.c_str()),
              c.expected.size());
    EXPECT_EQ(std::string(out.data()), c.expected);
  }
}

// A nonexistent path reads like an empty profile; 4 is the length of "dflt" without its
// terminator. Load reports false both for a missing file and for a directory.
TEST(ProfileReadTest, MissingFileGivesTheDefault) {
  TempDir dir;
  char out[16];
  EXPECT_EQ(ReadProfileString("s", "k", "dflt", out, sizeof out, dir.File("none.ini").c_str()), 4u);
  EXPECT_STREQ(out, "dflt");
  EXPECT_EQ(ReadProfileInt("s", "k", 42, dir.File("none.ini").c_str()), 42);
  ProfileDocument document;
  EXPECT_FALSE(document.Load(dir.File("none.ini").c_str()));
  EXPECT_FALSE(document.Load(dir.path().c_str())) << "a directory is not a profile file";
}

// ReadInt takes an optional sign and decimal digits after trimming and quote removal, stops at the
// first other character, gives 0 when no digit comes, and clamps to the int range on overflow.
// "0x10" gives 0 because parsing stops at 'x'. Unlike ReadString, an empty value gives the default
// 99 just as a missing key does.
TEST(ProfileReadTest, ReadsIntegers) {
  const struct {
    const char* value;
    int expected;
  } cases[] = {
      {"k=12", 12},
      {"k=  -7", -7},
      {"k=+3", 3},
      {"k=12abc", 12},
      {"k=abc", 0},
      {"k=-", 0},
      {"k=", 99},
      {"j=1", 99},
      {"k=\"5\"", 5},
      {"k=99999999999", INT_MAX},
      {"k=-99999999999", INT_MIN},
      {"k=0x10", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const ProfileDocument document = ProfileDocument::Parse(std::string("[s]\n") + c.value + "\n");
    EXPECT_EQ(document.ReadInt("s", "k", 99), c.expected);
  }
}

// Reads one value of a file, for checks after writing.
std::string ReadValue(const std::string& path, const char* section, const char* key) {
  // "<missing>" marks a key not found, since an empty string is a real value; a value longer than
  // 4095 bytes would come back cut.
  char out[4096];
  ReadProfileString(section, key, "<missing>", out, sizeof out, path.c_str());
  return out;
}

// Rules fixed here: a replaced line is rewritten as trimmed key=value, keeping the file's spelling
// of names and that line's own ending; new lines end in CRLF; a new key goes straight after the
// section's last key line, ahead of comments and blanks; a missing section is appended at the end;
// a last line without a line end gets CRLF before anything is appended; only the part of a value
// before its first CR or LF is written; names are trimmed but the value keeps its blanks; keys of
// the empty section name go before the first header.
TEST(ProfileWriteTest, FollowsTheWritingRules) {
  const struct {
    const char* name;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
  } cases[] = {
      {"empty file", "", "s", "k", "v", "[s]\r\nk=v\r\n"},
      {"empty value", "", "s", "k", "", "[s]\r\nk=\r\n"},
      {"replaced where it stands", "; c\n[s]\n  a = 1 \n  b=2\n", "s", "a", "9",
       "; c\n[s]\na=9\n  b=2\n"},
      {"file spelling kept", "[Sec]\r\nKey=1\r\n", "SEC", "key", "2", "[Sec]\r\nKey=2\r\n"},
      {"new key after the last key line", "[s]\r\na=1\r\n; note\r\n\r\n[t]\r\nx=1\r\n", "s", "b",
       "2", "[s]\r\na=1\r\nb=2\r\n; note\r\n\r\n[t]\r\nx=1\r\n"},
      {"new key in a section without keys", "[s]\r\n; note\r\n\r\n", "s", "a", "1",
       "[s]\r\na=1\r\n; note\r\n\r\n"},
      {"new section at the end", "[s]\r\na=1\r\n\r\n", "t", "x", "1",
       "[s]\r\na=1\r\n\r\n[t]\r\nx=1\r\n"},
      {"no final line end, new key", "[s]\na=1", "s", "b", "2", "[s]\na=1\r\nb=2\r\n"},
      {"no final line end, new section", "[s]\na=1", "t", "x", "1", "[s]\na=1\r\n[t]\r\nx=1\r\n"},
      {"no final line end, replaced", "[s]\na=1", "s", "a", "2", "[s]\na=2"},
      {"first duplicate key written", "[s]\r\na=1\r\na=2\r\n", "s", "A", "3",
       "[s]\r\na=3\r\na=2\r\n"},
      {"first duplicate section written", "[s]\r\na=1\r\n[S]\r\nb=1\r\n", "s", "b", "2",
       "[s]\r\na=1\r\nb=2\r\n[S]\r\nb=1\r\n"},
      {"keys before a header", "a=1\r\n[s]\r\n", "", "b", "2", "a=1\r\nb=2\r\n[s]\r\n"},
      {"unnamed section without keys", "[s]\r\n", "", "b", "2", "b=2\r\n[s]\r\n"},
      {"byte-order mark kept", "\xEF\xBB\xBF[s]\r\n", "s", "k", "v", "\xEF\xBB\xBF[s]\r\nk=v\r\n"},
      {"names trimmed", "", " s ", " k ", " v ", "[s]\r\nk= v \r\n"},
      {"value cut at LF", "[s]\r\n", "s", "k", "v1\n[evil]\nx=1", "[s]\r\nk=v1\r\n"},
      {"value cut at CR", "[s]\r\n", "s", "k", "v1\rx=1", "[s]\r\nk=v1\r\n"},
      {"value starting with a line break", "[s]\r\nk=old\r\n", "s", "k", "\r\nx=1",
       "[s]\r\nk=\r\n"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.WriteFile("write.ini", c.before);
    ASSERT_TRUE(WriteProfileString(c.section, c.key, c.value, path.c_str()));
    EXPECT_EQ(TempDir::ReadFile(path), c.after);

    // The parsed route must yield the same bytes as the file route for every case.
    ProfileDocument document = ProfileDocument::Parse(c.before);
    document.WriteString(c.section, c.key, c.value);
    EXPECT_EQ(document.Serialize(), c.after);
  }
}

// Each value replaces the same key, then is read back with other letter case and must come back
// unchanged, including ';', '=' and text that looks like a header, which follows from the reader
// splitting at the first '=' and treating ';' as a comment only at line start. The final file
// keeps the first-written spelling "Section" and "Key" and holds one key line.
TEST(ProfileWriteTest, RoundTripsValues) {
  TempDir dir;
  const std::string path = dir.File("round.ini");
  const char* values[] = {
      "plain", "", "with  inner  blanks", "a;b", "x=y", "\xE9\xC3\xA9\xFF", "[not a section]"};
  for (const char* value : values) {
    SCOPED_TRACE(value);
    ASSERT_TRUE(WriteProfileString("Section", "Key", value, path.c_str()));
    EXPECT_EQ(ReadValue(path, "section", "key"), value);
  }
  EXPECT_EQ(TempDir::ReadFile(path), "[Section]\r\nKey=[not a section]\r\n");
}

// The text holds every byte value 0 to 255 once (so CR, LF and a zero byte too), a 1 MiB line, a
// CR-only line end, a repeated section, a header without ']' and a bare '='. Adding a key to the
// last section must keep all of it byte for byte and only append CRLF, since the file lacks a
// final line end, plus the new line.
TEST(ProfileWriteTest, KeepsOddContentByteForByte) {
  std::string junk;
  for (int i = 0; i < 256; ++i) junk += static_cast<char>(i);
  const std::string longLine(1 << 20, 'x');
  const std::string before = "\xEF\xBB\xBF  odd line\n[s]\r\nkeep=\"1\"\r\n" + junk + "\n" +
                             longLine + "\r[s]\nk=dup\r\n[t\n=\n;c\n\n[u]\nz=1";
  TempDir dir;
  const std::string path = dir.WriteFile("odd.ini", before);
  ASSERT_TRUE(WriteProfileString("u", "new", "v", path.c_str()));
  EXPECT_EQ(TempDir::ReadFile(path), before + "\r\nnew=v\r\n");
  // The stored value is "1" in double quotes; reading removes the pair.
  EXPECT_EQ(ReadValue(path, "s", "keep"), "1");
  EXPECT_EQ(ReadValue(path, "s", "k"), "<missing>") << "the repeated section is never searched";

  // Read twice, and with a parse of the same bytes: the same answers.
  EXPECT_EQ(ReadValue(path, "u", "z"), "1");
  EXPECT_EQ(ReadValue(path, "u", "z"), "1");
  char parsed[8];
  // A parse of the file's current bytes must agree with the reads from disk.
  ProfileDocument::Parse(TempDir::ReadFile(path)).ReadString("u", "z", "", parsed, sizeof parsed);
  EXPECT_STREQ(parsed, "1");
}

// A whole list written at once must leave the same file as the same single writes in order: later
// entries see earlier ones, so "A" replaces the "a" just written, " d " is trimmed to d, and
// "x\ny" is cut to "x". The starts cover an empty file, a file with other sections, keys ahead of
// any header and a section spelled twice, where the first spelling is written.
TEST(ProfileWriteTest, SectionWriteEqualsWritingKeysOneByOne) {
  const std::string starts[] = {"", "[Reg]\r\nb=old\r\n\r\n[x]\r\ny=1\r\n", "a=0\n[other]\nq=1",
                                "[REG]\nc=3\n[reg]\na=7\n"};
  const ProfileEntry entries[] = {{"a", "1"}, {"b", "2"}, {"A", "3"}, {"c", ""}, {" d ", "x\ny"}};
  TempDir dir;
  for (const std::string& start : starts) {
    SCOPED_TRACE(start);
    const std::string oneByOne = dir.WriteFile("one.ini", start);
    for (const ProfileEntry& entry : entries) {
      ASSERT_TRUE(WriteProfileString("Reg", entry.key, entry.value, oneByOne.c_str()));
    }
    const std::string together = dir.WriteFile("all.ini", start);
    ASSERT_TRUE(WriteProfileSection("Reg", entries, std::size(entries), together.c_str()));
    EXPECT_EQ(TempDir::ReadFile(together), TempDir::ReadFile(oneByOne));
  }
}

// Each pair would add a line, a header or a key split, or is null: a line break or ']' in the
// section, a line break or '=' in the key, or a key starting with ';' or '[' after trimming. Both
// calls refuse it; the list holds a good first entry, so a refused WriteProfileSection must write
// nothing at all. After every case the file still equals before.
TEST(ProfileWriteTest, RefusesNamesThatWouldAddLinesOrKeys) {
  const struct {
    const char* section;
    const char* key;
  } cases[] = {
      {"s\r\n[evil]", "k"}, {"s]x", "k"},    {"s\n", "k"},   {"s", "k\nevil"},
      {"s", "k\r"},         {"s", "k=evil"}, {"s", ";k"},    {"s", " [x]"},
      {"s", "[k"},          {nullptr, "k"},  {"s", nullptr},
  };
  TempDir dir;
  const std::string before = "[s]\r\nk=1\r\n";
  const std::string path = dir.WriteFile("refuse.ini", before);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.section ? c.section : "(null)") << " / " << (c.key ? c.key : "(null)"));
    EXPECT_FALSE(WriteProfileString(c.section, c.key, "v", path.c_str()));
    const ProfileEntry entries[] = {{"good", "1"}, {c.key, "v"}};
    EXPECT_FALSE(WriteProfileSection(c.section, entries, 2, path.c_str()));
    EXPECT_EQ(TempDir::ReadFile(path), before);
  }
  EXPECT_FALSE(WriteProfileString("s", "k", nullptr, path.c_str())) << "a write never deletes";
  EXPECT_EQ(TempDir::ReadFile(path), before);
}

// Permission and special bits of a path after following links, or 0 when stat fails.
mode_t ModeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// umask(0) makes the check see the mode the writer itself chooses: a new file gets 0600, while
// rewriting an existing 0644 file must leave 0644. The previous mask is restored at the end; a
// failed EXPECT does not return early, so this still runs.
TEST(ProfileWriteTest, NewFilesAreOwnerOnlyAndExistingModesStay) {
  TempDir dir;
  const mode_t previous = umask(0);
  const std::string created = dir.File("new.ini");
  EXPECT_TRUE(WriteProfileString("s", "k", "v", created.c_str()));
  EXPECT_EQ(ModeOf(created), 0600u);

  const std::string shared = dir.WriteFile("shared.ini", "[s]\r\n");
  chmod(shared.c_str(), 0644);
  EXPECT_TRUE(WriteProfileString("s", "k", "v", shared.c_str()));
  EXPECT_EQ(ModeOf(shared), 0644u);
  umask(previous);
}

// Sorted names of the directory's direct entries, used to prove that no helper or temporary file
// is left behind.
std::vector<std::string> Listing(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A missing parent directory makes the write fail without creating it. A second, identical write
// still reports success, and neither leaves anything but x.ini. The directory itself as a path is
// refused.
TEST(ProfileWriteTest, NeverCreatesDirectoriesAndLeavesNoHelperFiles) {
  TempDir dir;
  EXPECT_FALSE(WriteProfileString("s", "k", "v", dir.File("missing/x.ini").c_str()));
  EXPECT_TRUE(Listing(dir).empty());

  const std::string path = dir.File("x.ini");
  ASSERT_TRUE(WriteProfileString("s", "k", "v", path.c_str()));
  ASSERT_TRUE(WriteProfileString("s", "k", "v", path.c_str())) << "unchanged text";
  EXPECT_EQ(Listing(dir), std::vector<std::string>{"x.ini"});

  EXPECT_FALSE(WriteProfileString("s", "k", "v", dir.path().c_str())) << "a directory";
}

// Skipped for root, whose writes are not stopped by permission bits; otherwise a 0444 file refuses
// the write and keeps its text, and the mode is set back to 0600 afterwards.
TEST(ProfileWriteTest, ReadOnlyFilesAreNotWritten) {
  TempDir dir;
  const std::string path = dir.WriteFile("x.ini", "[s]\r\n");
  if (geteuid() != 0) {
    chmod(path.c_str(), 0444);
    EXPECT_FALSE(WriteProfileString("s", "k", "v", path.c_str()));
    EXPECT_EQ(TempDir::ReadFile(path), "[s]\r\n");
    chmod(path.c_str(), 0600);
  }
}

// The test holds an exclusive flock on the file's directory; the holder thread drops it after 100
// ms. released must already be true when the write returns, which proves the writer waited on that
// lock and did not write past it.
TEST(ProfileWriteTest, AWriteWaitsForTheLockHolder) {
  TempDir dir;
  const std::string path = dir.WriteFile("x.ini", "[s]\r\n");
  const int lock = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  std::atomic<bool> released{false};
  std::thread holder([&] {
    usleep(100 * 1000);
    released = true;
    // Closing the only descriptor with the lock releases the flock.
    close(lock);
  });
  EXPECT_TRUE(WriteProfileString("s", "k", "v", path.c_str()));
  EXPECT_TRUE(released);
  holder.join();
  EXPECT_EQ(TempDir::ReadFile(path), "[s]\r\nk=v\r\n");
}

// A write through a symbolic link must change the target's text and leave the link itself a link,
// not a regular file put in its place.
TEST(ProfileWriteTest, WritesThroughASymbolicLink) {
  TempDir dir;
  const std::string target = dir.WriteFile("target.ini", "[s]\r\n");
  const std::string link = dir.File("link.ini");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  ASSERT_TRUE(WriteProfileString("s", "k", "v", link.c_str()));
  EXPECT_EQ(TempDir::ReadFile(target), "[s]\r\nk=v\r\n");
  struct stat info;
  ASSERT_EQ(lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
}

// What a path holds, by file type (not following a symbolic link).
mode_t TypeOf(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

// Runs `work` on a thread and says whether it ended within `limit`. A call
// stuck opening a FIFO of `dir` is set free by opening the FIFO for writing
// (again and again, as the call may open it more than once), so a failing
// test ends instead of hanging.
bool EndsWithin(std::chrono::milliseconds limit, const TempDir& dir,
                const std::function<void()>& work) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    work();
    done = true;
  });
  // Polls each millisecond; inTime records whether work finished by the deadline, and the loop
  // after it only frees a stuck thread so join can return.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done && std::chrono::steady_clock::now() < deadline) usleep(1000);
  const bool inTime = done;
  while (!done) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
      if (!entry.is_fifo()) continue;
      // With no reader waiting, a non-blocking open for writing fails with ENXIO and nothing
      // happens; with a reader blocked in open, this open lets it go on.
      const int fd = open(entry.path().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) close(fd);
    }
    usleep(10 * 1000);
  }
  worker.join();
  return inTime;
}

// Anything but a regular file in place of a profile file reads like a
// missing file, is never written, replaced or written through, and no call
// waits on it (a FIFO without a writer would block a plain open forever).
TEST(ProfileFileKindTest, OnlyRegularFilesAreReadOrWritten) {
  // Each maker builds one non-regular object at path: a FIFO, a directory, a bound Unix socket
  // (bind leaves the socket file after close), a link to a FIFO and a link to a character device.
  const struct {
    const char* name;
    std::function<bool(const std::string&)> make;
  } cases[] = {
      {"FIFO", [](const std::string& path) { return mkfifo(path.c_str(), 0600) == 0; }},
      {"directory", [](const std::string& path) { return mkdir(path.c_str(), 0700) == 0; }},
      {"socket",
       [](const std::string& path) {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // sun_path must hold the path and its terminator; a path too long for it makes the maker
         // return false and the case fail at the ASSERT.
         if (path.size() >= sizeof address.sun_path) return false;
         std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
         const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
         const bool bound =
             fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
         if (fd >= 0) close(fd);
         return bound;
       }},
      {"link to a FIFO",
       [](const std::string& path) {
         const std::string fifo = path + ".fifo";
         return mkfifo(fifo.c_str(), 0600) == 0 && symlink(fifo.c_str(), path.c_str()) == 0;
       }},
      {"link to a device",
       [](const std::string& path) { return symlink("/dev/zero", path.c_str()) == 0; }},
  };
  // Each kind gets its own TempDir, so objects of one case never meet the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("KERV.INI");
    ASSERT_TRUE(c.make(path));
    const std::vector<std::string> before = Listing(dir);
    // Read with lstat, so a link or special file replaced by a regular file would show as a
    // changed type.
    const mode_t type = TypeOf(path);

    char out[16] = "#";
    int number = 0;
    // Each starts at the opposite of its expected value, so a check passes only if the call itself
    // set it.
    bool loaded = true, wroteKey = true, wroteSection = true;
    const ProfileEntry entries[] = {{"a", "1"}, {"b", "2"}};
    // All five calls run under EndsWithin, so a call blocked opening a FIFO is freed and reported
    // as too slow instead of hanging the test.
    EXPECT_TRUE(EndsWithin(std::chrono::seconds(5), dir, [&] {
      ReadProfileString("s", "k", "dflt", out, sizeof out, path.c_str());
      number = ReadProfileInt("s", "k", 42, path.c_str());
      ProfileDocument document;
      loaded = document.Load(path.c_str());
      wroteKey = WriteProfileString("s", "k", "v", path.c_str());
      wroteSection = WriteProfileSection("s", entries, std::size(entries), path.c_str());
    }));
    EXPECT_STREQ(out, "dflt");
    EXPECT_EQ(number, 42);
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(wroteKey);
    EXPECT_FALSE(wroteSection);
    EXPECT_EQ(TypeOf(path), type) << "replaced";
    EXPECT_EQ(Listing(dir), before) << "a file was made or left beside it";
  }
}

// A file of `size` bytes (sparse: holes read as zero bytes) that sets k=v.
std::string SparseProfile(const TempDir& dir, off_t size) {
  const std::string path = dir.WriteFile("big.ini", "[s]\r\nk=v\r\n");
  // truncate extends the small file with a hole, so even the 2 GiB case takes almost no space; an
  // empty path signals failure.
  return truncate(path.c_str(), size) == 0 ? path : std::string();
}

// The first `count` bytes of a file.
std::string Head(const std::string& path, size_t count) {
  std::string text(count, '\0');
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const ssize_t got = fd >= 0 ? pread(fd, text.data(), count, 0) : -1;
  if (fd >= 0) close(fd);
  // A failed open or read gives an empty string.
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

// -1 when stat fails, which matches none of the sizes this test expects.
off_t SizeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

// Files above the limit read like missing files and are never rewritten; a
// write that would take a file above it is refused too.
TEST(ProfileSizeTest, FilesAboveTheLimitAreNeitherReadNorWritten) {
  const off_t limit = static_cast<off_t>(kMaxProfileFileSize);
  // The border: a file exactly at kMaxProfileFileSize loads and takes a same-length replacement
  // (k=v to k=w), while one byte more reads as missing and refuses every write, leaving the first
  // ten bytes "[s]\r\nk=v\r\n".
  const struct {
    const char* name;
    off_t size;
    const char* expectedRead;
    bool sameSizeWriteLands;
  } cases[] = {
      {"at the limit", limit, "v", true},
      {"one byte above", limit + 1, "dflt", false},
      {"2 GiB", off_t{2} * 1024 * 1024 * 1024, "dflt", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // On a memory file system when there is one: a write at the limit
    // flushes 16 MiB, which a busy disk makes slow.
    struct stat shm;
    TempDir dir(stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) ? "/dev/shm"
                                                                    : std::getenv("TMPDIR"));
    const std::string path = SparseProfile(dir, c.size);
    ASSERT_FALSE(path.empty());

    // Timing starts before the read, so above the limit both the read and Load must finish within
    // two seconds, which rules out reading the 2 GiB hole.
    const auto start = std::chrono::steady_clock::now();
    char out[16];
    ReadProfileString("s", "k", "dflt", out, sizeof out, path.c_str());
    EXPECT_STREQ(out, c.expectedRead);
    ProfileDocument document;
    EXPECT_EQ(document.Load(path.c_str()), c.size <= limit);
    if (c.size > limit) {
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2))
          << "the file was read";
    }

    // A new key would take the file above the limit in every case.
    EXPECT_FALSE(WriteProfileString("s", "new", "1", path.c_str()));
    EXPECT_EQ(SizeOf(path), c.size);
    // Replacing a value by one as long keeps the size.
    EXPECT_EQ(WriteProfileString("s", "k", "w", path.c_str()), c.sameSizeWriteLands);
    EXPECT_EQ(SizeOf(path), c.size);
    // Only the first ten bytes are compared; the rest of the file is the zero-filled hole.
    EXPECT_EQ(Head(path, 10), c.sameSizeWriteLands ? "[s]\r\nk=w\r\n" : "[s]\r\nk=v\r\n");
    // No temporary file is left in any case.
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"big.ini"});
  }
}

// Another tool that locks the file itself (not its directory) while it
// changes it in place is waited for, and its change is kept.
TEST(ProfileWriteTest, AWriteWaitsForALockOnTheFileItself) {
  TempDir dir;
  const std::string path = dir.WriteFile("x.ini", "[s]\r\n");
  // This descriptor opens the file itself, not its directory, and holds an exclusive flock on it.
  const int tool = open(path.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(tool, 0);
  ASSERT_EQ(flock(tool, LOCK_EX), 0);
  std::atomic<bool> released{false};
  std::thread holder([&] {
    usleep(200 * 1000);
    // The holder rewrites the file in place through its own descriptor while locked; the writer
    // must read only afterwards, so it finds other=1 and adds k=v after it.
    const std::string text = "[s]\r\nother=1\r\n";
    const bool changed = ftruncate(tool, 0) == 0 && pwrite(tool, text.data(), text.size(), 0) ==
                                                        static_cast<ssize_t>(text.size());
    released = true;
    close(tool);
    EXPECT_TRUE(changed);
  });
  EXPECT_TRUE(WriteProfileString("s", "k", "v", path.c_str()));
  EXPECT_TRUE(released);
  holder.join();
  EXPECT_EQ(TempDir::ReadFile(path), "[s]\r\nother=1\r\nk=v\r\n");
}

// A lock on the file held for longer than a writer waits makes the write
// fail without touching the file; once it is released, writes land again.
TEST(ProfileWriteTest, AWriteGivesUpOnAFileLockHeldTooLong) {
  TempDir dir;
  const std::string path = dir.WriteFile("x.ini", "[s]\r\n");
  const int tool = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(tool, 0);
  ASSERT_EQ(flock(tool, LOCK_EX), 0);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(WriteProfileString("s", "k", "v", path.c_str()));
  const auto waited = std::chrono::steady_clock::now() - start;
  // The writer must have waited more than one second and given up within thirty; the file and the
  // directory listing stay as before.
  EXPECT_GT(waited, std::chrono::seconds(1)) << "did not wait for the lock";
  EXPECT_LT(waited, std::chrono::seconds(30)) << "waited without bound";
  EXPECT_EQ(TempDir::ReadFile(path), "[s]\r\n");
  EXPECT_EQ(Listing(dir), std::vector<std::string>{"x.ini"});
  // Closing the descriptor drops the lock, after which the same write lands.
  close(tool);
  EXPECT_TRUE(WriteProfileString("s", "k", "v", path.c_str()));
  EXPECT_EQ(TempDir::ReadFile(path), "[s]\r\nk=v\r\n");
}

// Runs `work` in a child process and returns its pid; the child exits 0
// when `work` returns true.
template <typename Work>
pid_t Spawn(Work work) {
  const pid_t pid = fork();
  // _exit ends the child without running exit handlers or static destructors of the test process,
  // so the child does no gtest teardown of its own.
  if (pid == 0) _exit(work() ? 0 : 1);
  return pid;
}

// True only when waitpid reaps this child and it exited normally with status 0; a signal or a
// nonzero status gives false.
bool ExitedCleanly(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Two forked children each write 200 distinct keys into one section of the same file; a child
// whose write fails exits 1. Afterwards every key of both writers must hold its own index, so no
// write may be lost between a read and a rewrite, and no temporary file may remain.
TEST(ProfileConcurrencyTest, TwoProcessesWritingDifferentKeysBothLand) {
  constexpr int kWrites = 200;
  // On a memory file system when there is one: the test is about turns, and
  // 400 flushes to a busy disk would only make it slow.
  struct stat shm;
  TempDir dir(stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) ? "/dev/shm"
                                                                  : std::getenv("TMPDIR"));
  const std::string path = dir.File("shared.ini");
  pid_t writers[2];
  for (int writer = 0; writer < 2; ++writer) {
    // The child runs with its own copy of memory taken at fork, so writer is 0 or 1 as it was at
    // spawn time.
    writers[writer] = Spawn([&] {
      for (int i = 0; i < kWrites; ++i) {
        const std::string key = (writer == 0 ? "a" : "b") + std::to_string(i);
        if (!WriteProfileString("s", key.c_str(), std::to_string(i).c_str(), path.c_str())) {
          return false;
        }
      }
      return true;
    });
    ASSERT_GT(writers[writer], 0);
  }
  EXPECT_TRUE(ExitedCleanly(writers[0]));
  EXPECT_TRUE(ExitedCleanly(writers[1]));

  ProfileDocument document;
  ASSERT_TRUE(document.Load(path.c_str()));
  for (const char* prefix : {"a", "b"}) {
    for (int i = 0; i < kWrites; ++i) {
      const std::string key = prefix + std::to_string(i);
      EXPECT_EQ(document.ReadInt("s", key.c_str(), -1), i) << key;
    }
  }
  EXPECT_EQ(Listing(dir), std::vector<std::string>{"shared.ini"});
}

// The file a writer of keys k0, k1, ... leaves after its first `count` writes.
std::string AfterWrites(size_t count) {
  std::string text = "[s]\r\n";
  // Example: count 2 gives "[s]\r\nk0=v\r\nk1=v\r\n", three LF bytes, so a file with n LF bytes
  // must equal AfterWrites(n - 1).
  for (size_t i = 0; i < count; ++i) text += "k" + std::to_string(i) + "=v\r\n";
  return text;
}

// Four rounds each fork a writer that adds keys k0, k1 and on without end, continuing from the
// keys already in the file, while this process reads the file and then kills the writer with
// SIGKILL. Every read and the file left after the kill must be a complete AfterWrites state, so a
// write must never be seen half done.
TEST(ProfileConcurrencyTest, ReadersAndKilledWritersSeeOnlyWholeFiles) {
  TempDir dir;
  const std::string path = dir.File("killed.ini");
  for (int round = 0; round < 4; ++round) {
    const std::string existing = TempDir::ReadFile(path);
    const size_t start = std::count(existing.begin(), existing.end(), '\n');
    const pid_t writer = Spawn([&] {
      // A file with start LF bytes holds start - 1 keys, so the next key is k(start - 1); an empty
      // file starts at k0.
      for (size_t i = start == 0 ? 0 : start - 1;; ++i) {
        WriteProfileString("s", ("k" + std::to_string(i)).c_str(), "v", path.c_str());
      }
      return true;
    });
    ASSERT_GT(writer, 0);
    // Later rounds read more times: 20, 40, 60 and then 80.
    for (int read = 0; read < 20 + 20 * round; ++read) {
      const std::string text = TempDir::ReadFile(path);
      const size_t lines = std::count(text.begin(), text.end(), '\n');
      if (lines > 0) {
        ASSERT_EQ(text, AfterWrites(lines - 1)) << "read " << read;
      }
      usleep(200);
    }
    // On a busy machine the writer may not have landed a write yet; the kill
    // must still come while it is writing, not before its first write.
    for (int wait = 0; wait < 20000; ++wait) {
      const std::string text = TempDir::ReadFile(path);
      if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) > start) break;
      usleep(1000);
    }
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    const std::string text = TempDir::ReadFile(path);
    const size_t lines = std::count(text.begin(), text.end(), '\n');
    ASSERT_GT(lines, 0u);
    ASSERT_EQ(text, AfterWrites(lines - 1));
  }
  // A temporary file left by a killed writer does not stop the next one,
  // which removes it; a file that only looks similar stays.
  dir.WriteFile("killed.ini.backup", "keep");
  // The test expects a name of the form killed.ini.kervtmp. plus six characters to be removed by
  // the next write, while killed.ini.backup stays.
  dir.WriteFile("killed.ini.kervtmp.ABCDEF", "stale");
  EXPECT_TRUE(WriteProfileString("s", "after", "1", path.c_str()));
  EXPECT_EQ(ReadValue(path, "s", "after"), "1");
  EXPECT_EQ(Listing(dir), (std::vector<std::string>{"killed.ini", "killed.ini.backup"}));
}

}  // namespace

namespace {

// The hook lambda captures nothing, so it counts its calls through this global.
int g_waitCalls = 0;

// Another program holds the directory locks of two files; one save writes
// both. It waits once for the whole save, not once per file, and the wait
// hook runs all the while.
TEST(ProfileWaitTest, AWholeSaveWaitsOnceAndKeepsTheProgramAlive) {
  TempDir dir;
  // Each file gets its own directory and each directory is locked, so both writes must wait on a
  // directory lock.
  std::filesystem::create_directories(dir.File("a"));
  std::filesystem::create_directories(dir.File("b"));
  std::vector<int> held;
  for (const char* sub : {"a", "b"}) {
    const int fd = open(dir.File(sub).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    held.push_back(fd);
  }
  g_waitCalls = 0;
  SetProfileWaitHook([] { ++g_waitCalls; });
  const auto start = std::chrono::steady_clock::now();
  int errors[2] = {0, 0};
  bool written[2] = {true, true};
  {
    const ProfileSaveDeadline deadline(400);
    written[0] = WriteProfileString("S", "k", "v", dir.File("a/KERV.INI").c_str());
    // errno is taken right after each call, before anything else can change it; both writes must
    // report EWOULDBLOCK.
    errors[0] = errno;
    written[1] = WriteProfileString("S", "k", "v", dir.File("b/KERV.INI").c_str());
    errors[1] = errno;
  }
  const auto waited = std::chrono::steady_clock::now() - start;
  SetProfileWaitHook(nullptr);
  EXPECT_FALSE(written[0]);
  EXPECT_FALSE(written[1]);
  EXPECT_EQ(errors[0], EWOULDBLOCK);
  EXPECT_EQ(errors[1], EWOULDBLOCK);
  EXPECT_LT(waited, std::chrono::milliseconds(1500));
  // At least five hook calls show the hook runs again and again during the wait, not once.
  EXPECT_GE(g_waitCalls, 5);
  // The failed write must not have created the file.
  EXPECT_FALSE(std::filesystem::exists(dir.File("a/KERV.INI")));
  // Once the other program lets go, the same save goes through.
  for (int fd : held) close(fd);
  // A new deadline for the retry; the first ended with the closing brace above.
  const ProfileSaveDeadline deadline(400);
  EXPECT_TRUE(WriteProfileString("S", "k", "v", dir.File("a/KERV.INI").c_str()));
}

}  // namespace
