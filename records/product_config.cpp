/*
 * Fills ProductConfig and ProductIdentification from profile files through ReadTextFields, and
 * returns the characters read. LoadProductConfig reads the dialog section and falls back to the
 * older section only when the dialog section yields no characters at all.
 * LoadProductIdentification reads the identification section of the configuration file itself,
 * unless that section's redirect key names another file. In that case the target is resolved
 * against the configuration file's directory and read instead.
 */
#include "records/product_config.h"

#include <string>

#include "platform/files.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "records/record_fields.h"

namespace {

constexpr const char* kDialogSection = "Kerv Dialog GUI";
constexpr const char* kRegisterOptionsSection = "Register Options";
constexpr const char* kIdentificationSection = "Product Identification";

// The sum over all five keys, so 0 means every key was missing or empty.
int ReadIdentification(const ProfileDocument& document, ProductIdentification* id) {
  const TextField fields[] = {
      Field("company", id->company),
      Field("family", id->family),
      Field("product", id->product),
      Field("version", id->version),
      Field("product identification number", id->productIdNumber),
  };
  return ReadTextFields(document, kIdentificationSection, fields, std::size(fields));
}

}  // namespace

int LoadProductConfig(ProductConfig* config, const char* configPath) {
  // A missing file returns 0 before anything is read, so config keeps its earlier contents.
  if (!FileExists(configPath)) return 0;
  ProfileDocument document;
  document.Load(configPath);

  const TextField dialogFields[] = {
      Field("Product Name", config->productName),
      Field("Product Parent", config->productParent),
      Field("Product Family", config->productFamily),
      Field("Company Name", config->companyName),
      Field("Registration URL", config->registrationUrl),
      Field("Free Map URL", config->freeMapUrl),
      Field("VantorNet Name", config->onlineServiceName),
      Field("offer1", config->offer1),
      Field("offer2", config->offer2),
      Field("Program Manager Group Name", config->programGroupName),
      Field("Program Manager Icon Name", config->programIconName),
      Field("Insist On EMail", config->insistOnEmail),
  };
  int total = ReadTextFields(document, kDialogSection, dialogFields, std::size(dialogFields));
  // A total of 0 means every dialog key came back empty. The fallback then rereads the six names
  // from the older section, and the other six fields keep what the first read left.
  if (total != 0) return total;

  // Configuration files of older products keep the names here.
  const TextField fallbackFields[] = {
      Field("Product Name", config->productName),
      Field("Product Parent", config->productParent),
      Field("Product Family", config->productFamily),
      Field("Company Name", config->companyName),
      Field("Program Manager Group Name", config->programGroupName),
      Field("Program Manager Icon Name", config->programIconName),
  };
  return ReadTextFields(document, kRegisterOptionsSection, fallbackFields,
                        std::size(fallbackFields));
}

int LoadProductIdentification(const char* configPath, ProductIdentification* identification) {
  ProfileDocument config;
  config.Load(configPath);
  char redirect[kMaxPathSize];
  // A missing or empty redirect key reads as 0 characters, and the identification then comes from
  // this same file.
  if (config.ReadString(kIdentificationSection, "file redirect", "", redirect, sizeof redirect) ==
      0) {
    return ReadIdentification(config, identification);
  }

  // Configuration files written for other systems separate directories with
  // a backslash; both separate directories here.
  std::string target = redirect;
  for (char& c : target) {
    if (c == '\\') c = '/';
  }
  // A relative redirect names a file beside the configuration file. It is
  // joined to that directory instead of making the directory current, so the
  // process's current directory is never changed.
  if (!IsDriveQualified(target)) {
    PathParts configParts = SplitPath(configPath);
    // Prepends the drive and directory of configPath, so "data/id.ini" beside "C:/prod/setup.ini"
    // becomes "C:/prod/data/id.ini".
    target.insert(0, configParts.drive + configParts.directory);
  }
  // Starts empty so that the read below gets an empty path, not stray bytes, if GetFullPath writes
  // nothing.
  char fullPath[kMaxPathSize] = "";
  GetFullPath(target.c_str(), fullPath, sizeof fullPath);
  // Only one redirect is followed: the target file is read directly, and its own redirect key is
  // not consulted.
  return ReadProductIdentification(fullPath, identification);
}

int ReadProductIdentification(const char* path, ProductIdentification* identification) {
  ProfileDocument document;
  document.Load(path);
  return ReadIdentification(document, identification);
}
