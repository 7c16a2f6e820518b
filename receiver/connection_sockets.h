#pragma once
// The TCP connections this process has accepted, found by their addresses.
//
// The HTTP library keeps a connection's socket to itself. Two things need it
// anyway: --silent watches whether the client is still there and finally
// drops the connection without an answer, and stopping wakes the threads that
// wait for a slow client's next bytes. Both look the socket up among the
// process's open descriptors (/proc/self/fd).
#include <string>
#include <vector>

// Every connected socket of this process (listening sockets excluded).
std::vector<int> ConnectedSockets();

// The connected socket whose local and remote ends are these numeric
// addresses and ports, or -1.
int FindConnectedSocket(const std::string& localAddress, int localPort,
                        const std::string& remoteAddress, int remotePort);
