#pragma once
// The product's configuration and identity, read from the run's configuration
// file at the start of every run and never written back.
#include <cstddef>

// Names, texts and switches of the product (section "Kerv Dialog GUI", with
// "Register Options" as the older fallback).
struct ProductConfig {
  char productName[128];
  char productParent[128];
  char productFamily[128];
  char companyName[64];
  char registrationUrl[128];
  char freeMapUrl[128];
  char onlineServiceName[128];
  char offer1[256];
  char offer2[256];
  char programGroupName[80];
  char programIconName[80];
  // The e-mail page is shown only when this is exactly "1".
  char insistOnEmail[8];
};

// The identity that decides where the shared records live (section "Product
// Identification").
struct ProductIdentification {
  char company[256];
  char family[256];
  char product[256];
  char version[64];
  char productIdNumber[64];
};

// Buffer size of every path this layer forms.
constexpr size_t kMaxPathSize = 260;

// Reads the twelve keys of "Kerv Dialog GUI"; when all of them are empty, reads
// the six older keys of "Register Options" instead. Returns the number of
// characters read, 0 (record untouched) when the file does not exist.
int LoadProductConfig(ProductConfig* config, const char* configPath);

// Reads the identification from the configuration file, or from the file that
// its "file redirect" key names (a relative name is taken relative to the
// configuration file's directory). Returns the number of characters read.
int LoadProductIdentification(const char* configPath, ProductIdentification* identification);

// Reads the five identification keys from the file at `path` (every field is
// written, empty when its key is missing). Returns the number of characters
// read.
int ReadProductIdentification(const char* path, ProductIdentification* identification);
