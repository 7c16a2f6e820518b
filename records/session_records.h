#pragma once
// The three records kept between runs in the shared data file "KERV.INI":
// the user's contact details, the wizard's own bookkeeping and the product's
// registration state. Each is one section of the file and is written to every
// location of kDataLocations, and read back from the first that has data.
#include <cstddef>

#include "records/product_config.h"

// Section "Basic User Info (Kerv)".
struct UserInfo {
  char firstName[64];
  char middleInitial[8];
  char lastName[64];
  char company[128];
  char address[128];
  char address2[128];
  char city[64];
  char state[64];
  char zipCode[16];
  char phone[32];
  char phoneExtension[16];
  char dialoutPrefix[8];
  char useDialoutPrefix[8];  // "1" when the prefix is dialled
  char email[128];
  char country[64];
  char email2[128];
  char gender[16];       // "MALE", "FEMALE" or "NONE"
  char addressType[16];  // "HOME" or "WORK"
  char phoneType[16];    // "HOME" or "WORK"
  char productUse[16];   // "PERSONAL", "BUSINESS" or "TEACHING"
};

// Section "Kerv Client Program Info".
struct ClientProgramInfo {
  char exeType[32];
  char exeVersion[32];
  char launchCount[8];
  char registerCount[8];
  char modemTransResult[64];  // result of the last attempt, by Internet or modem
  char programExitCode[64];
  char transmitType[32];  // "IP" or "MODEM"
};

// Section "Product Info (Kerv)".
struct ProductInfo {
  char sku[16];
  char reminderCount[8];
  char registeredFlag[8];  // "1" once registered, else "0"
};

// Section readers: read the record's keys from the file at `path`. Return the
// number of characters read; 0, with the record untouched, when the file does
// not exist.
int ReadUserInfoSection(UserInfo* info, const char* path);
int ReadClientProgramInfoSection(ClientProgramInfo* info, const char* path);
int ReadProductInfoSection(ProductInfo* info, const char* path);

// Section writers: write every key of the record, in one transaction, into
// the file at `path` (created when missing; its directory is not). Return
// false when the file cannot be written.
bool WriteUserInfoSection(const UserInfo& info, const char* path);
bool WriteClientProgramInfoSection(const ClientProgramInfo& info, const char* path);
bool WriteProductInfoSection(const ProductInfo& info, const char* path);

// Loaders: clear the record, then read it from the first location that has a
// non-empty value in its section. Return that reader's result (0 = found
// nowhere).
int LoadUserInfo(UserInfo* info, const ProductIdentification& identification);
int LoadClientProgramInfo(ClientProgramInfo* info, const ProductIdentification& identification);
int LoadProductInfo(ProductInfo* info, const ProductIdentification& identification);

// Savers: write the record to every location. SaveUserInfo creates the
// directories of all locations; the other two create those shared by the
// product's versions and by the company, and write the version's own file
// only when its directory already exists. Failures are not reported.
void SaveUserInfo(const UserInfo& info, const ProductIdentification& identification);
void SaveClientProgramInfo(const ClientProgramInfo& info,
                           const ProductIdentification& identification);
void SaveProductInfo(const ProductInfo& info, const ProductIdentification& identification);

// Stores a counter as decimal text in a field of `size` bytes. A value with
// more digits than the field holds is stored as the largest (or smallest) one
// that fits, so the text never runs into a neighbouring field.
void SetCounterText(long long value, char* counter, size_t size);

// Reads a counter (standard text-to-integer reading: text that is not a
// number counts as 0), adds one and stores it back with SetCounterText.
void IncrementCounterText(char* counter, size_t size);

// Copies the product identification number into `sku`, cut to what the field
// holds.
void CopyProductIdNumber(ProductInfo* info, const ProductIdentification& identification);

// Any registered flag other than exactly "1" becomes "0".
void NormalizeRegisteredFlag(ProductInfo* info);
