#include "platform/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/files.h"

namespace {

constexpr char kLockName[] = "kerv32.lock";
constexpr char kSocketName[] = "kerv32.sock";

int lockDescriptor = -1;
int listenDescriptor = -1;
std::string socketPath;
InstanceActivationHandler activationHandler = nullptr;

// A directory that only this user can use: it exists (or is made) with mode
// 0700 and is owned by the user. Anything else is refused, so another user
// cannot plant a lock or a socket for us.
bool IsPrivateDirectory(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

std::string RuntimeDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    struct stat info {};
    if (stat(runtime, &info) == 0 && S_ISDIR(info.st_mode)) return runtime;
  }
  char temp[512] = {};
  if (GetTempDirectory(temp, sizeof temp) == 0) return {};
  std::string directory = std::string(temp) + "kerv32-" + std::to_string(getuid());
  if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return IsPrivateDirectory(directory) ? directory : std::string();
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
  if (!MakeSocketAddress(path, &address)) return;
  int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (descriptor < 0) return;
  // Holding the lock, any socket file left here belongs to a copy that ended.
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

void SleepMilliseconds(int milliseconds) {
  timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

}  // namespace

InstanceLock AcquireInstanceLock() {
  if (lockDescriptor >= 0) return InstanceLock::kAcquired;
  std::string directory = RuntimeDirectory();
  if (directory.empty()) return InstanceLock::kUnavailable;
  std::string lockPath = directory + "/" + kLockName;
  int descriptor = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (descriptor < 0) return InstanceLock::kUnavailable;
  if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    bool busy = errno == EWOULDBLOCK;
    close(descriptor);
    return busy ? InstanceLock::kHeldByOther : InstanceLock::kUnavailable;
  }
  lockDescriptor = descriptor;
  Listen(directory + "/" + kSocketName);
  return InstanceLock::kAcquired;
}

bool RequestInstanceActivation(int timeoutMs) {
  sockaddr_un address;
  if (!MakeSocketAddress(RuntimeDirectory() + "/" + kSocketName, &address)) return false;
  constexpr int kStepMs = 20;
  for (int waited = 0;; waited += kStepMs) {
    int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return false;
    if (connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      // The connection is the request: the running copy may take it and
      // hang up before these bytes arrive, so their fate does not matter.
      static constexpr char kRequest[] = "activate\n";
      send(descriptor, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      close(descriptor);
      return true;
    }
    close(descriptor);
    if (waited >= timeoutMs) return false;
    SleepMilliseconds(kStepMs);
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
    close(lockDescriptor);
    lockDescriptor = -1;
  }
}
