/*
 * Wraps a mutex found by name, opened or created once in the constructor; failures to open, lock
 * or unlock end in UtilCheckBreak, not in a return value.
 */
#include "foundation/audiomanager_src/util/UtMutex.h"

#include "foundation/audiomanager_src/util/UtilAssert.h"
#include "platform/NamedMutex.h"

UtMutex::UtMutex(const char16_t* name) {
  if (name) mutex_ = ce::NamedMutex::CreateOrOpen(name, nullptr);
  // A null name ends here too.
  if (!mutex_) UtilCheckBreak();
}

UtMutex::~UtMutex() = default;

void UtMutex::Lock() {
  const ce::NamedWaitResult result = mutex_ ? mutex_->Lock() : ce::NamedWaitResult::kFailed;
  if (result != ce::NamedWaitResult::kSignalled && result != ce::NamedWaitResult::kAbandoned) UtilCheckBreak();
}

void UtMutex::Unlock() {
  if (!mutex_ || !mutex_->Unlock()) UtilCheckBreak();
}
