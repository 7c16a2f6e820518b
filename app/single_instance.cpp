#include "app/single_instance.h"

#include "platform/single_instance.h"

namespace {

// How long a second copy waits for the first to listen: the first may have
// just taken the lock.
constexpr int kActivationWaitMs = 2000;

}  // namespace

bool ActivateRunningInstance() {
  if (AcquireInstanceLock() != InstanceLock::kHeldByOther) return false;
  RequestInstanceActivation(kActivationWaitMs);
  return true;
}
