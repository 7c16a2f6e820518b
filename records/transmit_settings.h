#pragma once
// How the transports reach the maker: modem parameters and number, and the
// registration server's address. Read from section "Transmission" of the
// configuration file; every key has a default.
#include <cstdint>

struct TransmitSettings {
  int32_t infoLevel;
  int32_t connectAttempts;
  int32_t connectTime;
  int32_t port;
  int32_t baud;
  int32_t protocol;
  int32_t blockSize;
  int32_t options;
  char modemPhoneNumber[64];
  char url[256];
  char cgiProtocolVersion[16];
};

// Fills every field from the configuration file at `configPath`; a missing
// file, section or key gives the field's default.
void ReadTransmitSettings(const char* configPath, TransmitSettings* settings);
