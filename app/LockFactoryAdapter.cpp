/*
 * Allocates each lock with non-throwing new, so a failed allocation gives the caller null.
 */
#include "app/LockFactoryAdapter.h"

#include <new>

#include "app/CriticalSectionLockable.h"
#include "app/RwLockAdapter.h"

Lockable* LockFactoryAdapter::CreateLock() { return new (std::nothrow) CriticalSectionLockable; }

RwLock* LockFactoryAdapter::CreateRwLock() { return new (std::nothrow) RwLockAdapter; }
