// The engine's Lockable over a critical section: recursive for the holding thread.
#pragma once

#include "engine/Lockable.h"
#include "platform/Sync.h"

class CriticalSectionLockable : public Lockable {
 public:
  CriticalSectionLockable();
  ~CriticalSectionLockable() override;
  CriticalSectionLockable(const CriticalSectionLockable&) = delete;
  CriticalSectionLockable& operator=(const CriticalSectionLockable&) = delete;

  int Lock() override;
  int Unlock() override;

 private:
  ce::CRITICAL_SECTION section_;
};
