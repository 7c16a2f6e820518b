/*
 * Tests the string table lookups: LoadStringResource copies an entry into a caller's buffer,
 * cutting it to fit and always terminating it, and FindStringResource returns the entry itself or
 * null. Further tests check the conversions in the field-check messages and the default
 * transmission URL and version.
 */
#include "resources/strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(Strings, LoadCopiesAndAlwaysTerminates) {
  char buffer[64];
  std::memset(buffer, 'x', sizeof buffer);
  // The return value is the number of characters copied, not counting the terminator.
  EXPECT_EQ(LoadStringResource(512, buffer, sizeof buffer), 3u);
  EXPECT_STREQ(buffer, "REG");

  // Cut to size - 1 and terminated.
  char small[5];
  EXPECT_EQ(LoadStringResource(513, small, sizeof small), 4u);
  EXPECT_STREQ(small, "kerv");

  // A one-byte buffer has room only for the terminator, so nothing is copied and 0 is returned.
  char one[1] = {'x'};
  EXPECT_EQ(LoadStringResource(513, one, sizeof one), 0u);
  EXPECT_EQ(one[0], '\0');
}

TEST(Strings, MissingEntryGivesNothing) {
  char buffer[16] = "left over";
  // A missing entry empties the buffer and returns 0.
  EXPECT_EQ(LoadStringResource(502, buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(FindStringResource(500), nullptr);
  EXPECT_EQ(FindStringResource(533), nullptr);
  // A null buffer or a zero size copies nothing and returns 0.
  EXPECT_EQ(LoadStringResource(512, nullptr, 10), 0u);
  EXPECT_EQ(LoadStringResource(512, buffer, 0), 0u);
}

// The field-check messages are formatted with one example text; any other
// conversion in them would read an argument that is not there.
TEST(Strings, CheckMessagesTakeExactlyOneText) {
  for (int id : {525, 527, 529, 531}) {
    const char* text = FindStringResource(id);
    ASSERT_NE(text, nullptr) << id;
    int conversions = 0;
    // Searching again from two past each '%' skips the conversion letter just checked; every
    // conversion must be %s.
    for (const char* p = std::strchr(text, '%'); p != nullptr; p = std::strchr(p + 2, '%')) {
      EXPECT_EQ(p[1], 's') << id;
      ++conversions;
    }
    EXPECT_EQ(conversions, 1) << id;
    // The entry after each message, id + 1, must exist as its caption.
    ASSERT_NE(FindStringResource(id + 1), nullptr) << "caption of " << id;
  }
}

TEST(Strings, DefaultTransmissionSettings) {
  std::string url = FindStringResource(514);
  const std::string path = "/cgi-bin/ipreg.exe";
  ASSERT_GT(url.size(), path.size());
  EXPECT_EQ(url.compare(url.size() - path.size(), path.size(), path), 0);
  EXPECT_TRUE(url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0);
  EXPECT_STREQ(FindStringResource(515), "1.0");
}

}  // namespace
