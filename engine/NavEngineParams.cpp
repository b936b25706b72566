/*
 * Checks the required service pointers for null and ignores the optional ones.
 */
#include "engine/NavEngineParams.h"

bool NavEngineParams::Validate() const {
  return lockFactory != nullptr && storage != nullptr && workerFactory != nullptr && engineLock != nullptr &&
         guidanceLock != nullptr && memoryPool != nullptr && ticks != nullptr;
}
