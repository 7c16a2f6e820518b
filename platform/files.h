#pragma once
// File services. Every function that fills a buffer writes a zero-terminated
// text, returns its length, and returns 0 (with an empty buffer) on failure.
#include <cstddef>

// True when a file or directory exists at `path`; nothing is opened for use.
bool FileExists(const char* path);

// The directory for temporary files, ending in '/'.
size_t GetTempDirectory(char* out, size_t outSize);

// Chooses a unique name "<dir>/<first three characters of prefix><hex>.tmp"
// and creates that file empty with owner-only permissions, so no other
// process can take it. Returns the length of the name, 0 on failure.
size_t CreateTempFile(const char* directory, const char* prefix, char* out, size_t outSize);

// Deletes a file. Returns true on success.
bool DeleteFileAt(const char* path);

// Creates one directory (owner-only permissions). Returns 0 on success,
// kErrorAlreadyExists (183) when it exists, another PlatformError otherwise.
int CreateOneDirectory(const char* path);

size_t GetCurrentDir(char* out, size_t outSize);
bool SetCurrentDir(const char* path);

// Makes `path` absolute against the current directory and removes "." and
// ".." elements lexically. Both '\\' and '/' separate elements (names written
// for the original platform use '\\'); the result uses '/'. A trailing
// separator is kept. Returns the length, 0 when it does not fit.
size_t GetFullPath(const char* path, char* out, size_t outSize);

// Full path of the running program.
size_t GetProgramPath(char* out, size_t outSize);

// The directory that plays the part of the "Windows directory": KERV_WINDIR
// when set, else $XDG_DATA_HOME, else ~/.local/share. No trailing separator
// unless it is the root. A relative KERV_WINDIR is taken relative to the
// working directory at the first call, and stays there for the run.
size_t GetWindowsDirectory(char* out, size_t outSize);
