/*
 * Tests that reading the transmission settings file gives each numeric and text setting either its
 * value from the file or a default. Each read starts from a struct filled with 'x' bytes, so a
 * field the reader leaves untouched shows up as garbage rather than passing by chance. The cases
 * cover an absent file, every key set, numbers with trailing or no digits, and empty or overlong
 * texts.
 */
#include "records/transmit_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "resources/strings.h"
#include "support/temp_dir.h"

namespace {

class TransmitSettingsTest : public testing::Test {
 protected:
  // Writes the text as kerv32.ini in the temporary directory and reads it back into a struct first
  // filled with 'x', so every expected value must have been written by ReadTransmitSettings.
  TransmitSettings Read(const std::string& text) {
    std::string path = dir_.WriteFile("kerv32.ini", text);
    TransmitSettings settings;
    std::memset(&settings, 'x', sizeof settings);
    ReadTransmitSettings(path.c_str(), &settings);
    return settings;
  }

  // The numeric values expected whenever the file sets none of the [Transmission] number keys.
  void ExpectNumericDefaults(const TransmitSettings& s) {
    EXPECT_EQ(s.infoLevel, 2);
    EXPECT_EQ(s.connectAttempts, 2);
    EXPECT_EQ(s.connectTime, 70);
    EXPECT_EQ(s.port, 1);
    EXPECT_EQ(s.baud, 2400);
    EXPECT_EQ(s.protocol, 2);
    EXPECT_EQ(s.blockSize, 1024);
    EXPECT_EQ(s.options, 0);
  }

  TempDir dir_;
};

TEST_F(TransmitSettingsTest, EverythingHasADefault) {
  TransmitSettings settings;
  std::memset(&settings, 'x', sizeof settings);
  ReadTransmitSettings(dir_.File("absent.ini").c_str(), &settings);
  ExpectNumericDefaults(settings);
  EXPECT_STREQ(settings.modemPhoneNumber, "");
  EXPECT_STREQ(settings.url, FindStringResource(514));
  EXPECT_STREQ(settings.cgiProtocolVersion, "1.0");
  EXPECT_NE(std::string(settings.url).find("/cgi-bin/ipreg.exe"), std::string::npos);

  // With no Modem Phone Number in [Transmission], the Registration Phone Number of [Register
  // Options] fills modemPhoneNumber; when both are present, the next test shows the [Transmission]
  // key is the one used.
  settings = Read("[Register Options]\r\nRegistration Phone Number=1-800-555-0199\r\n");
  ExpectNumericDefaults(settings);
  EXPECT_STREQ(settings.modemPhoneNumber, "1-800-555-0199");
}

TEST_F(TransmitSettingsTest, ReadsEveryKey) {
  TransmitSettings settings = Read(
      "[Transmission]\r\ninfo level=3\r\nconnect attempts=5\r\nconnect time=90\r\nport=2\r\n"
      "baud=9600\r\nprotocol=1\r\nblock size=512\r\noptions=4\r\n"
      "Modem Phone Number=555-0100\r\nURL=http://127.0.0.1/cgi-bin/ipreg.exe\r\n"
      "CGI Protocol Version=2.1\r\n"
      "[Register Options]\r\nRegistration Phone Number=not read\r\n");
  EXPECT_EQ(settings.infoLevel, 3);
  EXPECT_EQ(settings.connectAttempts, 5);
  EXPECT_EQ(settings.connectTime, 90);
  EXPECT_EQ(settings.port, 2);
  EXPECT_EQ(settings.baud, 9600);
  EXPECT_EQ(settings.protocol, 1);
  EXPECT_EQ(settings.blockSize, 512);
  EXPECT_EQ(settings.options, 4);
  EXPECT_STREQ(settings.modemPhoneNumber, "555-0100");
  EXPECT_STREQ(settings.url, "http://127.0.0.1/cgi-bin/ipreg.exe");
  EXPECT_STREQ(settings.cgiProtocolVersion, "2.1");
}

// An empty value keeps the default, while text with no leading digit reads as 0: "baud=" gives
// 2400 but "baud=fast" gives 0, "9600bps" gives 9600, and the leading space of "baud= 19200" is
// skipped.
TEST_F(TransmitSettingsTest, NumbersReadTheirLeadingDigits) {
  struct Case {
    const char* line;
    int baud;
    int connectTime;
  } cases[] = {
      {"baud=", 2400, 70},
      {"baud=fast", 0, 70},
      {"baud=9600bps", 9600, 70},
      {"baud= 19200", 19200, 70},
      {"connect time=", 2400, 70},
      {"connect time=abc", 2400, 0},
      {"connect time=45s", 2400, 45},
  };
  for (const Case& c : cases) {
    TransmitSettings settings = Read(std::string("[Transmission]\r\n") + c.line + "\r\n");
    EXPECT_EQ(settings.baud, c.baud) << c.line;
    EXPECT_EQ(settings.connectTime, c.connectTime) << c.line;
  }
}

TEST_F(TransmitSettingsTest, EmptyTextsFallBackAndLongOnesAreCut) {
  TransmitSettings settings = Read("[Transmission]\r\nURL=\r\nCGI Protocol Version=\r\n");
  EXPECT_STREQ(settings.url, FindStringResource(514));
  EXPECT_STREQ(settings.cgiProtocolVersion, "1.0");

  // An empty URL or version falls back as if the key were absent; long texts are cut to their
  // buffer size less one, here 255 characters of URL, 15 of the version and 63 of the phone
  // number.
  std::string longUrl = "http://127.0.0.1/" + std::string(400, 'u');
  settings = Read("[Transmission]\r\nURL=" + longUrl +
                  "\r\nCGI Protocol Version=12345678901234567890\r\nModem Phone Number=" +
                  std::string(80, '5') + "\r\n");
  EXPECT_EQ(std::string(settings.url), longUrl.substr(0, 255));
  EXPECT_STREQ(settings.cgiProtocolVersion, "123456789012345");
  EXPECT_EQ(std::string(settings.modemPhoneNumber), std::string(63, '5'));
}

}  // namespace
