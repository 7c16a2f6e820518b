#include "records/session_records.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dialog_backend.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "records/data_location.h"
#include "records/record_fields.h"

namespace {

constexpr const char* kUserInfoSection = "Basic User Info (Kerv)";
constexpr const char* kClientProgramInfoSection = "Kerv Client Program Info";
constexpr const char* kProductInfoSection = "Product Info (Kerv)";

// Each record's keys, in the order they are written.

std::array<TextField, 20> UserInfoFields(UserInfo* info) {
  return {{
      Field("firstname", info->firstName),
      Field("middle initial", info->middleInitial),
      Field("lastname", info->lastName),
      Field("company", info->company),
      Field("address", info->address),
      Field("address2", info->address2),
      Field("city", info->city),
      Field("Country", info->country),
      Field("state", info->state),
      Field("zip code", info->zipCode),
      Field("phone", info->phone),
      Field("phone extension", info->phoneExtension),
      Field("dialout prefix", info->dialoutPrefix),
      Field("use dialout prefix", info->useDialoutPrefix),
      Field("email", info->email),
      Field("email2", info->email2),
      Field("Gender", info->gender),
      Field("Address Type", info->addressType),
      Field("Phone Type", info->phoneType),
      Field("Use", info->productUse),
  }};
}

std::array<TextField, 7> ClientProgramInfoFields(ClientProgramInfo* info) {
  return {{
      Field("kerv exe type", info->exeType),
      Field("kerv exe version", info->exeVersion),
      Field("register count", info->registerCount),
      Field("launch count", info->launchCount),
      Field("modem trans result", info->modemTransResult),
      Field("program exit code", info->programExitCode),
      Field("transmit type", info->transmitType),
  }};
}

std::array<TextField, 3> ProductInfoFields(ProductInfo* info) {
  return {{
      Field("SKU", info->sku),
      Field("reminder count", info->reminderCount),
      Field("registered flag", info->registeredFlag),
  }};
}

template <typename Record>
int LoadRecord(Record* info, const ProductIdentification& identification,
               int (*readSection)(Record*, const char*)) {
  *info = Record{};
  int result = 0;
  for (const DataLocation& location : kDataLocations) {
    char path[kMaxPathSize] = "";
    ResolveDataPath(path, sizeof path, nullptr, location, identification);
    result = readSection(info, path);
    if (result != 0) break;
  }
  return result;
}

// Creates the directories of the locations from `firstCreated` on; a location
// before it is written only when its directory already exists.
// How long one save (every file of one record) waits for other programs'
// locks, in all.
constexpr long kSaveWaitMs = 3000;

// A save that failed is never lost without a word: a line on standard
// error every time, and once per run a notice the person sees.
void ReportSaveFailure(const char* path, int error) {
  const std::string reason = error == EWOULDBLOCK ? "another program kept it locked"
                             : error != 0         ? std::strerror(error)
                                                  : "it could not be written";
  std::fprintf(stderr, "kerv32: the records could not be saved to %s: %s\n", path, reason.c_str());
  static bool noticed = false;
  if (noticed) return;
  noticed = true;
  const std::string text = "Your registration details could not be saved to " + std::string(path) +
                           " (" + reason + "). What you entered is kept until the program ends.";
  ShowNotice(GetActiveWindow(), text.c_str(), "Registration");
}

// Creates the directories of the locations from `firstCreated` on; a location
// before it is written only when its directory already exists.
template <typename Record>
void SaveRecord(const Record& info, const ProductIdentification& identification,
                bool (*writeSection)(const Record&, const char*), size_t firstCreated) {
  const ProfileSaveDeadline deadline(kSaveWaitMs);
  for (size_t entry = 0; entry < kDataLocationCount; ++entry) {
    char path[kMaxPathSize] = "";
    ResolveDataPath(path, sizeof path, nullptr, kDataLocations[entry], identification);
    if (entry >= firstCreated) EnsureFileDirectory(path);
    errno = 0;
    // A location not created here whose directory is missing is not one
    // this product writes to.
    if (!writeSection(info, path) && (entry >= firstCreated || errno != ENOENT)) {
      ReportSaveFailure(path, errno);
    }
  }
}

}  // namespace

int ReadUserInfoSection(UserInfo* info, const char* path) {
  auto fields = UserInfoFields(info);
  return ReadSectionFromFile(path, kUserInfoSection, fields.data(), fields.size());
}

int ReadClientProgramInfoSection(ClientProgramInfo* info, const char* path) {
  auto fields = ClientProgramInfoFields(info);
  return ReadSectionFromFile(path, kClientProgramInfoSection, fields.data(), fields.size());
}

int ReadProductInfoSection(ProductInfo* info, const char* path) {
  auto fields = ProductInfoFields(info);
  return ReadSectionFromFile(path, kProductInfoSection, fields.data(), fields.size());
}

// The writers work on a copy so that the field tables can serve both reading
// and writing.

bool WriteUserInfoSection(const UserInfo& info, const char* path) {
  UserInfo copy = info;
  auto fields = UserInfoFields(&copy);
  return WriteTextFields(kUserInfoSection, fields.data(), fields.size(), path);
}

bool WriteClientProgramInfoSection(const ClientProgramInfo& info, const char* path) {
  ClientProgramInfo copy = info;
  auto fields = ClientProgramInfoFields(&copy);
  return WriteTextFields(kClientProgramInfoSection, fields.data(), fields.size(), path);
}

bool WriteProductInfoSection(const ProductInfo& info, const char* path) {
  ProductInfo copy = info;
  auto fields = ProductInfoFields(&copy);
  return WriteTextFields(kProductInfoSection, fields.data(), fields.size(), path);
}

int LoadUserInfo(UserInfo* info, const ProductIdentification& identification) {
  return LoadRecord(info, identification, ReadUserInfoSection);
}

int LoadClientProgramInfo(ClientProgramInfo* info, const ProductIdentification& identification) {
  return LoadRecord(info, identification, ReadClientProgramInfoSection);
}

int LoadProductInfo(ProductInfo* info, const ProductIdentification& identification) {
  return LoadRecord(info, identification, ReadProductInfoSection);
}

void SaveUserInfo(const UserInfo& info, const ProductIdentification& identification) {
  SaveRecord(info, identification, WriteUserInfoSection, 0);
}

void SaveClientProgramInfo(const ClientProgramInfo& info,
                           const ProductIdentification& identification) {
  SaveRecord(info, identification, WriteClientProgramInfoSection, 1);
}

void SaveProductInfo(const ProductInfo& info, const ProductIdentification& identification) {
  SaveRecord(info, identification, WriteProductInfoSection, 1);
}

void SetCounterText(long long value, char* counter, size_t size) {
  if (size == 0) return;
  // Digits the field holds, capped where a long long still counts them.
  size_t digits = size - 1 < 18 ? size - 1 : 18;
  long long largest = 0;
  for (size_t i = 0; i < digits; ++i) largest = largest * 10 + 9;
  long long smallest = -(largest / 10);  // one place goes to the sign
  if (value > largest) value = largest;
  if (value < smallest) value = smallest;
  if (digits == 0) {
    counter[0] = '\0';
    return;
  }
  std::snprintf(counter, size, "%lld", value);
}

void IncrementCounterText(char* counter, size_t size) {
  SetCounterText(static_cast<long long>(TextToInt(counter)) + 1, counter, size);
}

void CopyProductIdNumber(ProductInfo* info, const ProductIdentification& identification) {
  CopyTextBounded(info->sku, sizeof info->sku, identification.productIdNumber);
}

void NormalizeRegisteredFlag(ProductInfo* info) {
  if (std::strcmp(info->registeredFlag, "1") != 0) {
    CopyTextBounded(info->registeredFlag, sizeof info->registeredFlag, "0");
  }
}
