// The routing manager on the fixture town map (support/MapServerFixture.h) with stand-in legs: job
// numbers, the start at the first position with a road link, cancelling, restarts and the current
// job read and replaced from several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <thread>
#include <vector>

#include "engine/Lockable.h"
#include "engine/RoutePoint.h"
#include "guidance/controller/GuidanceController.h"
#include "guidance/controller/ManoeuvreQueue.h"
#include "routing/RouteOptions.h"
#include "routing/job/RoutingManager.h"
#include "routing/request/RouteRequestManager.h"
#include "routing/request/RoutingManagerRequestPort.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/RouteRequestStatus.h"
#include "support/HeldLocks.h"
#include "support/MapServerFixture.h"

namespace {

// Drives a real RoutingManager through starts, replacements, cancels and shutdown, with legs that
// calculate nothing and only note what they are asked. The factory remembers the newest leg and
// the listener that leg would report to, so a test can play the leg's part and call the job by
// hand. A job's start stays pending until position samples lead to a road link, which then reaches
// the leg through SetStart and StartCalculation. A deletion counter shared by the factory's legs
// shows when the manager lets a job go, at once or only later because a call was still on its way.
class StubLeg : public RouteJobLeg {
 public:
  explicit StubLeg(std::atomic<int>* deleted = nullptr) : deleted_(deleted) {}
  ~StubLeg() override {
    // The counter belongs to the factory, so the factory has to outlive the legs it made.
    if (deleted_ != nullptr) ++*deleted_;
  }
  MapPoint GetEndPosition() const override { return {}; }
  void SetStart(const MapPoint& position, std::int32_t link) override {
    start = position;
    startLink = link;
  }
  void SetStartLink(std::int32_t) override {}
  // Reports success but calls no listener: a result comes in only when the test itself calls
  // OnLegCalculated.
  bool StartCalculation(bool, bool, GuidanceController*) override {
    ++starts;
    return true;
  }
  bool IsGuidanceAttached() const override { return false; }
  void AttachGuidance(GuidanceController*) override {}
  void DetachGuidance() override {}
  void Reset() override { ++resets; }
  bool GetEndLink(std::int32_t*) override { return false; }
  bool HasResult() const override { return false; }
  bool IsStartChanged() const override { return false; }
  void SetStartChanged(bool) override {}
  void OnPosition(const PositionSample&) override {}
  void RequestRecalculation(std::int32_t) override {}
  void SetOptions(const RouteOptions&) override {}
  bool TakeRoute(Route**, RouteHolder*, int) override { return false; }
  void ReleaseRoute(Route*, RouteHolder*) override {}
  bool IsKnownRoute(const Route*) override { return false; }

  MapPoint start;
  std::int32_t startLink = 0;
  std::atomic<int> starts{0};
  std::atomic<int> resets{0};

 private:
  std::atomic<int>* deleted_;
};

class StubLegFactory : public RouteJobLegFactory {
 public:
  // Ownership goes to the caller, and `last` is a bare pointer that dangles once the manager
  // deletes the leg. Tests therefore use it only while the leg is known to be kept.
  std::unique_ptr<RouteJobLeg> CreateLeg(const RouteJobLegSetup&, RouteLegListener* listener) override {
    auto leg = std::make_unique<StubLeg>(&deleted);
    last = leg.get();
    lastListener = listener;
    return leg;
  }
  std::atomic<StubLeg*> last{nullptr};
  std::atomic<RouteLegListener*> lastListener{nullptr};
  std::atomic<int> deleted{0};
};

// The vectors have no lock, so this listener suits tests that drive the manager from a single
// thread.
class CountingAccessListener : public RouteJobAccessListener {
 public:
  void OnRouteAvailable(std::int32_t number, int) override { available.push_back(number); }
  void OnRouteEnded(std::int32_t number, int) override { ended.push_back(number); }
  std::vector<std::int32_t> available;
  std::vector<std::int32_t> ended;
};

class RoutingManagerTest : public ::testing::Test {
 protected:
  // The four setters come before Init, which is refused when the map files, block cache, lock
  // factory or memory pool is absent. EXPECT is used because gtest's ASSERT macros return from the
  // function and do not compile in a constructor.
  RoutingManagerTest() : harness({TownMap::Build()}), manager(&legs) {
    manager.SetMapFiles(harness.h.set.GetInfo());
    manager.SetBlockCache(&harness.cache);
    manager.SetLockFactory(&harness.locks);
    manager.SetMemoryPool(&harness.pool);
    EXPECT_TRUE(manager.Init(&harness.workers));
    point.latitude = 0.004;
    point.longitude = 0.002;
    points = {&point};
  }
  // A test may have shut the manager down already; a second Shutdown does nothing.
  ~RoutingManagerTest() override { manager.Shutdown(); }

  bool Start() { return manager.StartRouteJob(nullptr, points, options, 0, nullptr); }
  PositionSample SampleAt(int x, int y) {
    PositionSample sample;
    sample.fixValid = 1;
    sample.mapPosition = MapPoint(x, y);
    return sample;
  }
  // Positions on Main Street (see the fixture map) until the nearest-road answer is there.
  void FeedUntilStarted() {
    // The link is looked up in the background, so the same position is offered again until it is
    // known. The loop gives up after 2000 rounds, at least two seconds of sleeping, so callers
    // check IsStartPending afterwards.
    for (int i = 0; i < 2000 && manager.IsStartPending(); ++i) {
      const PositionSample sample = SampleAt(200, 515);
      manager.OnPositionSample(&sample);
      harness.CompleteReads();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  // Members are destroyed in reverse order: the manager goes first, while the leg factory with its
  // deletion counter and the harness's cache, locks and pool still exist.
  ServerHarness harness;
  StubLegFactory legs;
  RoutingManager manager;
  RouteOptions options;
  RoutePoint point;
  std::vector<const RoutePoint*> points;
};

TEST_F(RoutingManagerTest, JobsAreNumberedAndAStartedJobReplacesTheOld) {
  CountingAccessListener listener;
  EXPECT_TRUE(manager.AddAccessListener(&listener));
  // A null listener is refused rather than stored.
  EXPECT_FALSE(manager.AddAccessListener(nullptr));
  RouteJobApi* job = nullptr;
  EXPECT_FALSE(manager.GetCurrentJob(&job));

  for (int number = 1; number <= 3; ++number) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(manager.GetCurrentJob(&job));
    EXPECT_EQ(job->jobNumber, number);
    // Each successful GetCurrentJob or GetJob is paired with a ReleaseJob, which also nulls the
    // caller's pointer.
    manager.ReleaseJob(&job);
    EXPECT_EQ(job, nullptr);
  }
  // Three starts end only two jobs, since the third is still current.
  EXPECT_EQ(listener.ended, (std::vector<std::int32_t>{1, 2})) << "each replaced job ended";
  EXPECT_TRUE(manager.GetJob(3, &job));
  manager.ReleaseJob(&job);
  // Only the current job is found by its number; job 2 was replaced by job 3.
  EXPECT_FALSE(manager.GetJob(2, &job));

  manager.CancelRouteJob();
  EXPECT_FALSE(manager.GetCurrentJob(&job));
  EXPECT_EQ(listener.ended.back(), 3);
  EXPECT_FALSE(manager.RestartRoute()) << "no job";
  EXPECT_EQ(listener.ended.size(), 3u) << "nobody told without a job";
}

TEST_F(RoutingManagerTest, TheJobStartsAtTheFirstPositionWithARoadLink) {
  std::int32_t link = 0;
  EXPECT_FALSE(manager.GetCurrentLink(&link)) << "before any position";
  std::vector<MapPoint> last;
  EXPECT_FALSE(manager.GetLastPositions(last));

  ASSERT_TRUE(Start());
  StubLeg* leg = legs.last;
  // Starting the job does not start its leg; that waits for a position whose road link is known.
  EXPECT_TRUE(manager.IsStartPending());
  FeedUntilStarted();
  ASSERT_FALSE(manager.IsStartPending());
  // One start only, however many samples the loop had to feed.
  EXPECT_EQ(leg->starts, 1);
  EXPECT_EQ(leg->start, MapPoint(200, 515));
  // Bit 27 is masked off, so the comparison holds whether or not it is set in the link the leg was
  // given.
  EXPECT_EQ(static_cast<std::uint32_t>(leg->startLink) & ~(1u << 27), TownMap::Link(TownMap::kP, 0));
  EXPECT_TRUE(manager.GetLastPositions(last));
  // The same position may have been fed many times, yet it is listed once.
  EXPECT_EQ(last, (std::vector<MapPoint>{MapPoint(200, 515)}));
}

// Records what a job's listener hears.
class CountingJobListener : public RouteJobListener {
 public:
  // Every callback bumps one counter, because the test only asks whether anything at all got
  // through.
  void OnProgress(RouteJob*, std::uint32_t, std::uint32_t, const MapPoint&) override { ++calls; }
  void OnLegCalculated(RouteJob*, const MapPoint&, int) override { ++calls; }
  void OnJobFinished(RouteJob*, int) override { ++calls; }
  void OnLegEvent(RouteJob*, const MapPoint&, bool, std::int32_t) override { ++calls; }
  void OnLegEventPair(RouteJob*, const MapPoint&, bool, std::int32_t, std::int32_t) override { ++calls; }
  void OnRouteAvailable(RouteJob*) override { ++calls; }
  void OnLegFinished(RouteJob*, int, bool) override { ++calls; }
  int calls = 0;
};

// Told by the guidance controller's queue; holds the queue's thread in the call until let go.
class HeldWaiter : public ManoeuvreWaiter {
 public:
  void OnManoeuvresAvailable() override {
    std::unique_lock<std::mutex> lock(mutex_);
    called_ = true;
    changed_.notify_all();
    // Waiting gives up the mutex, which lets WaitUntilCalled and Release in. There is no timeout,
    // so a test must call Release before it joins the thread. `released_` stays set, so a waiter
    // can hold a thread only once.
    changed_.wait(lock, [this] { return released_; });
  }
  void WaitUntilCalled() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return called_; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool called_ = false;
  bool released_ = false;
};

TEST_F(RoutingManagerTest, AReplacedJobGoesAtOnceWhenNoCallIsOnItsWay) {
  ASSERT_TRUE(Start());
  // The deletion count is read right after this call without waiting, so the first leg has to be
  // gone by the time it returns.
  ASSERT_TRUE(Start());
  EXPECT_EQ(legs.deleted, 1) << "the replaced job's leg goes: nothing is kept for the rest of the route";
  manager.CancelRouteJob();
  EXPECT_EQ(legs.deleted, 2);
}

TEST_F(RoutingManagerTest, ALegsCallThatArrivesAfterItsJobWasCancelledIsIgnored) {
  CountingJobListener jobListener;
  CountingAccessListener access;
  manager.AddAccessListener(&access);
  ASSERT_TRUE(manager.StartRouteJob(nullptr, points, options, 0, &jobListener));
  StubLeg* leg = legs.last;
  RouteLegListener* job = legs.lastListener;

  // The guidance controller's queue is telling a waiter (with its locks left, as it tells the
  // legs) while the job is cancelled: the job stays, for a call on its way may still reach it.
  ManoeuvreQueue* queue = manager.GetGuidanceController()->GetQueue();
  queue->SetEndReached(true);
  HeldWaiter waiter;
  // AddWaiter runs on a thread of its own, because the waiter can hold its caller until Release.
  std::thread wake([&] { queue->AddWaiter(&waiter); });
  // The cancel must not run before the call is really under way; otherwise the leg could be
  // deleted at once and `leg` and `job` would dangle in the calls below.
  waiter.WaitUntilCalled();
  manager.CancelRouteJob();
  EXPECT_EQ(leg->resets, 1) << "the cancelled job's leg stops its work";
  EXPECT_EQ(legs.deleted, 0) << "and stays while a call may be on its way";

  // The leg's result, its route and its end come in late: nobody hears of them, nothing starts.
  job->OnLegProgress(leg, 50);
  job->OnLegCalculated(leg, 0);
  job->OnLegRouteReady(leg);
  job->OnLegFinished(leg);
  EXPECT_EQ(job->GetLegIndex(leg), -1);
  EXPECT_EQ(jobListener.calls, 0);
  EXPECT_TRUE(access.available.empty());
  EXPECT_EQ(leg->starts, 0);
  waiter.Release();
  wake.join();

  ASSERT_TRUE(Start());
  manager.CancelRouteJob();
  // The count goes from 0 to 2 here: the leg kept since the first cancel and the one just started.
  EXPECT_EQ(legs.deleted, 2) << "the next cancel, with no call on its way, deletes both";

  // Cancelled again while a call is on its way, and no cancel after it: shutdown deletes it.
  ASSERT_TRUE(Start());
  // The first waiter is already released and would no longer hold the thread.
  HeldWaiter second;
  std::thread wakeAgain([&] { queue->AddWaiter(&second); });
  second.WaitUntilCalled();
  manager.CancelRouteJob();
  second.Release();
  wakeAgain.join();
  // Letting the call finish deletes nothing by itself; the third leg still waits for a later
  // cancel or for shutdown.
  EXPECT_EQ(legs.deleted, 2);
  manager.Shutdown();
  EXPECT_EQ(legs.deleted, 3) << "shutdown deletes the last one";
}

// A recalculation asked for after the last leg was driven to its end (when the request manager
// stops listening to the job) still ends the request: the recalculated route reaches it.
TEST_F(RoutingManagerTest, ARecalculationAfterTheLastLegEndsTheRequest) {
  // GuidanceInfo only gets a bare pointer to this lock, so the lock is declared first and
  // destroyed after it.
  std::unique_ptr<Lockable> snapshotLock(harness.locks.CreateLock());
  GuidanceInfo guidance;
  guidance.lock = snapshotLock.get();
  RoutingManagerRequestPort port(&manager, nullptr);
  RouteRequestManager requests;
  requests.SetKind(4);
  requests.Wire(&guidance, &port, nullptr, nullptr, nullptr, nullptr);
  auto status = [&]() -> const RouteRequestStatus& { return *guidance.GetRouteRequestStatus(requests.GetId()); };

  // The port takes pointers to non-const points, so the fixture's `points` does not fit.
  std::vector<RoutePoint*> owned = {&point};
  ASSERT_TRUE(port.StartRouteJob(nullptr, owned, options, 0, &requests));
  StubLeg* leg = legs.last;
  RouteLegListener* job = legs.lastListener;
  FeedUntilStarted();
  ASSERT_FALSE(manager.IsStartPending());
  const PositionSample sample = SampleAt(200, 515);

  // Twice: the first route, and once more after the last leg was driven.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    requests.OnEvent(4, 0);
    EXPECT_EQ(status().state, RouteRequestManager::kRunning);
    EXPECT_EQ(status().code, RouteRequestManager::kCalculating);
    // Counted just before the sample, so the check below proves that this one sample brought
    // exactly one new start before its call returned.
    const int starts = leg->starts;
    manager.OnPositionSample(&sample);  // the job recalculates at the next position
    ASSERT_EQ(leg->starts, starts + 1);
    // The test answers in the leg's place with status 0, which must make the request ready and
    // clear the active one.
    job->OnLegCalculated(leg, 0);
    EXPECT_EQ(status().state, RouteRequestManager::kReady);
    EXPECT_EQ(status().code, RouteRequestManager::kNoStep);
    EXPECT_EQ(guidance.activeRequest, nullptr);
    // In the first round this puts the request manager in the state the second round has to
    // recover from.
    requests.OnLegFinished(1, 0, true);
  }
}

// Tells whether the manager held one of its locks when it called.
class LockCheckingAccessListener : public RouteJobAccessListener {
 public:
  // AnyHeld can only speak for locks made by this HeldLocks, so the manager under test must use
  // the same object as its lock factory.
  explicit LockCheckingAccessListener(HeldLocks* locks) : locks_(locks) {}
  void OnRouteAvailable(std::int32_t, int) override { Check(); }
  void OnRouteEnded(std::int32_t, int) override { Check(); }
  void Check() {
    ++calls;
    if (locks_->AnyHeld()) ++underLock;
  }
  int calls = 0;
  int underLock = 0;

 private:
  HeldLocks* locks_;
};

TEST_F(RoutingManagerTest, AccessListenersAreToldWithNoLockOfTheManagerHeld) {
  HeldLocks locks;
  // The fixture's manager is already initialised with the harness's locks, so a separate one is
  // built around the watched factory.
  RoutingManager checked(&legs);
  checked.SetMapFiles(harness.h.set.GetInfo());
  checked.SetBlockCache(&harness.cache);
  checked.SetLockFactory(&locks);
  checked.SetMemoryPool(&harness.pool);
  ASSERT_TRUE(checked.Init(&harness.workers));
  LockCheckingAccessListener listener(&locks);
  checked.AddAccessListener(&listener);
  struct Step {
    const char* name;
    // A plain function pointer: the lambdas below capture nothing and get all they need as
    // arguments.
    void (*run)(RoutingManager& m, const std::vector<const RoutePoint*>& points, const RouteOptions& options);
  };
  const Step steps[] = {
      {"a job replaced", [](RoutingManager& m, const std::vector<const RoutePoint*>& p,
                            const RouteOptions& o) { m.StartRouteJob(nullptr, p, o, 0, nullptr); }},
      {"a job cancelled", [](RoutingManager& m, const std::vector<const RoutePoint*>&, const RouteOptions&) {
         m.CancelRouteJob();
       }},
      {"a job stopped", [](RoutingManager& m, const std::vector<const RoutePoint*>&, const RouteOptions&) {
         m.Stop();
       }},
      {"a restart refused", [](RoutingManager& m, const std::vector<const RoutePoint*>&, const RouteOptions&) {
         // No position was fed, so the job's start is still pending. The listener has to be told
         // even so, unlike a restart without a job, which tells nobody.
         m.RestartRoute();
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_TRUE(checked.StartRouteJob(nullptr, points, options, 0, nullptr));
    // Taken after the start, which may itself end the job left by the step before, so only the
    // step's own calls count.
    const int before = listener.calls;
    step.run(checked, points, options);
    EXPECT_GT(listener.calls, before);
    EXPECT_EQ(listener.underLock, 0);
  }
  // The listener is destroyed before `checked`, so the manager is shut down while the listener
  // still exists.
  checked.Shutdown();
}

TEST_F(RoutingManagerTest, TheCurrentJobIsReadAndReplacedFromSeveralThreads) {
  ASSERT_TRUE(Start());
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&] {
      while (!stop) {
        RouteJobApi* job = nullptr;
        if (manager.GetCurrentJob(&job)) {
          // The lent job stays alive and whole until it is given back.
          EXPECT_EQ(job->GetLegCount(), 1);
          EXPECT_GT(job->jobNumber, 0);
          manager.ReleaseJob(&job);
          ++reads;
        }
      }
    });
  }
  std::thread positions([&] {
    while (!stop) {
      const PositionSample sample = SampleAt(200, 515);
      manager.OnPositionSample(&sample);
    }
  });
  int started = 1;
  // Runs for at least 200 starts and 100 successful reads: with 40 reads at start 200 it goes on.
  // The cap of a million starts keeps starved readers from making it endless.
  while ((started < 200 || reads < 100) && started < 1000000) {
    ASSERT_TRUE(Start());
    ++started;
  }
  stop = true;
  for (std::thread& reader : readers) reader.join();
  positions.join();
  RouteJobApi* job = nullptr;
  ASSERT_TRUE(manager.GetCurrentJob(&job));
  // Numbers count up without gaps even under contention, and `started` begins at 1 for the job
  // made before the threads.
  EXPECT_EQ(job->jobNumber, started);
  manager.ReleaseJob(&job);
  EXPECT_GT(reads.load(), 0);
}

}  // namespace
