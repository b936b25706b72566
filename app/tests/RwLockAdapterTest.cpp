#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "app/LockFactoryAdapter.h"
#include "app/RwLockAdapter.h"
#include "platform/Clock.h"

namespace {

using namespace std::chrono_literals;

TEST(RwLockAdapterTest, OneThreadNestsReadsAndUpgrades) {
  RwLockAdapter lock;
  EXPECT_EQ(lock.LockRead(), 1);
  EXPECT_EQ(lock.LockRead(), 1);
  EXPECT_EQ(lock.LockWrite(), 1);  // its own reads do not block it
  EXPECT_EQ(lock.UnlockWrite(), 1);
  EXPECT_EQ(lock.UnlockRead(), 1);
  EXPECT_EQ(lock.UnlockRead(), 1);
  EXPECT_FALSE(lock.HasThreadEntry());
  EXPECT_EQ(lock.GetReaderCount(), 0);
  EXPECT_EQ(lock.GetWriterCount(), 0);

  lock.LockWrite();
  lock.LockRead();  // the writer may read
  lock.LockWrite();  // and write again
  lock.UnlockWrite();
  lock.UnlockRead();
  lock.UnlockWrite();
  EXPECT_FALSE(lock.HasThreadEntry());
  EXPECT_EQ(lock.GetWriterCount(), 0);
}

TEST(RwLockAdapterTest, UnbalancedUnlocksAreIgnored) {
  RwLockAdapter lock;
  lock.UnlockRead();
  lock.UnlockWrite();
  EXPECT_EQ(lock.GetReaderCount(), 0);
  EXPECT_EQ(lock.GetWriterCount(), 0);
  EXPECT_FALSE(lock.HasThreadEntry());
  lock.LockWrite();  // still usable
  lock.UnlockWrite();
}

TEST(RwLockAdapterTest, WritersArePreferredOverNewReaders) {
  // Time stands still: the waiting writer's timed steps never run out, so only the last reader's
  // leaving can let it in.
  ce::TestClock clock;
  RwLockAdapter lock;
  lock.LockRead();  // reader A (this thread)

  std::atomic<bool> writerIn{false};
  std::thread writer([&] {
    lock.LockWrite();
    writerIn = true;
    std::this_thread::sleep_for(20ms);
    lock.UnlockWrite();
  });
  while (lock.GetWriterCount() == 0) std::this_thread::sleep_for(1ms);

  std::atomic<bool> readerCIn{false};
  std::atomic<bool> writerWasDoneForC{false};
  std::thread readerC([&] {
    lock.LockRead();  // must wait for the writer
    readerCIn = true;
    writerWasDoneForC = writerIn.load();
    lock.UnlockRead();
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(readerCIn);
  EXPECT_FALSE(writerIn);

  lock.LockRead();  // A nests a read while the writer waits: no deadlock
  lock.UnlockRead();
  lock.UnlockRead();  // A leaves: its leaving wakes the writer
  writer.join();
  readerC.join();
  EXPECT_TRUE(writerWasDoneForC);
}

// A writer that nests its write lock, leaves the inner hold and then reads still owns the lock: a
// writer that comes meanwhile may not pass, and gets in only once the first thread read its last.
TEST(RwLockAdapterTest, AnInnerWriteUnlockLetsNoOtherWriterIn) {
  RwLockAdapter lock;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<bool> checks;
  bool reading = false;
  bool inWhileRead = true;
  lock.SetWriterCheckHookForTest([&](bool admitted) {
    std::lock_guard<std::mutex> hold(mutex);
    checks.push_back(admitted);
    changed.notify_all();
  });
  lock.LockWrite();
  lock.LockWrite();
  lock.UnlockWrite();
  {
    // This thread's own checks are past.
    std::lock_guard<std::mutex> hold(mutex);
    checks.clear();
  }
  std::thread writer([&] {
    lock.LockWrite();
    {
      std::lock_guard<std::mutex> hold(mutex);
      inWhileRead = reading;
    }
    lock.UnlockWrite();
  });
  {
    std::unique_lock<std::mutex> hold(mutex);
    changed.wait(hold, [&] { return !checks.empty(); });
    EXPECT_FALSE(checks.front()) << "the writer passed a thread that still writes";
    reading = true;
  }
  lock.LockRead();
  lock.UnlockWrite();
  {
    std::lock_guard<std::mutex> hold(mutex);
    reading = false;
  }
  lock.UnlockRead();
  writer.join();
  EXPECT_FALSE(inWhileRead);
  EXPECT_EQ(lock.GetReaderCount(), 0);
  EXPECT_EQ(lock.GetWriterCount(), 0);
}

TEST(RwLockAdapterTest, StressNestedReadersAndWriters) {
  RwLockAdapter lock;
  std::atomic<int> readers{0};
  std::atomic<int> writers{0};
  std::atomic<bool> violated{false};
  long long shared = 0;
  constexpr int kThreads = 6;
  constexpr int kRounds = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        const int kind = (i + t) % 4;
        if (kind == 0) {
          lock.LockWrite();
          if (writers.fetch_add(1) != 0 || readers.load() != 0) violated = true;
          ++shared;
          writers.fetch_sub(1);
          lock.UnlockWrite();
        } else if (kind == 1) {
          // nested reads
          lock.LockRead();
          readers.fetch_add(1);
          lock.LockRead();
          if (writers.load() != 0) violated = true;
          lock.UnlockRead();
          readers.fetch_sub(1);
          lock.UnlockRead();
        } else if (kind == 2) {
          // read, then upgrade while holding the read (one upgrading thread at a time would be
          // needed for two readers upgrading together, so this thread writes without reading)
          lock.LockWrite();
          lock.LockRead();
          if (writers.fetch_add(1) != 0) violated = true;
          ++shared;
          writers.fetch_sub(1);
          lock.UnlockRead();
          lock.UnlockWrite();
        } else {
          lock.LockRead();
          readers.fetch_add(1);
          if (writers.load() != 0) violated = true;
          readers.fetch_sub(1);
          lock.UnlockRead();
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_FALSE(violated);
  EXPECT_EQ(lock.GetReaderCount(), 0);
  EXPECT_EQ(lock.GetWriterCount(), 0);
  int expectedWrites = 0;
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kRounds; ++i) expectedWrites += ((i + t) % 4 == 0 || (i + t) % 4 == 2) ? 1 : 0;
  EXPECT_EQ(shared, expectedWrites);
}

TEST(LockFactoryAdapterTest, MakesRecursiveLocks) {
  LockFactoryAdapter factory;
  Lockable* lock = factory.CreateLock();
  ASSERT_NE(lock, nullptr);
  EXPECT_EQ(lock->Lock(), 1);
  EXPECT_EQ(lock->Lock(), 1);  // recursive for the holder
  std::atomic<bool> got{false};
  std::thread other([&] {
    lock->Lock();
    got = true;
    lock->Unlock();
  });
  std::this_thread::sleep_for(30ms);
  EXPECT_FALSE(got);
  EXPECT_EQ(lock->Unlock(), 1);
  EXPECT_FALSE(got);
  lock->Unlock();
  other.join();
  EXPECT_TRUE(got);
  delete lock;
  RwLock* rw = factory.CreateRwLock();
  ASSERT_NE(rw, nullptr);
  rw->LockShared();
  rw->LockExclusive();
  rw->UnlockExclusive();
  rw->UnlockShared();
  delete rw;
}

}  // namespace
