#include "app/single_instance.h"

#include <cstdio>

#include "platform/single_instance.h"

namespace {

// How long a second copy waits for the first to take its request: the first
// may have just taken the lock, or be too busy to answer at once. Never
// longer, whatever the first copy does.
constexpr int kActivationWaitMs = 2000;

}  // namespace

bool ActivateRunningInstance() {
  if (AcquireInstanceLock() != InstanceLock::kHeldByOther) return false;
  switch (RequestInstanceActivation(kActivationWaitMs)) {
    case ActivationRequest::kDelivered:
      break;
    case ActivationRequest::kNoAnswer:
      std::fprintf(stderr,
                   "kerv32: another copy of the wizard runs but did not answer within %d ms; "
                   "it was not brought forward\n",
                   kActivationWaitMs);
      break;
    case ActivationRequest::kPathTooLong:
      std::fprintf(stderr,
                   "kerv32: the runtime directory path is too long for the activation socket "
                   "(%s); the copy of the wizard that runs was not brought forward\n",
                   InstanceDirectory());
      break;
    case ActivationRequest::kNoDirectory:
      break;
  }
  return true;
}
