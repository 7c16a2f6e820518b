/*
 * Fills TransmitSettings from section "Transmission" of one configuration file, loaded once into a
 * ProfileDocument that every read then uses. Numbers fall back to fixed defaults, and the URL and
 * CGI version fall back to string resources. An empty modem number falls back to "Registration
 * Phone Number" in section "Register Options".
 */
#include "records/transmit_settings.h"

#include "platform/profile.h"
#include "platform/text.h"
#include "resources/strings.h"

namespace {

constexpr const char* kTransmissionSection = "Transmission";
constexpr int kDefaultUrlString = 514;
constexpr int kDefaultCgiVersionString = 515;

// Reads a text key; an empty or missing value gives string resource
// `defaultString` instead.
template <size_t N>
void ReadTextOrResource(const ProfileDocument& config, const char* key, char (&field)[N],
                        int defaultString) {
  // ReadString returns the number of characters read, so 0 covers both a missing and an empty key;
  // the resource text then overwrites the field.
  if (config.ReadString(kTransmissionSection, key, "", field, N) == 0) {
    LoadStringResource(defaultString, field, N);
  }
}

}  // namespace

void ReadTransmitSettings(const char* configPath, TransmitSettings* settings) {
  ProfileDocument config;
  config.Load(configPath);

  settings->infoLevel = config.ReadInt(kTransmissionSection, "info level", 2);
  settings->connectAttempts = config.ReadInt(kTransmissionSection, "connect attempts", 2);
  settings->connectTime = config.ReadInt(kTransmissionSection, "connect time", 70);
  settings->port = config.ReadInt(kTransmissionSection, "port", 1);

  char baud[64];
  // Read as text rather than with ReadInt, so that only an absent or empty value gives 2400; text
  // that is present but not a number gives whatever TextToInt makes of it.
  if (config.ReadString(kTransmissionSection, "baud", "", baud, sizeof baud) > 0) {
    settings->baud = TextToInt(baud);
  } else {
    settings->baud = 2400;
  }

  settings->protocol = config.ReadInt(kTransmissionSection, "protocol", 2);
  settings->blockSize = config.ReadInt(kTransmissionSection, "block size", 1024);
  settings->options = config.ReadInt(kTransmissionSection, "options", 0);

  config.ReadString(kTransmissionSection, "Modem Phone Number", "", settings->modemPhoneNumber,
                    sizeof settings->modemPhoneNumber);
  ReadTextOrResource(config, "URL", settings->url, kDefaultUrlString);
  ReadTextOrResource(config, "CGI Protocol Version", settings->cgiProtocolVersion,
                     kDefaultCgiVersionString);
  // Runs after the Transmission read, so that section's number wins whenever it is set.
  if (settings->modemPhoneNumber[0] == '\0') {
    config.ReadString("Register Options", "Registration Phone Number", "",
                      settings->modemPhoneNumber, sizeof settings->modemPhoneNumber);
  }
}
