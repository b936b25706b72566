/*
 * Moves a listener from one guidance snapshot to another, replacing the stored pointer under the
 * lock and changing the listener lists after releasing it.
 */
#include "mapview/GuidanceListenerBinding.h"

#include "foundation/CriticalSection.h"
#include "foundation/Observable.h"
#include "guidance/GuidanceInfo.h"

void GuidanceListenerBinding::Bind(GuidanceInfo* info) {
  GuidanceInfo* old = nullptr;
  {
    LockGuard guard(guard_.GetLock());
    old = source_;
    source_ = info;
  }
  // Compared with the pointer read under the lock, so the listener is not added twice.
  if (old == info) return;
  if (old != nullptr) old->RemoveListener(&listener_);
  if (info != nullptr) info->AddListener(&listener_);
}

GuidanceInfo* GuidanceListenerBinding::Get() {
  LockGuard guard(guard_.GetLock());
  return source_;
}

void GuidanceListenerBinding::Forget() {
  LockGuard guard(guard_.GetLock());
  source_ = nullptr;
}
