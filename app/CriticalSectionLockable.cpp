/*
 * Ties one critical section to the object's lifetime; entering and leaving have no failure path,
 * so both answer 1.
 */
#include "app/CriticalSectionLockable.h"

CriticalSectionLockable::CriticalSectionLockable() { ce::InitializeCriticalSection(&section_); }

CriticalSectionLockable::~CriticalSectionLockable() { ce::DeleteCriticalSection(&section_); }

int CriticalSectionLockable::Lock() {
  ce::EnterCriticalSection(&section_);
  return 1;
}

int CriticalSectionLockable::Unlock() {
  ce::LeaveCriticalSection(&section_);
  return 1;
}
