/*
 * Checks two scoped lock holders by counting calls on a test lock, and the job state machine
 * through a small subclass that moves one state per step. The server pointers are made-up
 * addresses that the tests compare and never follow. The default server belongs to the NavJob
 * class and not to one job, so the test that sets it has to clear it again.
 */
#include <gtest/gtest.h>

#include "engine/NavJob.h"
#include "engine/ScopedLock.h"
#include "support/TestHost.h"

namespace {

TEST(ScopedLockTest, LocksForItsScope) {
  TestLock lock;
  {
    ScopedLock hold(&lock);
    EXPECT_EQ(lock.locks, 1);
    EXPECT_EQ(lock.unlocks, 0);
    ScopedLock nested(&lock);  // the host's locks are recursive
    EXPECT_EQ(lock.locks, 2);
  }
  EXPECT_EQ(lock.unlocks, 2);
  ScopedLock none(nullptr);  // nothing to lock
}

TEST(ScopedLockTest, LockHolderReleasesOnce) {
  TestLock lock;
  {
    LockHolder hold(&lock);
    EXPECT_TRUE(hold.IsLocked());
    hold.Release();
    EXPECT_FALSE(hold.IsLocked());
    // A second Release finds nothing held and leaves the unlock count at 1.
    hold.Release();
    EXPECT_EQ(lock.unlocks, 1);
  }
  EXPECT_EQ(lock.unlocks, 1);  // the destructor does not unlock again
  LockHolder none(nullptr);
  EXPECT_FALSE(none.IsLocked());
  none.Release();
}

class StepJob : public NavJob {
 public:
  NavJob* GetInterface() override { return this; }
  // The else-if chain makes a call move one state at most. With separate ifs a single call would
  // run from started through step 2 and waiting to done.
  void Step() override {
    if (IsStarted()) SetStep2();
    else if (IsStep2()) SetWaiting();
    else if (IsWaiting()) SetDone();
  }
  void Restart() override { SetStarted(); }
};

TEST(NavJobTest, StateTransitions) {
  StepJob job;
  EXPECT_TRUE(job.IsIdle());
  EXPECT_FALSE(job.IsDone());
  EXPECT_EQ(job.GetBoundServer(), nullptr);
  auto* server = reinterpret_cast<MapDataServer*>(0x1000);
  job.Start(server);
  EXPECT_TRUE(job.IsStarted());
  EXPECT_EQ(job.GetServer(), server);
  job.Step();
  EXPECT_TRUE(job.IsStep2());
  job.Step();
  EXPECT_TRUE(job.IsWaiting());
  job.Step();
  EXPECT_TRUE(job.IsDone());
  job.Restart();
  EXPECT_TRUE(job.IsStarted());
}

TEST(NavJobTest, EveryStateAnswersOnlyItsOwnTest) {
  using Setter = void (NavJob::*)();
  using Test = bool (NavJob::*)() const;
  struct Entry {
    int state;
    Setter set;
    Test test;
  } table[] = {
      {0, &NavJob::SetIdle, &NavJob::IsIdle},       {1, &NavJob::SetStarted, &NavJob::IsStarted},
      {2, &NavJob::SetStep2, &NavJob::IsStep2},     {3, &NavJob::SetStep3, &NavJob::IsStep3},
      {4, &NavJob::SetStep4, &NavJob::IsStep4},     {5, &NavJob::SetStep5, &NavJob::IsStep5},
      {6, &NavJob::SetStep6, &NavJob::IsStep6},     {7, &NavJob::SetStep7, &NavJob::IsStep7},
      {8, &NavJob::SetStep8, &NavJob::IsStep8},     {9, &NavJob::SetStep9, &NavJob::IsStep9},
      {10, &NavJob::SetStep10, &NavJob::IsStep10},  {11, &NavJob::SetWaiting, &NavJob::IsWaiting},
      {12, &NavJob::SetDone, &NavJob::IsDone},
  };
  StepJob job;
  // One job passes through all 13 states, so a setter also has to clear the state before it.
  for (const Entry& set : table) {
    (job.*set.set)();
    SCOPED_TRACE(::testing::Message() << "state " << set.state);
    EXPECT_EQ(job.GetState(), set.state);
    for (const Entry& test : table) EXPECT_EQ((job.*test.test)(), test.state == set.state) << "test " << test.state;
  }
}

TEST(NavJobTest, UnboundJobsUseTheDefaultServer) {
  StepJob job;
  EXPECT_EQ(job.GetServer(), nullptr);
  auto* fallback = reinterpret_cast<MapDataServer*>(0x2000);
  NavJob::SetDefaultServer(fallback);
  EXPECT_EQ(job.GetServer(), fallback);
  job.Start(reinterpret_cast<MapDataServer*>(0x3000));
  EXPECT_EQ(job.GetServer(), reinterpret_cast<MapDataServer*>(0x3000));
  // Left set, the fallback would reach unbound jobs later on, such as the null check at the start
  // of this test when it is repeated.
  NavJob::SetDefaultServer(nullptr);
}

}  // namespace
