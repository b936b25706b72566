// Scoped holds of a Lockable: ScopedLock guards a whole operation, LockHolder can also be released
// early on one of several return paths. SharedHold and ExclusiveHold hold a reader/writer lock for
// a scope. Each does nothing without a lock.
#pragma once

#include "engine/Lockable.h"

class ScopedLock {
 public:
  explicit ScopedLock(Lockable* lock) : lock_(lock) {
    if (lock_ != nullptr) lock_->Lock();
  }
  ~ScopedLock() {
    if (lock_ != nullptr) lock_->Unlock();
  }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  Lockable* lock_;
};

class LockHolder {
 public:
  explicit LockHolder(Lockable* lock) : lock_(lock), locked_(0) {
    if (lock_ != nullptr) {
      lock_->Lock();
      locked_ = 1;
    }
  }
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // Unlocks when this holder locked; a second release does nothing.
  void Release() {
    if (locked_ != 0) {
      locked_ = 0;
      lock_->Unlock();
    }
  }
  bool IsLocked() const { return locked_ != 0; }

 private:
  Lockable* lock_;
  unsigned char locked_;
};

class SharedHold {
 public:
  explicit SharedHold(RwLock* lock) : lock_(lock) {
    if (lock_ != nullptr) lock_->LockShared();
  }
  ~SharedHold() {
    if (lock_ != nullptr) lock_->UnlockShared();
  }
  SharedHold(const SharedHold&) = delete;
  SharedHold& operator=(const SharedHold&) = delete;

 private:
  RwLock* lock_;
};

class ExclusiveHold {
 public:
  explicit ExclusiveHold(RwLock* lock) : lock_(lock) {
    if (lock_ != nullptr) lock_->LockExclusive();
  }
  ~ExclusiveHold() {
    if (lock_ != nullptr) lock_->UnlockExclusive();
  }
  ExclusiveHold(const ExclusiveHold&) = delete;
  ExclusiveHold& operator=(const ExclusiveHold&) = delete;

 private:
  RwLock* lock_;
};
