// Host locks that know whether the calling thread holds one of them: tests check with them that a
// component calls out (listeners, waiters) with none of its locks held. Shared by the routing and
// the guidance tests.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/LockFactory.h"
#include "engine/Lockable.h"

class HeldLocks;

// A recursive lock like the host's that knows whether the calling thread holds it. One made by a
// factory is forgotten by it when it goes.
class HeldLock : public Lockable {
 public:
  HeldLock() = default;
  explicit HeldLock(HeldLocks* factory) : factory_(factory) {}
  ~HeldLock() override;
  int Lock() override {
    mutex_.lock();
    if (depth_++ == 0) owner_ = std::this_thread::get_id();
    return 1;
  }
  int Unlock() override {
    if (--depth_ == 0) owner_ = std::thread::id();
    mutex_.unlock();
    return 1;
  }
  bool HeldByCaller() const { return owner_.load() == std::this_thread::get_id(); }

 private:
  friend class HeldLocks;
  std::atomic<HeldLocks*> factory_{nullptr};
  std::recursive_mutex mutex_;
  int depth_ = 0;
  std::atomic<std::thread::id> owner_{};
};

// A reader/writer lock whose holds are all exclusive (recursive, so a writer may also read).
class HeldRwLock : public RwLock {
 public:
  HeldRwLock() = default;
  explicit HeldRwLock(HeldLocks* factory) : lock(factory) {}
  int LockShared() override { return lock.Lock(); }
  int LockExclusive() override { return lock.Lock(); }
  int UnlockShared() override { return lock.Unlock(); }
  int UnlockExclusive() override { return lock.Unlock(); }
  HeldLock lock;
};

// Remembers the live locks it made, its reader/writer locks too unless a test's factory makes
// those itself; Mark forgets the earlier ones. Locks may outlive it: it lets go of them when it
// goes.
class HeldLocks : public LockFactory {
 public:
  HeldLocks() = default;
  HeldLocks(const HeldLocks&) = delete;
  HeldLocks& operator=(const HeldLocks&) = delete;
  ~HeldLocks() override { Mark(); }

  Lockable* CreateLock() override {
    auto* lock = new HeldLock(this);
    Track(lock);
    return lock;
  }
  RwLock* CreateRwLock() override {
    auto* lock = new HeldRwLock(this);
    Track(&lock->lock);
    return lock;
  }
  void Mark() {
    std::lock_guard<std::mutex> guard(mutex_);
    for (HeldLock* lock : made_) lock->factory_ = nullptr;
    made_.clear();
  }
  void Forget(HeldLock* lock) {
    std::lock_guard<std::mutex> guard(mutex_);
    std::erase(made_, lock);
  }
  bool AnyHeld() {
    std::lock_guard<std::mutex> guard(mutex_);
    for (HeldLock* lock : made_) {
      if (lock->HeldByCaller()) return true;
    }
    return false;
  }

 private:
  void Track(HeldLock* lock) {
    std::lock_guard<std::mutex> guard(mutex_);
    made_.push_back(lock);
  }

  std::mutex mutex_;
  std::vector<HeldLock*> made_;
};

inline HeldLock::~HeldLock() {
  if (HeldLocks* factory = factory_.load()) factory->Forget(this);
}
