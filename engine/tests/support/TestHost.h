// A small host for the engine's own tests: locks and workers on std::thread, a steady clock.
// The program's real host lives in app/.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "engine/LockFactory.h"
#include "engine/Lockable.h"
#include "engine/TickSource.h"
#include "engine/WorkerFactory.h"

class TestLock : public Lockable {
 public:
  int Lock() override {
    mutex_.lock();
    ++locks;
    return 1;
  }
  int Unlock() override {
    ++unlocks;
    mutex_.unlock();
    return 1;
  }
  std::atomic<int> locks{0};
  std::atomic<int> unlocks{0};

 private:
  std::recursive_mutex mutex_;
};

// Shared holds are exclusive here: simple and deadlock-free for the engine's own tests.
class TestRwLock : public RwLock {
 public:
  int LockShared() override { return lock_.Lock(); }
  int LockExclusive() override { return lock_.Lock(); }
  int UnlockShared() override { return lock_.Unlock(); }
  int UnlockExclusive() override { return lock_.Unlock(); }

 private:
  TestLock lock_;
};

class TestLockFactory : public LockFactory {
 public:
  Lockable* CreateLock() override {
    ++created;
    return new TestLock;
  }
  RwLock* CreateRwLock() override {
    ++created;
    return new TestRwLock;
  }
  std::atomic<int> created{0};
};

// Runs the task's steps on a std::thread; sleeps when a step answers false or Pause is called,
// unless a Wake arrived during that step.
class TestWorker : public WorkerHandle {
 public:
  explicit TestWorker(WorkerTask* task) : task_(task) {}
  ~TestWorker() override { Stop(); }

  bool Start() override;
  bool Stop() override;
  void Pause() override;
  void Wake() override;
  void WaitForWake(unsigned int milliseconds) override;
  void SetPriority(int level) override { priority = level; }

  // Waits until the worker sleeps with no wake outstanding (or the time runs out).
  bool WaitUntilIdle(unsigned int milliseconds);
  std::atomic<int> steps{0};
  std::atomic<int> priority{8};

 private:
  void Run();

  WorkerTask* task_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::uint64_t wakes_ = 0;
  bool paused_ = false;
  bool stopping_ = false;
  bool running_ = false;
  bool inStep_ = false;
};

class TestWorkerFactory : public WorkerFactory {
 public:
  WorkerHandle* CreateWorker(WorkerTask* task) override { return new TestWorker(task); }
};

class TestTickSource : public TickSource {
 public:
  std::uint32_t GetTickCount() override;
};
