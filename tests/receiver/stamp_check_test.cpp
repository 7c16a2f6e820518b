/*
 * Exercises CheckStamp, which reads the [STAMP] section of INI-style registration text and either
 * accepts it or names one fault, and also IsSupportedProtocolVersion. The cases build stamps from
 * the sample values with StampText and then damage them, with WithoutKey cutting out single key
 * lines. They pin down how line ends are handled, the tolerance of comments, other sections and
 * letter case, which key is named as missing, byte-exact values, and agreement of the key list
 * with the table in the documentation.
 */
#include "receiver/stamp_check.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "receiver_requests.h"

namespace {

using receiver_test::SampleValues;
using receiver_test::StampText;
using receiver_test::StampValues;

// The stamp text with the line of `key` left out.
std::string WithoutKey(std::string text, std::string_view key) {
  // The search takes in the newline before the key and the '=' after it, so only a whole key at
  // the start of a line matches; the key must be present and not on the first line. In
  // "...\nZip=1\r\nX=..." at is the newline before Zip, end is the newline after 1\r, and the
  // erase removes "Zip=1\r\n".
  const size_t at = text.find("\n" + std::string(key) + "=");
  const size_t end = text.find('\n', at + 1);
  return text.erase(at + 1, end - at);
}

struct StampCase {
  const char* name;
  std::string text;
  StampFault fault;
  // Empty unless fault is kMissingKey, and compared with check.missingKey in every case.
  std::string_view missingKey = {};
};

TEST(StampCheckTest, TellsStampsFromTheirFaults) {
  const StampValues values = SampleValues();
  const std::string stamp = StampText(values);
  StampValues noSerial = values;
  // An empty serial number and one made only of blanks must both count as no serial number.
  noSerial[kSerialNumberIndex] = "";
  StampValues blankSerial = values;
  blankSerial[kSerialNumberIndex] = " \t ";

  // substr(9) and insert(9, ...) work on the first nine characters, "[STAMP]" plus CR LF. Only the
  // first [STAMP] section counts: a key found only in a later section, even another [STAMP] one,
  // is still missing. Of two missing keys, the one earlier in stamp order is named.
  const StampCase cases[] = {
      {"CR LF lines", stamp, StampFault::kNone},
      {"LF lines", StampText(values, "\n"), StampFault::kNone},
      {"CR lines", StampText(values, "\r"), StampFault::kNone},
      {"last line without its end", stamp.substr(0, stamp.size() - 2), StampFault::kNone},
      {"byte-order mark, comments, blank lines and other sections around",
       "\xEF\xBB\xBF; sent by the wizard\r\n[OTHER]\r\nSerial Number=\r\n\r\n" +
           std::string(stamp).insert(9, "; a comment\r\n\r\n") + "[MORE]\r\nx=y\r\n",
       StampFault::kNone},
      {"section name in other letter case and blanks", "  [ stamp ]  \r\n" + stamp.substr(9),
       StampFault::kNone},
      {"empty text", "", StampFault::kNotAStamp},
      {"keys without a section", stamp.substr(9), StampFault::kNotAStamp},
      {"keys in another section", "[STAMPS]\r\n" + stamp.substr(9), StampFault::kNotAStamp},
      {"a NUL byte", std::string(stamp).insert(20, 1, '\0'), StampFault::kNotAStamp},
      {"HTML instead of a stamp", "<html><body>[STAMP]</body></html>", StampFault::kNotAStamp},
      {"first key missing", WithoutKey(stamp, "Run Count"), StampFault::kMissingKey, "Run Count"},
      {"serial number missing", WithoutKey(stamp, "Serial Number"), StampFault::kMissingKey,
       "Serial Number"},
      {"last key missing", WithoutKey(stamp, "q_371-857-422"), StampFault::kMissingKey,
       "q_371-857-422"},
      {"two keys missing: the first in stamp order is named",
       WithoutKey(WithoutKey(stamp, "Zip"), "Company"), StampFault::kMissingKey, "Company"},
      {"a key only in a later section", WithoutKey(stamp, "City") + "[OTHER]\r\nCity=Rome\r\n",
       StampFault::kMissingKey, "City"},
      {"a key in a repeated [STAMP] section",
       WithoutKey(stamp, "City") + "[STAMP]\r\nCity=Rome\r\n", StampFault::kMissingKey, "City"},
      {"a key line without '='", std::string(stamp).replace(stamp.find("City="), 5, "City "),
       StampFault::kMissingKey, "City"},
      {"a commented-out key", std::string(stamp).insert(stamp.find("Zip="), ";"),
       StampFault::kMissingKey, "Zip"},
      {"empty serial number", StampText(noSerial), StampFault::kNoSerialNumber},
      {"serial number of blanks", StampText(blankSerial), StampFault::kNoSerialNumber},
  };
  for (const StampCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Values are compared only for accepted stamps, where every key must map back to its sample
    // value.
    const StampCheck check = CheckStamp(c.text);
    EXPECT_EQ(check.fault, c.fault);
    EXPECT_EQ(check.missingKey, c.missingKey);
    if (c.fault == StampFault::kNone) {
      EXPECT_EQ(check.values, values);
    }
  }
}

// Removing each key in turn must name that key, wherever it sits in the stamp.
TEST(StampCheckTest, NamesWhicheverKeyIsMissing) {
  const std::string stamp = StampText(SampleValues());
  for (std::string_view key : kStampKeys) {
    SCOPED_TRACE(key);
    const StampCheck check = CheckStamp(WithoutKey(stamp, key));
    EXPECT_EQ(check.fault, StampFault::kMissingKey);
    EXPECT_EQ(check.missingKey, key);
  }
}

TEST(StampCheckTest, KeepsValuesAsSent) {
  StampValues values = SampleValues();
  values[1] = "  Ada  ";                // blanks on both sides
  values[4] = "A=B;C \"quoted\" ;x=1";  // '=' and ';' after the first '='
  values[5] = "'single'";
  values[7] =
      "Z\xFC"
      "rich";  // single-byte text
  values[13] = "=";
  // Only the first '=' on a line splits key from value, so the value "=" and any later '=' or ';'
  // come back as sent, with no trimming and no quote removal.
  const StampCheck check = CheckStamp(StampText(values));
  ASSERT_EQ(check.fault, StampFault::kNone);
  EXPECT_EQ(check.values, values);
}

TEST(StampCheckTest, MatchesKeysLikeAProfileReader) {
  std::string text = "[STAMP]\r\n";
  const StampValues values = SampleValues();
  for (size_t i = 0; i < kStampKeyCount; ++i) {
    std::string key(kStampKeys[i]);
    // Every other key in upper case, every third with blanks around it.
    if (i % 2 == 0) {
      // The cast keeps toupper's argument in unsigned char range for bytes above 127.
      for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Index 0 gets both changes, index 2 only upper case and index 3 only the padding.
    if (i % 3 == 0) key = " \t" + key + " ";
    text += key + "=" + values[i] + "\r\n";
  }
  // A repeated key: the first one counts.
  text += "Serial Number=second\r\nFIRSTNAME=second\r\n";
  const StampCheck check = CheckStamp(text);
  ASSERT_EQ(check.fault, StampFault::kNone);
  // The repeated lines with the value second leave the first values in place, so the result equals
  // the sample exactly.
  EXPECT_EQ(check.values, values);
}

// The key list is the one the wire format documents, in its order.
TEST(StampCheckTest, KeysAreTheDocumentedOnes) {
  // KERV_SOURCE_DIR gives the root of the source tree, where the documentation lives.
  const std::string source = KERV_SOURCE_DIR;
  std::ifstream doc(source + "/docs/internet-registration.md");
  ASSERT_TRUE(doc.good());
  // The rows of the table headed "| # | key | value |".
  const std::regex row(R"(^\| (\d+) \| ([^|]+?) \|)");
  std::vector<std::string> documented;
  std::string line;
  bool inTable = false;
  while (std::getline(doc, line)) {
    if (line.starts_with("| # | key |")) {
      inTable = true;
      continue;
    }
    // The table ends at the first line that does not start with '|'. Rows without a number, such
    // as the divider, do not match and are skipped.
    if (!inTable) continue;
    if (!line.starts_with("|")) break;
    std::smatch match;
    if (std::regex_search(line, match, row)) {
      // Row numbers must run 1, 2, 3 with no gap and no repeat.
      EXPECT_EQ(std::stoul(match[1]), documented.size() + 1) << line;
      documented.push_back(match[2]);
    }
  }
  ASSERT_EQ(documented.size(), kStampKeyCount);
  for (size_t i = 0; i < kStampKeyCount; ++i) EXPECT_EQ(documented[i], kStampKeys[i]);
  EXPECT_EQ(kStampKeys[kSerialNumberIndex], "Serial Number");
}

// Accepted are "1." followed by digits only, leading zeros included. A missing minor part, another
// major number, letters, a third part, blanks, a comma or a sign are refused.
TEST(StampCheckTest, AcceptsEveryOneDotVersion) {
  const std::pair<std::string_view, bool> cases[] = {
      {"1.0", true},   {"1.1", true},   {"1.10", true}, {"1.0001", true}, {"1", false},
      {"1.", false},   {"2.0", false},  {"0.9", false}, {"1.0a", false},  {"1.0.1", false},
      {"01.0", false}, {" 1.0", false}, {"", false},    {"1,0", false},   {"1.-1", false},
  };
  for (const auto& [version, supported] : cases) {
    EXPECT_EQ(IsSupportedProtocolVersion(version), supported) << '"' << version << '"';
  }
}

}  // namespace
