/*
 * Helpers that build a ProductIdentification from plain strings and find the data file one entry
 * of kDataLocations resolves to for it.
 */
#pragma once
// Small helpers shared by the record tests.
#include <cstring>
#include <string>

#include "records/data_location.h"
#include "records/product_config.h"

inline ProductIdentification MakeIdentity(const char* company, const char* family,
                                          const char* product, const char* version,
                                          const char* productIdNumber = "SKU-1") {
  // Zero-initialised and copied with strncpy one byte short of each buffer, so a long input is cut
  // and its last byte stays zero. productIdNumber defaults to SKU-1 for tests that do not care
  // about it.
  ProductIdentification id{};
  std::strncpy(id.company, company, sizeof id.company - 1);
  std::strncpy(id.family, family, sizeof id.family - 1);
  std::strncpy(id.product, product, sizeof id.product - 1);
  std::strncpy(id.version, version, sizeof id.version - 1);
  std::strncpy(id.productIdNumber, productIdNumber, sizeof id.productIdNumber - 1);
  return id;
}

// The data file of location `entry` of kDataLocations for the identity.
inline std::string DataPathOf(size_t entry, const ProductIdentification& id) {
  // Starts empty, so the result is an empty string if ResolveDataPath writes nothing.
  char path[kMaxPathSize] = "";
  ResolveDataPath(path, sizeof path, nullptr, kDataLocations[entry], id);
  return path;
}
