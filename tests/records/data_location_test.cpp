/*
 * Exercises the functions that turn a product identification into the place where its data lives.
 * ShortenDirName, AppendPathElement and ApplyDefaultExtension build the pieces, ResolveDataPath
 * puts them together for a DataLocation, and EnsureFileDirectory and CreateDirectoryChain create
 * the directories on disk. The fixture makes a temporary directory the Windows directory for each
 * test, so resolved paths fall under it, below QXSTORE, a scope directory and SOFTWARE. Cases
 * cover shortened and whole names, empty names, paths too long for the buffer, registry paths and
 * names that try to leave their level.
 */
#include "records/data_location.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "records_fixture.h"
#include "support/temp_dir.h"

namespace {

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string Shorten(const char* name) {
  char out[16];
  // The buffer starts filled with 'x', so a byte the function leaves unwritten cannot pass for a
  // terminator by chance.
  std::memset(out, 'x', sizeof out);
  ShortenDirName(name, out, sizeof out);
  return out;
}

// Each name shortens to at most eight bytes. With several words, each word gives its start, as
// "Adventure Games" gives four bytes of each, AdveGame, and blanks among the kept bytes become
// '_'. Five two-byte characters after "a" end at "a" plus three whole characters, 7 bytes, because
// a fourth would reach byte 9.
TEST(ShortenDirNameTest, KeepsTheStartOfEachWord) {
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {"Strategy", "Strategy"},
      {"My Company Name", "My_CCoNa"},
      {"Adventure Games", "AdveGame"},
      {"Version 1.0", "Vers1.0"},
      {"Deluxe  Edition", "Delu_EEd"},    // two spaces make an empty word
      {"a b c d e f g h i", "a_b_c_d_"},  // nine words: the first 8 characters
      {"ABCDEFGH", "ABCDEFGH"},
      {"ABCDEFGHI", "ABCDEFGH"},
      {"my company", "my_ccomp"},  // case is kept
      {"A B", "A_B"},
      {"", ""},
      {"a:b?c", "a:b?c"},
      // Names never split their level or climb out of the store.
      {"a/b", "a_b"},
      {"a\\b", "a_b"},
      {".", "_"},
      {"..", "__"},
      {"...", "..."},
      {"../../etc", ".._.._et"},
      // A multibyte character is never cut in half.
      {"a\xC3\x89\xC3\x89\xC3\x89\xC3\x89\xC3\x89", "a\xC3\x89\xC3\x89\xC3\x89"},
  };
  for (const Case& c : cases) EXPECT_EQ(Shorten(c.name), c.expected) << c.name;
}

// A '/' is added only when the path is not empty and does not already end in '/' or '\'; an empty
// element changes nothing.
TEST(AppendPathElementTest, AddsOneSeparatorAtMost) {
  struct Case {
    const char* path;
    const char* element;
    const char* expected;
  } cases[] = {
      {"", "a", "a"},     {"x", "", "x"},       {"x", "a", "x/a"},
      {"x/", "a", "x/a"}, {"x\\", "a", "x\\a"}, {"/", "QXSTORE", "/QXSTORE"},
  };
  for (const Case& c : cases) {
    char path[32];
    std::strcpy(path, c.path);
    EXPECT_TRUE(AppendPathElement(path, sizeof path, c.element));
    EXPECT_STREQ(path, c.expected);
  }
  // abc plus /defg needs 8 bytes and a terminator, one more than the 8-byte buffer, so the call
  // fails and leaves abc as it was; /def fits exactly.
  char small[8] = "abc";
  EXPECT_FALSE(AppendPathElement(small, sizeof small, "defg"));
  EXPECT_STREQ(small, "abc");
  EXPECT_TRUE(AppendPathElement(small, sizeof small, "def"));
  EXPECT_STREQ(small, "abc/def");
}

// With add, .INI is appended only when the last path element has no dot, so name. stays as it is.
// Without add, the last extension goes, but a dot in a directory name does not count as one.
TEST(ApplyDefaultExtensionTest, AddsOrRemovesTheExtension) {
  struct Case {
    const char* name;
    bool add;
    size_t outSize;
    const char* expected;
  } cases[] = {
      {"KERV", true, 64, "KERV.INI"},          {"KERV.INI", true, 64, "KERV.INI"},
      {"dir/KERV", true, 64, "dir/KERV.INI"},  {"name.", true, 64, "name."},
      {"KERV.INI", false, 64, "KERV"},         {"a.b.c", false, 64, "a.b"},
      {"dir.d/KERV", false, 64, "dir.d/KERV"}, {"KERV.INI", true, 5, "KERV"},
  };
  for (const Case& c : cases) {
    char out[64];
    // An outSize of 5 leaves room for KERV and the terminator only, so KERV.INI comes out as KERV.
    ApplyDefaultExtension(c.name, out, c.outSize, "INI", c.add);
    EXPECT_STREQ(out, c.expected) << c.name << (c.add ? " +" : " -");
  }
}

class DataLocationTest : public testing::Test {
 protected:
  void SetUp() override { windir_.UseAsWindowsDirectory(); }

  // The path starts empty, so a refused resolve returns an empty string; no registry root is asked
  // for.
  std::string Resolve(const DataLocation& location, const ProductIdentification& id,
                      int expectedResult = 1) {
    char path[kMaxPathSize] = "";
    EXPECT_EQ(ResolveDataPath(path, sizeof path, nullptr, location, id), expectedResult);
    return path;
  }

  TempDir windir_;
};

// Location 0 holds company, family, product and version, location 1 drops the version, and
// location 2 keeps the company alone, each as a shortened name under the user scope directory
// SCOPEUSR.
TEST_F(DataLocationTest, ResolvesTheThreeLocations) {
  ProductIdentification id = MakeIdentity("My Company Name", "Adventure Games", "Strategy", "1.0");
  std::string store = windir_.path() + "/QXSTORE/SCOPEUSR/SOFTWARE/";
  EXPECT_EQ(Resolve(kDataLocations[0], id), store + "My_CCoNa/AdveGame/Strategy/1.0/KERV.INI");
  EXPECT_EQ(Resolve(kDataLocations[1], id), store + "My_CCoNa/AdveGame/Strategy/KERV.INI");
  EXPECT_EQ(Resolve(kDataLocations[2], id), store + "My_CCoNa/KERV.INI");
}

// An empty name adds no directory: with no family that level is skipped, and with all names empty
// the file sits straight under SOFTWARE.
TEST_F(DataLocationTest, EmptyNamesAddNoLevel) {
  std::string store = windir_.path() + "/QXSTORE/SCOPEUSR/SOFTWARE/";
  ProductIdentification noFamily = MakeIdentity("My Company Name", "", "Strategy", "1.0");
  EXPECT_EQ(Resolve(kDataLocations[0], noFamily), store + "My_CCoNa/Strategy/1.0/KERV.INI");

  ProductIdentification none = MakeIdentity("", "", "", "");
  for (const DataLocation& location : kDataLocations) {
    EXPECT_EQ(Resolve(location, none), store + "KERV.INI");
  }
}

TEST_F(DataLocationTest, RootWindowsDirectoryGivesNoDoubledSeparator) {
  // A Windows directory of "/" must not give a path that starts with two slashes.
  setenv("KERV_WINDIR", "/", 1);
  ProductIdentification id = MakeIdentity("Acme", "", "", "");
  EXPECT_EQ(Resolve(kDataLocations[2], id), "/QXSTORE/SCOPEUSR/SOFTWARE/Acme/KERV.INI");
}

TEST_F(DataLocationTest, OtherKindsAndScopes) {
  ProductIdentification id = MakeIdentity("My Company Name", "Adventure Games", "Strategy", "1.0");
  // The long-directory kind keeps names whole, and depth 2 takes the company and the family; the
  // file name KERV gets the .INI extension.
  DataLocation location = {LOCATION_KIND_LONG_DIRS, SCOPE_LOCAL, 2, "KERV", ""};
  EXPECT_EQ(Resolve(location, id),
            windir_.path() + "/QXSTORE/SCOPELOC/SOFTWARE/My Company Name/Adventure Games/KERV.INI");

  // Names used whole still stay on their own level.
  ProductIdentification climbing = MakeIdentity("../../etc", "..", "a/b", "1.0");
  // Depth 3 adds the product level; separators and dot-only names are replaced here just as in
  // shortened names.
  location.depth = 3;
  EXPECT_EQ(Resolve(location, climbing),
            windir_.path() + "/QXSTORE/SCOPELOC/SOFTWARE/.._.._etc/__/a_b/KERV.INI");

  // The network scope keeps the caller's base: here none.
  location = {LOCATION_KIND_SHORT_DIRS, SCOPE_NETWORK, 1, "KERV.INI", ""};
  EXPECT_EQ(Resolve(location, id), "QXSTORE/SCOPENET/SOFTWARE/My_CCoNa/KERV.INI");

  location = {LOCATION_KIND_REGISTRY, SCOPE_LOCAL, 4, "KERV.INI", "Value"};
  char path[kMaxPathSize] = "";
  int root = REGISTRY_ROOT_NONE;
  // The registry kind gives a backslash path: SOFTWARE, all four names whole, the file name
  // without its extension, then the value name. The root is set to local machine.
  EXPECT_EQ(ResolveDataPath(path, sizeof path, &root, location, id), 1);
  EXPECT_STREQ(path, "SOFTWARE\\My Company Name\\Adventure Games\\Strategy\\1.0\\KERV\\Value");
  EXPECT_EQ(root, REGISTRY_ROOT_LOCAL_MACHINE);

  location.scope = SCOPE_NETWORK;
  std::strcpy(path, "unchanged");
  // A registry location in network scope is refused: the result is 0 and the buffer keeps its old
  // text.
  EXPECT_EQ(ResolveDataPath(path, sizeof path, &root, location, id), 0);
  EXPECT_STREQ(path, "unchanged");

  // Kind values 0, 4 and -1 are refused in the same way.
  for (int32_t kind : {0, 4, -1}) {
    location = {kind, SCOPE_USER, 1, "KERV.INI", ""};
    EXPECT_EQ(ResolveDataPath(path, sizeof path, nullptr, location, id), 0);
    EXPECT_STREQ(path, "unchanged");
  }
}

TEST_F(DataLocationTest, APathThatWouldNotFitIsLeftEmpty) {
  // A Windows directory 180 characters deeper still leaves room for the shallowest location, but
  // not for the deepest one, which resolves to 0 and an empty path.
  std::string longDir = windir_.path() + "/" + std::string(180, 'w');
  setenv("KERV_WINDIR", longDir.c_str(), 1);
  ProductIdentification id = MakeIdentity("My Company Name", "Adventure Games", "Strategy", "1.0");
  EXPECT_EQ(Resolve(kDataLocations[2], id),
            longDir + "/QXSTORE/SCOPEUSR/SOFTWARE/My_CCoNa/KERV.INI");
  EXPECT_EQ(Resolve(kDataLocations[0], id, 0), "");
}

TEST_F(DataLocationTest, EnsureFileDirectoryCreatesTheWholeChain) {
  ProductIdentification id = MakeIdentity("My Company Name", "Adventure Games", "Strategy", "1.0");
  // EnsureFileDirectory creates every missing directory up to the file's parent, but not the file
  // itself, and returns 0. Calling it again, or for a file whose directory already exists, also
  // returns 0.
  std::string file = Resolve(kDataLocations[0], id);
  EXPECT_EQ(EnsureFileDirectory(file.c_str()), 0);
  std::string dir = windir_.path();
  for (const char* level :
       {"QXSTORE", "SCOPEUSR", "SOFTWARE", "My_CCoNa", "AdveGame", "Strategy", "1.0"}) {
    dir += "/";
    dir += level;
    EXPECT_TRUE(IsDirectory(dir)) << dir;
  }
  EXPECT_FALSE(IsDirectory(file));
  // Everything exists now: nothing more to do.
  EXPECT_EQ(EnsureFileDirectory(file.c_str()), 0);
  EXPECT_EQ(EnsureFileDirectory((windir_.path() + "/KERV.INI").c_str()), 0);
}

TEST_F(DataLocationTest, EnsureFileDirectoryRefusals) {
  // The result is 3 for a path with no directory, a relative path, a path ending in a separator,
  // or a path where a plain file sits where a directory must go. The refused path with a trailing
  // separator leaves no directory behind.
  EXPECT_EQ(EnsureFileDirectory("KERV.INI"), 3);
  EXPECT_EQ(EnsureFileDirectory("relative/dir/KERV.INI"), 3);
  EXPECT_EQ(EnsureFileDirectory((windir_.path() + "/a/b/").c_str()), 3);
  EXPECT_FALSE(IsDirectory(windir_.path() + "/a"));

  // A file where a directory has to go.
  windir_.WriteFile("QXSTORE", "not a directory");
  EXPECT_EQ(EnsureFileDirectory((windir_.path() + "/QXSTORE/SCOPEUSR/KERV.INI").c_str()), 3);
}

TEST_F(DataLocationTest, CreateDirectoryChainToleratesRepeatedSeparators) {
  // Runs of slashes count as one, so the call creates one and then two inside it.
  std::string dir = windir_.path() + "//one///two//";
  EXPECT_EQ(CreateDirectoryChain("", dir.c_str()), 0);
  EXPECT_TRUE(IsDirectory(windir_.path() + "/one/two"));
}

}  // namespace
