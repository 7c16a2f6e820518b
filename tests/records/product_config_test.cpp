/*
 * Tests for LoadProductConfig and LoadProductIdentification, which read product settings from an
 * INI-style file written into a temporary directory. The config loader takes each key from the
 * dialog section and uses the Register Options section for some keys only when the dialog section
 * yields nothing. Its return value is the total number of characters stored. The identification
 * loader reads the Product Identification section and can follow a "file redirect" key to another
 * file, resolved relative to the configuration file, without moving the working directory. Missing
 * files and over-long values are checked for what they leave in the record.
 */
#include "records/product_config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/files.h"
#include "support/temp_dir.h"

namespace {

class ProductConfigTest : public testing::Test {
 protected:
  // Writes text as kerv32.ini in the temporary directory, loads it into a fresh record and, if the
  // caller passed result, passes back the loader's count. A later call overwrites the same file,
  // so a test can load several texts in turn.
  ProductConfig Load(const std::string& text, int* result = nullptr) {
    std::string path = dir_.WriteFile("kerv32.ini", text);
    // Zero-initialised, so any field the loader does not write reads as an empty string.
    ProductConfig config{};
    int read = LoadProductConfig(&config, path.c_str());
    if (result != nullptr) *result = read;
    return config;
  }

  TempDir dir_;
};

TEST_F(ProductConfigTest, ReadsEveryKeyOfTheDialogSection) {
  int read = 0;
  // The trailing Register Options section has its own Product Name, which must not replace the
  // dialog section's "Atlas".
  ProductConfig config = Load(
      "[Kerv Dialog GUI]\r\nProduct Name=Atlas\r\nProduct Parent=Maps\r\n"
      "Product Family=Atlases\r\nCompany Name=Acme\r\nRegistration URL=http://r\r\n"
      "Free Map URL=http://m\r\nVantorNet Name=Vnet\r\noffer1=o1\r\noffer2=o2\r\n"
      "Program Manager Group Name=Group\r\nProgram Manager Icon Name=Icon\r\n"
      "Insist On EMail=1\r\n[Register Options]\r\nProduct Name=Old name\r\n",
      &read);
  EXPECT_STREQ(config.productName, "Atlas");
  EXPECT_STREQ(config.productParent, "Maps");
  EXPECT_STREQ(config.productFamily, "Atlases");
  EXPECT_STREQ(config.companyName, "Acme");
  EXPECT_STREQ(config.registrationUrl, "http://r");
  EXPECT_STREQ(config.freeMapUrl, "http://m");
  EXPECT_STREQ(config.onlineServiceName, "Vnet");
  EXPECT_STREQ(config.offer1, "o1");
  EXPECT_STREQ(config.offer2, "o2");
  EXPECT_STREQ(config.programGroupName, "Group");
  EXPECT_STREQ(config.programIconName, "Icon");
  EXPECT_STREQ(config.insistOnEmail, "1");
  // The count is the sum of the stored value lengths: Atlas 5, Maps 4, Atlases 7, Acme 4, the two
  // URLs 8 each, Vnet 4, o1 and o2 2 each, Group 5, Icon 4 and "1" 1, making 54. The Register
  // Options name adds nothing.
  EXPECT_EQ(read, 5 + 4 + 7 + 4 + 8 + 8 + 4 + 2 + 2 + 5 + 4 + 1);
}

TEST_F(ProductConfigTest, FallsBackToRegisterOptionsOnlyWhenTheDialogSectionIsEmpty) {
  int read = 0;
  ProductConfig config = Load(
      "[Register Options]\r\nProduct Name=Atlas\r\nCompany Name=Acme\r\n"
      "Insist On EMail=1\r\nFree Map URL=http://m\r\n",
      &read);
  EXPECT_STREQ(config.productName, "Atlas");
  EXPECT_STREQ(config.companyName, "Acme");
  EXPECT_STREQ(config.insistOnEmail, "");  // not a fallback key
  EXPECT_STREQ(config.freeMapUrl, "");
  // Only Product Name and Company Name are taken from the fallback section, so the count is 5 for
  // Atlas plus 4 for Acme.
  EXPECT_EQ(read, 9);

  // A dialog section holding just Insist On EMail already stops the fallback, so Product Name
  // stays empty although Register Options has one.
  config = Load(
      "[Kerv Dialog GUI]\r\nInsist On EMail=1\r\n[Register Options]\r\nProduct Name=Atlas\r\n");
  EXPECT_STREQ(config.productName, "");
  EXPECT_STREQ(config.insistOnEmail, "1");
}

TEST_F(ProductConfigTest, MissingFileLeavesTheRecordUntouched) {
  ProductConfig config;
  std::memset(&config, 0, sizeof config);
  std::strcpy(config.productName, "kept");
  // With no file the loader returns 0 and writes nothing, so the value set before the call
  // survives; the record is not cleared.
  EXPECT_EQ(LoadProductConfig(&config, dir_.File("absent.ini").c_str()), 0);
  EXPECT_STREQ(config.productName, "kept");
}

TEST_F(ProductConfigTest, LongValuesAreCutToTheirField) {
  std::string name(200, 'n');
  ProductConfig config =
      Load("[Kerv Dialog GUI]\r\nProduct Name=" + name + "\r\nInsist On EMail=yes please\r\n");
  // The 200-character name keeps its first 127 characters, and Insist On EMail keeps 7 of "yes
  // please", giving "yes ple". Each value is cut to its field less the terminator.
  EXPECT_EQ(std::string(config.productName), name.substr(0, 127));
  EXPECT_STREQ(config.insistOnEmail, "yes ple");
}

class ProductIdentificationTest : public testing::Test {
 protected:
  // Returns the working directory so a redirect test can show that following a relative path
  // leaves it unchanged.
  std::string CurrentDir() {
    char cwd[4096];
    GetCurrentDir(cwd, sizeof cwd);
    return cwd;
  }

  TempDir dir_;
};

// Identity stored in the configuration file itself; redirect tests append a file redirect line
// after it, and the loader must then report the target's values instead of these.
constexpr const char* kOwnIdentity =
    "[Product Identification]\r\ncompany=Own Co\r\nfamily=Own Family\r\nproduct=Own\r\n"
    "version=9.9\r\nproduct identification number=OWN-1\r\n";

TEST_F(ProductIdentificationTest, ReadsTheConfigurationFileWithoutRedirect) {
  std::string config = dir_.WriteFile("kerv32.ini", kOwnIdentity);
  ProductIdentification id{};
  // No redirect, so the count is the sum of these values: Own Co 6, Own Family 10, Own 3, 9.9 3,
  // OWN-1 5, making 27.
  EXPECT_EQ(LoadProductIdentification(config.c_str(), &id), 6 + 10 + 3 + 3 + 5);
  EXPECT_STREQ(id.company, "Own Co");
  EXPECT_STREQ(id.family, "Own Family");
  EXPECT_STREQ(id.product, "Own");
  EXPECT_STREQ(id.version, "9.9");
  EXPECT_STREQ(id.productIdNumber, "OWN-1");
}

TEST_F(ProductIdentificationTest, FollowsARedirectRelativeToTheConfigurationFile) {
  dir_.WriteFile("ident.ini",
                 "[Product Identification]\r\ncompany=Acme\r\nfamily=Maps\r\nproduct=Atlas\r\n"
                 "version=2.0\r\nproduct identification number=SKU-42\r\n");
  ASSERT_EQ(CreateOneDirectory(dir_.File("program").c_str()), 0);
  std::string before = CurrentDir();
  // Each form leads from the program directory back to ident.ini: a plain parent path, the same
  // with a backslash separator, and one with . and .. segments that still ends at the same file.
  for (const char* redirect : {"../ident.ini", "..\\ident.ini", "./../program/../ident.ini"}) {
    std::string config = dir_.WriteFile(
        "program/kerv32.ini", std::string(kOwnIdentity) + "file redirect=" + redirect + "\r\n");
    ProductIdentification id{};
    // The count comes from the target alone: Acme 4, Maps 4, Atlas 5, 2.0 3, SKU-42 6, making 22,
    // so none of the own identity's values were read.
    EXPECT_EQ(LoadProductIdentification(config.c_str(), &id), 4 + 4 + 5 + 3 + 6) << redirect;
    EXPECT_STREQ(id.company, "Acme");
    EXPECT_STREQ(id.version, "2.0");
    EXPECT_STREQ(id.productIdNumber, "SKU-42");
    EXPECT_EQ(CurrentDir(), before);
  }

  // An absolute redirect, with no line break after it, is followed as given.
  std::string absolute = std::string(kOwnIdentity) + "file redirect=" + dir_.File("ident.ini");
  std::string config = dir_.WriteFile("program/kerv32.ini", absolute);
  ProductIdentification id{};
  LoadProductIdentification(config.c_str(), &id);
  EXPECT_STREQ(id.product, "Atlas");
}

TEST_F(ProductIdentificationTest, ARedirectWithoutTheSectionGivesEmptyFields) {
  dir_.WriteFile("other.ini", "[Something Else]\r\ncompany=Nope\r\n");
  for (const char* redirect : {"other.ini", "missing.ini", "no/such/dir/x.ini"}) {
    std::string config = dir_.WriteFile(
        "kerv32.ini", std::string(kOwnIdentity) + "file redirect=" + redirect + "\r\n");
    ProductIdentification id;
    std::memset(&id, 'x', sizeof id);
    // Whether the target lacks the section, is missing, or sits in a missing directory, the loader
    // returns 0 and does not fall back to the configuration file's own identity. The 'x' fill
    // shows it actively empties every field.
    EXPECT_EQ(LoadProductIdentification(config.c_str(), &id), 0) << redirect;
    EXPECT_STREQ(id.company, "");
    EXPECT_STREQ(id.family, "");
    EXPECT_STREQ(id.product, "");
    EXPECT_STREQ(id.version, "");
    EXPECT_STREQ(id.productIdNumber, "");
  }
}

TEST_F(ProductIdentificationTest, MissingConfigurationGivesEmptyFields) {
  ProductIdentification id;
  std::memset(&id, 'x', sizeof id);
  // Unlike LoadProductConfig, this loader clears the record when the file is missing.
  EXPECT_EQ(LoadProductIdentification(dir_.File("absent.ini").c_str(), &id), 0);
  EXPECT_STREQ(id.company, "");
  EXPECT_STREQ(id.productIdNumber, "");
}

}  // namespace
