/*
 * Forms the registry or directory path of the shared data file for one location entry and
 * identity, and creates the directories a file needs. ResolveDataPath branches on the entry's
 * kind. The registry form joins SOFTWARE, the identity levels, the file name without its extension
 * and the value name with backslashes. The directory forms start from the Windows directory (not
 * in network scope) and add QXSTORE, the scope directory, SOFTWARE, the levels up to depth, and
 * the file name with INI added when it has no extension. Each identity name is kept to one
 * directory level, either shortened or whole. EnsureFileDirectory and CreateDirectoryChain then
 * make the missing directories, outermost first.
 */
#include "records/data_location.h"

#include <cstring>
#include <string>
#include <string_view>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/text.h"

// The entries are tried in array order, so the deepest location comes first when loading.
const DataLocation kDataLocations[kDataLocationCount] = {
    {LOCATION_KIND_SHORT_DIRS, SCOPE_USER, 4, "KERV.INI", ""},
    {LOCATION_KIND_SHORT_DIRS, SCOPE_USER, 3, "KERV.INI", ""},
    {LOCATION_KIND_SHORT_DIRS, SCOPE_USER, 1, "KERV.INI", ""},
};

namespace {

constexpr size_t kShortNameLength = 8;
constexpr size_t kNameSize = 256;
// The upper bound on depth, matching the four identity names ResolveDataPath collects.
constexpr int kIdentityLevels = 4;

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

const char* ScopeDirName(int32_t scope) {
  switch (scope) {
    case SCOPE_USER:
      return "SCOPEUSR";
    case SCOPE_LOCAL:
      return "SCOPELOC";
    case SCOPE_NETWORK:
      return "SCOPENET";
    default:
      return nullptr;
  }
}

void AppendElement(std::string& path, std::string_view element, char separator) {
  if (element.empty()) return;
  // A separator goes only between elements: an empty path takes the element as it is, and a path
  // already ending in '/' or '\\' gets no second one.
  if (!path.empty() && !IsSeparator(path.back())) path += separator;
  path += element;
}

// One directory level per name: a separator inside a name would split its
// level, and "." or ".." would leave the store.
void MakeSingleLevel(std::string& name) {
  for (char& c : name) {
    if (IsSeparator(c)) c = '_';
  }
  if (name == "." || name == "..") name.assign(name.size(), '_');
}

bool StoreResult(const std::string& result, char* path, size_t pathSize) {
  // A result that does not fit with its terminator leaves the buffer empty rather than truncated;
  // a zero-size buffer is not touched.
  if (result.size() >= pathSize) {
    if (pathSize > 0) path[0] = '\0';
    return false;
  }
  std::memcpy(path, result.c_str(), result.size() + 1);
  return true;
}

// Keeps the loops over the identity names within their four entries: a depth of 7 gives 4, and a
// negative depth gives 0.
int ClampDepth(int32_t depth) {
  if (depth < 0) return 0;
  return depth > kIdentityLevels ? kIdentityLevels : depth;
}

int ResolveRegistryPath(char* path, size_t pathSize, int* registryRoot,
                        const DataLocation& location, const char* const* names) {
  // Network scope has no registry form, so it returns 0 with path and registryRoot unchanged.
  if (location.scope != SCOPE_USER && location.scope != SCOPE_LOCAL) return 0;
  // The caller's buffer contents become the prefix, so a non-empty buffer is kept in front of
  // SOFTWARE.
  std::string result = path;
  AppendElement(result, "SOFTWARE", '\\');
  for (int level = 0; level < ClampDepth(location.depth); ++level) {
    AppendElement(result, names[level], '\\');
  }
  char keyName[kNameSize];
  // Passing false removes the extension, so the key is named after the file without it.
  ApplyDefaultExtension(location.fileName, keyName, sizeof keyName, "INI", false);
  AppendElement(result, keyName, '\\');
  AppendElement(result, location.valueName, '\\');
  if (!StoreResult(result, path, pathSize)) return 0;
  if (registryRoot != nullptr) {
    *registryRoot =
        location.scope == SCOPE_LOCAL ? REGISTRY_ROOT_LOCAL_MACHINE : REGISTRY_ROOT_CURRENT_USER;
  }
  return 1;
}

}  // namespace

int ResolveDataPath(char* path, size_t pathSize, int* registryRoot, const DataLocation& location,
                    const ProductIdentification& identification) {
  const char* const names[kIdentityLevels] = {identification.company, identification.family,
                                              identification.product, identification.version};
  if (location.kind == LOCATION_KIND_REGISTRY) {
    return ResolveRegistryPath(path, pathSize, registryRoot, location, names);
  }
  if (location.kind != LOCATION_KIND_LONG_DIRS && location.kind != LOCATION_KIND_SHORT_DIRS) {
    return 0;
  }
  const char* scopeDir = ScopeDirName(location.scope);
  if (scopeDir == nullptr) return 0;

  std::string result = path;
  // Network scope keeps the caller's prefix. Other scopes replace it with the Windows directory
  // when that can be read, and keep the prefix when it cannot.
  if (location.scope != SCOPE_NETWORK) {
    char windowsDir[kMaxPathSize];
    if (GetWindowsDirectory(windowsDir, sizeof windowsDir) > 0) {
      result = windowsDir;
      if (!IsSeparator(result.back())) result += '/';
    }
  }
  AppendElement(result, "QXSTORE", '/');
  AppendElement(result, scopeDir, '/');
  AppendElement(result, "SOFTWARE", '/');
  for (int level = 0; level < ClampDepth(location.depth); ++level) {
    std::string name;
    // Short names go through ShortenDirName; long names keep their full text and only lose
    // separators and dot names through MakeSingleLevel.
    if (location.kind == LOCATION_KIND_SHORT_DIRS) {
      char shortName[kShortNameLength + 1];
      ShortenDirName(names[level], shortName, sizeof shortName);
      name = shortName;
    } else {
      name = names[level];
      MakeSingleLevel(name);
    }
    AppendElement(result, name, '/');
  }
  // Adds the separator before the file name unless the last element already ends in one.
  if (!result.empty() && !IsSeparator(result.back())) result += '/';
  char fileName[kNameSize];
  // Here the extension is added only when the name has none, so a name that already has one keeps
  // it.
  ApplyDefaultExtension(location.fileName, fileName, sizeof fileName, "INI", true);
  result += fileName;
  return StoreResult(result, path, pathSize) ? 1 : 0;
}

void ShortenDirName(const char* name, char* out, size_t outSize) {
  std::string_view text = name;
  std::string shortName;
  if (text.size() <= kShortNameLength) {
    shortName = text;
  } else {
    // Every word gets an equal share of the eight characters; the first word
    // also takes what is left over. Each share runs on from the character
    // after its space, across later spaces if need be.
    size_t words = 1;
    // Every space starts a new word, so two spaces in a row count as two words.
    for (char c : text) words += (c == ' ') ? 1 : 0;
    // With "Big Map Company" (15 ASCII characters, 3 words), share is 2 and firstShare is 2 + 8 %
    // 3 = 4. That gives "Big " + "Ma" + "Co", which becomes "Big_MaCo".
    size_t share = kShortNameLength / words;
    size_t firstShare = share + kShortNameLength % words;
    shortName.append(text.substr(0, Utf8PrefixLength(text, firstShare)));
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] != ' ') continue;
      std::string_view rest = text.substr(i + 1);
      shortName.append(rest.substr(0, Utf8PrefixLength(rest, share)));
    }
  }
  for (char& c : shortName) {
    // This also replaces a space that a share took in, such as the one at the end of "Big ".
    if (c == ' ') c = '_';
  }
  MakeSingleLevel(shortName);
  CopyTextBounded(out, outSize, shortName);
}

bool AppendPathElement(char* path, size_t pathSize, const char* element) {
  std::string result = path;
  // This public form always joins with '/', whatever separator the path already uses.
  AppendElement(result, element, '/');
  if (result.size() >= pathSize) return false;
  std::memcpy(path, result.c_str(), result.size() + 1);
  return true;
}

void ApplyDefaultExtension(const char* name, char* out, size_t outSize, const char* extension,
                           bool add) {
  std::string result = name;
  PathParts parts = SplitPath(result);
  if (add) {
    if (parts.extension.empty()) {
      result += '.';
      result += extension;
    }
  } else {
    result.resize(result.size() - parts.extension.size());
  }
  CopyTextBounded(out, outSize, result);
}

int EnsureFileDirectory(const char* filePath) {
  PathParts parts = SplitPath(filePath);
  // A path with neither a base name nor an extension names no file, so there is no directory to
  // make for it.
  if (parts.baseName.empty() && parts.extension.empty()) return kErrorPathNotFound;
  std::string directory = parts.drive + parts.directory;
  // Only a complete path is created: a relative one would depend on the
  // current directory.
  if (!IsDriveQualified(directory)) return kErrorPathNotFound;
  // Every failure of the chain is reported as kErrorPathNotFound, whatever system error caused it.
  return CreateDirectoryChain("", directory.c_str()) == 0 ? 0 : kErrorPathNotFound;
}

int CreateDirectoryChain(const char* prefix, const char* dirPath) {
  std::string directory = dirPath;
  std::string full = prefix + directory;
  // The whole directory is tried first, with a trailing separator; when it already exists or is
  // made, no parent is examined.
  if (full.empty() || !IsSeparator(full.back())) full += '/';
  int result = CreateOneDirectory(full.c_str());
  if (result == kErrorSuccess || result == kErrorAlreadyExists) return 0;

  while (!directory.empty() && IsSeparator(directory.back())) directory.pop_back();
  size_t cut = directory.find_last_of("/\\");
  std::string parent = cut == std::string::npos ? "" : directory.substr(0, cut + 1);
  std::string last = cut == std::string::npos ? directory : directory.substr(cut + 1);
  if (last.empty()) return result;  // the root itself cannot be made

  // The recursion ends at the root (a parent of separators only).
  if (parent.find_first_not_of("/\\") != std::string::npos) {
    int parentResult = CreateDirectoryChain(prefix, parent.c_str());
    // The first ancestor that fails returns its error, and no directory below it is tried.
    if (parentResult != 0) return parentResult;
  }
  result = CreateOneDirectory((prefix + parent + last).c_str());
  // An already existing directory counts as success, so one made meanwhile by someone else is no
  // failure.
  return (result == kErrorSuccess || result == kErrorAlreadyExists) ? 0 : result;
}
