// The lock object of the toolkit and the application (one operating-system critical section,
// recursive on one thread) and its scoped hold.
#pragma once

#include "platform/Sync.h"

class CriticalSection {
 public:
  CriticalSection() { ce::InitializeCriticalSection(&section_); }
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;
  virtual ~CriticalSection() { ce::DeleteCriticalSection(&section_); }

  void Enter() { ce::EnterCriticalSection(&section_); }
  void Leave() { ce::LeaveCriticalSection(&section_); }

 private:
  ce::CRITICAL_SECTION section_;
};

// Enters the section at construction when the pointer is not null; Release (also the destructor)
// leaves it once when held.
class LockGuard {
 public:
  explicit LockGuard(CriticalSection* section) : section_(section) {
    if (section_ != nullptr) {
      section_->Enter();
      held_ = true;
    }
  }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;
  ~LockGuard() { Release(); }

  void Release() {
    if (section_ != nullptr && held_) {
      section_->Leave();
      held_ = false;
    }
  }

 private:
  CriticalSection* section_;
  bool held_ = false;
};
