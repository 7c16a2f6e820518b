#pragma once
// One running copy of the wizard per user.
//
// The first copy takes an exclusive lock on a file in the user's runtime
// directory and listens on a local socket beside it. A second copy finds the
// lock taken, connects to that socket to ask the first copy to bring its
// active window forward, and ends. Taking the lock is atomic, so of two
// copies started at the same moment only one runs.
//
// The runtime directory is $XDG_RUNTIME_DIR when that is private to the user:
// a directory (not a symbolic link) owned by the user, not writable by group
// or others, where neither the lock file nor the socket is a symbolic link.
// Otherwise it is the private directory "kerv32-<uid>" under the temporary
// directory, checked the same way (and made with mode 0700 when missing); the
// switch is said once on standard error. When neither passes, the program
// runs unguarded.

enum class InstanceLock {
  kAcquired,     // this process is the running copy
  kHeldByOther,  // another copy runs
  kUnavailable,  // no lock can be set up here; the program runs unguarded
};

// Takes the per-user lock and, when it was free, opens the socket that
// activation requests arrive on. Held until ReleaseInstanceLock, which also
// runs when the process calls exit(). Calling it again while held answers
// kAcquired.
InstanceLock AcquireInstanceLock();

// The runtime directory AcquireInstanceLock chose ("" before it ran, or when
// none was usable).
const char* InstanceDirectory();

enum class ActivationRequest {
  kDelivered,    // the running copy took the request
  kNoAnswer,     // nobody took it in time (the running copy is stopped or busy)
  kPathTooLong,  // the socket's path does not fit a local socket address
  kNoDirectory,  // no runtime directory is usable
};

// Asks the running copy to bring its active window forward. Never waits
// longer than `timeoutMs` in all, whatever the running copy does: it may be
// between taking the lock and listening, stopped, or too busy to take
// connections (its queue of waiting connections full).
ActivationRequest RequestInstanceActivation(int timeoutMs);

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

// Gives the lock up and removes the socket and the lock file.
void ReleaseInstanceLock();

// SIGTERM, SIGINT and SIGHUP end the run as Cancel would. The handlers only
// note the signal and make EndSignalDescriptor readable; the dialog runtime
// checks EndSignalReceived before every wait for input and ends the waiting
// modal runs with Cancel (2), and event loops that sleep in poll() watch the
// descriptor so that they wake up for it. Installing twice does nothing.
void InstallEndSignalHandlers();

// The signal that asked the run to end (SIGTERM, SIGINT, SIGHUP), 0 when none
// came. Safe to call at any time.
int EndSignalReceived();

// Readable once an ending signal came (it stays readable); -1 before
// InstallEndSignalHandlers.
int EndSignalDescriptor();

// "TERM", "INT" or "HUP" for those signals, "?" for others.
const char* EndSignalName(int signalNumber);
