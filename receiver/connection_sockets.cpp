/*
 * Finds, among this process's open file descriptors, the connected socket whose local and remote
 * endpoints match the given numeric addresses and ports. ConnectedSockets lists the descriptors in
 * /proc/self/fd and keeps the sockets that are not listening and have a peer. FindConnectedSocket
 * then formats each end with getnameinfo and compares the strings and ports.
 */
#include "receiver/connection_sockets.h"

#include <dirent.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

struct Endpoint {
  std::string address;
  int port = -1;
};

// The numeric address and port of a socket address, as the HTTP library
// reports them.
Endpoint Describe(const sockaddr_storage& address, socklen_t size) {
  char host[NI_MAXHOST];
  char service[NI_MAXSERV];
  Endpoint endpoint;
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), size, host, sizeof host, service,
                  sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
    endpoint.address = host;
    endpoint.port = std::atoi(service);
  }
  return endpoint;
}

bool IsConnectedSocket(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) return false;
  int listening = 0;
  socklen_t size = sizeof listening;
  // SO_ACCEPTCONN is non-zero on a listening socket, which is not a connection to a peer.
  if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || listening != 0) {
    return false;
  }
  sockaddr_storage peer;
  socklen_t peerSize = sizeof peer;
  return getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0;
}

}  // namespace

std::vector<int> ConnectedSockets() {
  std::vector<int> sockets;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return sockets;
  // The directory stream holds a descriptor of its own that shows up in the listing, so it is
  // skipped; "." and ".." are skipped too because they do not parse as numbers.
  const int own = dirfd(dir);
  while (dirent* entry = readdir(dir)) {
    int fd = -1;
    const char* end = entry->d_name + std::strlen(entry->d_name);
    auto [stop, failure] = std::from_chars(entry->d_name, end, fd);
    if (failure != std::errc() || stop != end || fd == own) continue;
    if (IsConnectedSocket(fd)) sockets.push_back(fd);
  }
  closedir(dir);
  return sockets;
}

int FindConnectedSocket(const std::string& localAddress, int localPort,
                        const std::string& remoteAddress, int remotePort) {
  for (int fd : ConnectedSockets()) {
    sockaddr_storage local;
    sockaddr_storage remote;
    socklen_t localSize = sizeof local;
    socklen_t remoteSize = sizeof remote;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
        getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &remoteSize) != 0) {
      continue;
    }
    const Endpoint here = Describe(local, localSize);
    const Endpoint there = Describe(remote, remoteSize);
    if (here.port == localPort && there.port == remotePort && here.address == localAddress &&
        there.address == remoteAddress) {
      return fd;
    }
  }
  return -1;
}
