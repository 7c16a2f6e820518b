#pragma once
// One running copy of the wizard per user.
//
// The first copy takes an exclusive lock on a file in the user's runtime
// directory ($XDG_RUNTIME_DIR, or a private "kerv32-<uid>" directory under the
// temporary directory when that is not set) and listens on a local socket
// beside it. A second copy finds the lock taken, connects to that socket to
// ask the first copy to bring its active window forward, and ends. Taking the
// lock is atomic, so of two copies started at the same moment only one runs.

enum class InstanceLock {
  kAcquired,     // this process is the running copy
  kHeldByOther,  // another copy runs
  kUnavailable,  // no lock can be set up here; the program runs unguarded
};

// Takes the per-user lock and, when it was free, opens the socket that
// activation requests arrive on. Held until the process ends or
// ReleaseInstanceLock. Calling it again while held answers kAcquired.
InstanceLock AcquireInstanceLock();

// Asks the running copy to bring its active window forward. Waits up to
// `timeoutMs` for that copy to accept the request (it may be between taking
// the lock and listening). Returns true when the request was delivered.
bool RequestInstanceActivation(int timeoutMs);

// The descriptor that becomes readable when an activation request waits, for
// event loops that wait with poll(); -1 when this process holds no lock.
int InstanceActivationDescriptor();

// Called once for every activation request that ServiceInstanceActivation
// takes; the user interface sets it to bring its active window forward.
using InstanceActivationHandler = void (*)();
void SetInstanceActivationHandler(InstanceActivationHandler handler);

// Takes every waiting activation request without blocking and calls the
// handler for each. Event loops and the event pump call it. Returns the
// number of requests taken.
int ServiceInstanceActivation();

// Gives the lock up and removes the socket (tests; the process's end does
// the same).
void ReleaseInstanceLock();
