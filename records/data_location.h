#pragma once
// Where the shared data file "KERV.INI" lies: a tree under the Windows
// directory that every product of the same maker shares,
//   windir/QXSTORE/<scope>/SOFTWARE/company/family/product/version/KERV.INI
// with up to four identity levels taken from ProductIdentification.
#include <cstddef>
#include <cstdint>

#include "records/product_config.h"

// Location kinds.
constexpr int32_t LOCATION_KIND_LONG_DIRS = 1;   // identity names used as they are
constexpr int32_t LOCATION_KIND_REGISTRY = 2;    // registry key path
constexpr int32_t LOCATION_KIND_SHORT_DIRS = 3;  // identity names shortened to 8 characters

// Scopes.
constexpr int32_t SCOPE_USER = 1;
constexpr int32_t SCOPE_LOCAL = 2;
constexpr int32_t SCOPE_NETWORK = 3;

// Registry roots stored by the registry form.
constexpr int REGISTRY_ROOT_NONE = 0;
constexpr int REGISTRY_ROOT_CURRENT_USER = 1;
constexpr int REGISTRY_ROOT_LOCAL_MACHINE = 2;

struct DataLocation {
  int32_t kind;
  int32_t scope;
  // Identity levels after "SOFTWARE": 1 company; 2 + family; 3 + product;
  // 4 + version.
  int32_t depth;
  char fileName[256];   // "INI" is the default extension
  char valueName[256];  // registry form only
};

// The program's locations of the shared data file, in search order: private
// to the product version, shared by the product's versions, shared by the
// company's products.
constexpr size_t kDataLocationCount = 3;
extern const DataLocation kDataLocations[kDataLocationCount];

// Forms the path of `location` for the identity into `path` (the callers pass
// an empty buffer of kMaxPathSize bytes). Returns 1 when a path was formed;
// 0 for an unknown kind, for the registry form with the network scope, and
// when the path would not fit (the buffer is then left empty). `registryRoot`
// may be null; only the registry form stores into it.
int ResolveDataPath(char* path, size_t pathSize, int* registryRoot, const DataLocation& location,
                    const ProductIdentification& identification);

// A directory name of at most 8 characters for an identity name: longer names
// keep the start of each word, spaces become '_'. So that no name can split
// its level or climb out of the tree, directory separators also become '_',
// and a name that is exactly "." or ".." becomes "_" or "__".
void ShortenDirName(const char* name, char* out, size_t outSize);

// path + '/' (unless path is empty or already ends in a separator) + element.
// An empty element changes nothing. Returns false (path unchanged) when the
// result would not fit.
bool AppendPathElement(char* path, size_t pathSize, const char* element);

// Copies `name` to `out`; when adding, appends "." + extension to a name that
// has none; when removing, drops the name's extension. A directory part stays.
void ApplyDefaultExtension(const char* name, char* out, size_t outSize, const char* extension,
                           bool add);

// Creates the directory that will hold the file at `filePath`, with every
// missing parent. Returns 0 when it exists afterwards; 3 when the path has no
// file name, is relative, or its directory could not be created.
int EnsureFileDirectory(const char* filePath);

// Creates `prefix` + `dirPath` and whatever parents of it are missing,
// outermost first. Returns 0 when it exists afterwards, else the system error
// of the directory that could not be made.
int CreateDirectoryChain(const char* prefix, const char* dirPath);
