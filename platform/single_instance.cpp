#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files.h"

namespace {

constexpr char kLockName[] = "kerv32.lock";
constexpr char kSocketName[] = "kerv32.sock";

int lockDescriptor = -1;
int listenDescriptor = -1;
std::string lockPath;
std::string socketPath;
std::string instanceDirectory;
bool releaseAtExit = false;
InstanceActivationHandler activationHandler = nullptr;

volatile sig_atomic_t endSignal = 0;
int endSignalPipe[2] = {-1, -1};

// Why `path` is no place for our lock and socket; empty when it is one: a
// directory itself (not a symbolic link to one) owned by this user and not
// writable by group or others, where the lock file and the socket, when they
// exist, are no symbolic links. Anything else could let another user plant a
// lock or a socket for us.
std::string WhyNotPrivate(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return "cannot be used";
  if (!S_ISDIR(info.st_mode)) return "is not a directory";
  if (info.st_uid != getuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return "is not private to this user";
  }
  for (const char* name : {kLockName, kSocketName}) {
    struct stat entry {};
    if (lstat((path + "/" + name).c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
      return std::string("holds a symbolic link ") + name;
    }
  }
  return {};
}

std::string FallbackDirectory() {
  char temp[512] = {};
  if (GetTempDirectory(temp, sizeof temp) == 0) return {};
  std::string directory = std::string(temp) + "kerv32-" + std::to_string(getuid());
  if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return directory;
}

// The directory of the lock and the socket, "" when none is usable. Says on
// standard error why $XDG_RUNTIME_DIR was passed over.
std::string RuntimeDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string refused;
  std::string why;
  if (runtime != nullptr && runtime[0] == '/') {
    why = WhyNotPrivate(runtime);
    if (why.empty()) return runtime;
    refused = runtime;
  }
  std::string fallback = FallbackDirectory();
  bool usable = !fallback.empty() && WhyNotPrivate(fallback).empty();
  if (!refused.empty()) {
    if (usable) {
      std::fprintf(stderr, "kerv32: the runtime directory %s %s; using %s instead\n",
                   refused.c_str(), why.c_str(), fallback.c_str());
    } else {
      std::fprintf(stderr,
                   "kerv32: the runtime directory %s %s, and no private directory could be "
                   "made in the temporary directory; running without the single-instance guard\n",
                   refused.c_str(), why.c_str());
    }
  }
  return usable ? fallback : std::string();
}

bool MakeSocketAddress(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

void Listen(const std::string& path) {
  sockaddr_un address;
  if (!MakeSocketAddress(path, &address)) {
    std::fprintf(stderr,
                 "kerv32: the runtime directory path is too long for the activation socket "
                 "(%zu bytes, at most %zu); another copy started later cannot bring this one "
                 "forward\n",
                 path.size(), sizeof address.sun_path - 1);
    return;
  }
  int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (descriptor < 0) return;
  // Holding the lock, any socket file left here belongs to a copy that ended.
  // (Removing a symbolic link removes the link, never what it points to.)
  unlink(path.c_str());
  mode_t previous = umask(077);
  int bound = bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address);
  umask(previous);
  if (bound != 0 || listen(descriptor, 8) != 0) {
    close(descriptor);
    return;
  }
  listenDescriptor = descriptor;
  socketPath = path;
}

// Opens and locks the lock file. A copy that ends removes the file while it
// holds the lock, so a lock taken on a file that is no longer the one at
// `path` is worthless: it is given up and the open is tried again.
InstanceLock LockFile(const std::string& path, int* lockedDescriptor) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) return InstanceLock::kUnavailable;
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
      bool busy = errno == EWOULDBLOCK;
      close(descriptor);
      return busy ? InstanceLock::kHeldByOther : InstanceLock::kUnavailable;
    }
    struct stat held {};
    struct stat named {};
    if (fstat(descriptor, &held) == 0 && lstat(path.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      *lockedDescriptor = descriptor;
      return InstanceLock::kAcquired;
    }
    close(descriptor);
  }
  return InstanceLock::kUnavailable;
}

long long MonotonicMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void SleepMilliseconds(long long milliseconds) {
  timespec pause{static_cast<time_t>(milliseconds / 1000), (milliseconds % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

// One attempt to connect without blocking: true when connected before
// `deadline`.
bool ConnectBefore(int descriptor, const sockaddr_un& address, long long deadline) {
  if (connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
    return true;
  }
  if (errno != EINPROGRESS) return false;
  for (;;) {
    long long left = deadline - MonotonicMilliseconds();
    if (left <= 0) return false;
    pollfd writable{descriptor, POLLOUT, 0};
    int ready = poll(&writable, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    int error = 0;
    socklen_t size = sizeof error;
    return getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
  }
}

void NoteEndSignal(int signalNumber) {
  int saved = errno;
  endSignal = signalNumber;
  if (endSignalPipe[1] >= 0) {
    char byte = 1;
    // A full pipe is readable already.
    [[maybe_unused]] ssize_t written = write(endSignalPipe[1], &byte, 1);
  }
  errno = saved;
}

}  // namespace

InstanceLock AcquireInstanceLock() {
  if (lockDescriptor >= 0) return InstanceLock::kAcquired;
  if (instanceDirectory.empty()) instanceDirectory = RuntimeDirectory();
  if (instanceDirectory.empty()) return InstanceLock::kUnavailable;
  std::string path = instanceDirectory + "/" + kLockName;
  InstanceLock lock = LockFile(path, &lockDescriptor);
  if (lock != InstanceLock::kAcquired) return lock;
  lockPath = path;
  if (!releaseAtExit) {
    releaseAtExit = true;
    std::atexit(ReleaseInstanceLock);
  }
  Listen(instanceDirectory + "/" + kSocketName);
  return InstanceLock::kAcquired;
}

const char* InstanceDirectory() {
  return instanceDirectory.c_str();
}

ActivationRequest RequestInstanceActivation(int timeoutMs) {
  std::string directory = instanceDirectory.empty() ? RuntimeDirectory() : instanceDirectory;
  if (directory.empty()) return ActivationRequest::kNoDirectory;
  std::string path = directory + "/" + kSocketName;
  sockaddr_un address;
  if (!MakeSocketAddress(path, &address)) return ActivationRequest::kPathTooLong;
  const long long deadline = MonotonicMilliseconds() + (timeoutMs > 0 ? timeoutMs : 0);
  constexpr long long kStepMs = 20;
  for (;;) {
    // Only a socket of this user's is asked; a symbolic link put in its
    // place is not followed.
    struct stat entry {};
    bool ours =
        lstat(path.c_str(), &entry) == 0 && S_ISSOCK(entry.st_mode) && entry.st_uid == getuid();
    if (ours) {
      int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (descriptor < 0) return ActivationRequest::kNoAnswer;
      if (ConnectBefore(descriptor, address, deadline)) {
        // The connection is the request: the running copy may take it and
        // hang up before these bytes arrive, so their fate does not matter,
        // and a full buffer never holds this copy up.
        static constexpr char kRequest[] = "activate\n";
        send(descriptor, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        close(descriptor);
        return ActivationRequest::kDelivered;
      }
      close(descriptor);
    }
    // Not listening yet, or its queue of waiting connections is full (a
    // stopped or busy copy): try again until the time is up.
    long long left = deadline - MonotonicMilliseconds();
    if (left <= 0) return ActivationRequest::kNoAnswer;
    SleepMilliseconds(left < kStepMs ? left : kStepMs);
  }
}

int InstanceActivationDescriptor() {
  return listenDescriptor;
}

void SetInstanceActivationHandler(InstanceActivationHandler handler) {
  activationHandler = handler;
}

int ServiceInstanceActivation() {
  if (listenDescriptor < 0) return 0;
  int taken = 0;
  for (;;) {
    int client = accept4(listenDescriptor, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) break;
    // Every connection is a request; its text is not needed.
    close(client);
    ++taken;
    if (activationHandler != nullptr) activationHandler();
  }
  return taken;
}

void ReleaseInstanceLock() {
  if (listenDescriptor >= 0) {
    close(listenDescriptor);
    listenDescriptor = -1;
    unlink(socketPath.c_str());
    socketPath.clear();
  }
  if (lockDescriptor >= 0) {
    // Removed while still locked: a copy that opened the file meanwhile sees
    // that its lock is on a file no longer there and tries again.
    unlink(lockPath.c_str());
    lockPath.clear();
    close(lockDescriptor);
    lockDescriptor = -1;
  }
  instanceDirectory.clear();
}

void InstallEndSignalHandlers() {
  if (endSignalPipe[0] >= 0) return;
  if (pipe2(endSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    endSignalPipe[0] = endSignalPipe[1] = -1;
  }
  struct sigaction action {};
  action.sa_handler = NoteEndSignal;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls start again: the program learns of the signal
  // through the pipe and EndSignalReceived, not through EINTR.
  action.sa_flags = SA_RESTART;
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) sigaction(signalNumber, &action, nullptr);
}

int EndSignalReceived() {
  return endSignal;
}

int EndSignalDescriptor() {
  return endSignalPipe[0];
}

const char* EndSignalName(int signalNumber) {
  switch (signalNumber) {
    case SIGTERM:
      return "TERM";
    case SIGINT:
      return "INT";
    case SIGHUP:
      return "HUP";
    default:
      return "?";
  }
}
