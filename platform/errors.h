#pragma once
// System error codes reported by the platform layer. The numbers are the
// ones the wizard's logic compares against, so they keep their platform
// meaning: 183 is "already exists", 3 is "path not found".
enum PlatformError : int {
  kErrorSuccess = 0,
  kErrorFileNotFound = 2,
  kErrorPathNotFound = 3,
  kErrorAccessDenied = 5,
  kErrorInvalidName = 123,
  kErrorAlreadyExists = 183,
  kErrorFilenameTooLong = 206,
  kErrorGeneral = 31,
};
