// Host locks that know whether the calling thread holds one of them: tests check with them that a
// component calls out (listeners, waiters) with none of its locks held.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/LockFactory.h"
#include "engine/Lockable.h"

class HeldLocks;

// A recursive lock that knows whether the calling thread holds it; its factory forgets it when it
// goes.
class HeldLock : public Lockable {
 public:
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
  HeldLocks* factory_;
  std::recursive_mutex mutex_;
  int depth_ = 0;
  std::atomic<std::thread::id> owner_{};
};

class HeldRwLock : public RwLock {
 public:
  explicit HeldRwLock(HeldLocks* factory) : lock(factory) {}
  int LockShared() override { return lock.Lock(); }
  int LockExclusive() override { return lock.Lock(); }
  int UnlockShared() override { return lock.Unlock(); }
  int UnlockExclusive() override { return lock.Unlock(); }
  HeldLock lock;
};

// Remembers the live locks it made (it must outlive them); Mark forgets the earlier ones.
class HeldLocks : public LockFactory {
 public:
  Lockable* CreateLock() override {
    auto* lock = new HeldLock(this);
    std::lock_guard<std::mutex> guard(mutex_);
    made_.push_back(lock);
    return lock;
  }
  RwLock* CreateRwLock() override {
    auto* lock = new HeldRwLock(this);
    std::lock_guard<std::mutex> guard(mutex_);
    made_.push_back(&lock->lock);
    return lock;
  }
  void Mark() {
    std::lock_guard<std::mutex> guard(mutex_);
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
  std::mutex mutex_;
  std::vector<HeldLock*> made_;
};

inline HeldLock::~HeldLock() { factory_->Forget(this); }
