// The route follower between the engine's threads: the position thread updates it under the
// guidance snapshot's lock as the guidance updater does, the leg rebuilds its route and tells its
// holders, the traffic watcher tests messages under the snapshot's lock (calling back into the
// follower), and the routing manager announces routes. Locks are real here; a lock-order fault
// shows as threads that never finish.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/ScopedLock.h"
#include "guidance/GuidanceInfo.h"
#include "routing/follow/RouteFollower.h"
#include "support/FollowRoute.h"
#include "traffic/model/TrafficMessage.h"

namespace {

// A reader/writer lock whose shared holds may nest on one thread (no writer preference).
class NestingRwLock : public RwLock {
 public:
  int LockShared() override {
    std::unique_lock<std::mutex> hold(mutex_);
    cv_.wait(hold, [&] { return !writer_; });
    ++readers_;
    return 1;
  }
  int LockExclusive() override {
    std::unique_lock<std::mutex> hold(mutex_);
    cv_.wait(hold, [&] { return !writer_ && readers_ == 0; });
    writer_ = true;
    return 1;
  }
  int UnlockShared() override {
    std::lock_guard<std::mutex> hold(mutex_);
    --readers_;
    cv_.notify_all();
    return 1;
  }
  int UnlockExclusive() override {
    std::lock_guard<std::mutex> hold(mutex_);
    writer_ = false;
    cv_.notify_all();
    return 1;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int readers_ = 0;
  bool writer_ = false;
};

// A job whose calls may come from several threads.
class SharedJob : public FakeJob {
 public:
  bool TakeCurrentRoute(Route** route, RouteHolder* holder, int flag) override {
    std::lock_guard<std::mutex> hold(mutex_);
    return FakeJob::TakeCurrentRoute(route, holder, flag);
  }
  void ReleaseRoute(Route* route, RouteHolder* holder) override {
    std::lock_guard<std::mutex> hold(mutex_);
    FakeJob::ReleaseRoute(route, holder);
  }
  int FindLegOfRoute(const Route* route) override {
    std::lock_guard<std::mutex> hold(mutex_);
    return FakeJob::FindLegOfRoute(route);
  }
  void SetCurrentRoute(Route* route) {
    std::lock_guard<std::mutex> hold(mutex_);
    routes[0] = route;
  }
  Route* CurrentRoute() {
    std::lock_guard<std::mutex> hold(mutex_);
    return routes[0];
  }

 private:
  std::mutex mutex_;
};

class SharedAccess : public FakeJobAccess {
 public:
  bool GetCurrentJob(RouteJobApi** out) override {
    *out = job;
    return job != nullptr;
  }
  bool GetJob(std::int32_t number, RouteJobApi** out) override {
    *out = job;
    return job != nullptr && job->jobNumber == number;
  }
  void ReleaseJob(RouteJobApi** out) override { *out = nullptr; }
};

// The watcher takes the traffic store's lock (the snapshot's) and tests messages through the
// follower, as the real one does.
class LockingWatcher : public TrafficRouteWatcherApi {
 public:
  LockingWatcher(GuidanceInfo& guidance, RouteFollower& follower, TrafficMessage& message)
      : guidance_(guidance), follower_(follower), message_(message) {}
  void ClearAllMarks() override {
    ScopedLock hold(guidance_.lock);
    message_.detail->onRoute = 0;
  }
  bool ClearMarks(std::int32_t) override {
    ClearAllMarks();
    return true;
  }
  void EvaluateAll() override {
    ScopedLock hold(guidance_.lock);
    follower_.CheckTrafficOnRoute(&message_, 0);
    ++evaluations;
  }
  void Notify(int) override {}
  std::atomic<int> evaluations{0};

 private:
  GuidanceInfo& guidance_;
  RouteFollower& follower_;
  TrafficMessage& message_;
};

// A leg that answers from any thread without recording.
class QuietLeg : public RouteListener {
 public:
  int RequestRecalculation(Route*, RerouteResultListener*) override { return kAlreadyRecalculating; }
  void LoadSegmentNames(Route*, int, std::uint32_t) override {}
  void OnLegFinished(Route*) override {}
  void ContinueAhead(Route*) override {}
  void OnManoeuvrePassed(Route*) override {}
  void OnPositionAdvanced(Route*) override {}
};

std::unique_ptr<Route> LockedRoute(RouteListener* leg, std::int32_t ref) {
  std::vector<Seg> segs;
  for (int i = 0; i < 40; ++i) segs.push_back({{Pt(50 * i, 0), Pt(50 * i + 50, 0)}, 2, 0, i % 5 == 4});
  segs.back().flags |= RouteSegmentFlags::kDestination;
  for (int i = 0; i < 40; ++i) segs[i].sign = i < 20 ? "A1" : "A2";
  auto route = MakeFollowRoute(leg, segs, Pt(1990, 0), ref);
  // The same route with a lock that really excludes.
  auto locked = std::make_unique<Route>(1, leg, new NestingRwLock);
  for (auto& s : route->segments) locked->AddSegment(std::move(s));
  for (auto& s : route->sections) locked->AddSection(std::move(s));
  locked->SetTargetPoint(route->targetPoint);
  locked->routeRef = locked->routeRef2 = ref;
  locked->complete = 1;
  locked->destinationTest = 1;
  locked->SetNameLimit(40);
  return locked;
}

TEST(FollowerThreadTest, PositionLegTrafficAndManagerThreadsTogether) {
  CountingLock guidanceLock;  // outlives the snapshot, whose destruction takes it
  GuidanceInfo guidance;
  guidance.lock = &guidanceLock;
  CountingLockFactory factory;
  QuietLeg leg;
  SharedJob job;
  SharedAccess access;
  FakeManager manager(&access);
  RouteFollower follower;
  TrafficMessage message;
  message.id = 3;
  message.detail = std::make_unique<TrafficMessageDetail>();
  message.detail->links.Add(0x300);
  message.detail->blocks[1] = 1;
  LockingWatcher watcher(guidance, follower, message);

  auto first = LockedRoute(&leg, 1);
  auto second = LockedRoute(&leg, 2);
  job.jobNumber = 1;
  job.routes = {first.get()};
  job.legEnds = {first->targetPoint};
  access.job = &job;
  follower.SetGuidanceInfo(&guidance);
  follower.SetTrafficWatcher(&watcher);
  follower.Init(&factory);
  follower.AttachRoutingManager(&manager);
  follower.SetGuidanceActive(true);
  follower.OnRouteAvailable(1, 1);

  std::atomic<bool> stop{false};
  auto position = std::async(std::launch::async, [&] {
    int x = 0;
    while (!stop) {
      ScopedLock hold(guidance.lock);  // as the guidance updater holds it
      follower.Update(S(x, 0, 90));
      bool near = false;
      bool reached = false;
      follower.CheckWaypointReached(&near, &reached);
      Route* route = job.CurrentRoute();
      if (route != nullptr) {
        follower.UpdateLegItem(route);
        guidance.currentLegRecord = follower.GetLegItem(route);
      }
      follower.TakeNewRouteFlag();
      x = (x + 7) % 1900;
    }
  });
  auto legThread = std::async(std::launch::async, [&] {
    for (int round = 0; round < 300 && !stop; ++round) {
      Route* route = round % 2 == 0 ? first.get() : second.get();
      route->GetLock()->LockExclusive();  // the builder at work
      route->complete = 1;
      route->GetLock()->UnlockExclusive();
      job.SetCurrentRoute(route);  // a newer version becomes current
      follower.GetRouteHolder()->OnRouteSuperseded(round % 2 == 0 ? second.get() : first.get());
      follower.GetRouteHolder()->OnRouteComplete(route);
      std::this_thread::yield();
    }
  });
  auto trafficThread = std::async(std::launch::async, [&] {
    for (int round = 0; round < 300 && !stop; ++round) {
      watcher.EvaluateAll();
      std::this_thread::yield();
    }
  });
  auto managerThread = std::async(std::launch::async, [&] {
    for (int round = 0; round < 100 && !stop; ++round) {
      follower.OnRouteAvailable(1, 1);
      follower.SetGuidanceActive(round % 3 != 0);
      std::this_thread::yield();
    }
  });

  const auto deadline = std::chrono::seconds(30);
  const bool finished = legThread.wait_for(deadline) == std::future_status::ready &&
                        trafficThread.wait_for(deadline) == std::future_status::ready &&
                        managerThread.wait_for(deadline) == std::future_status::ready;
  stop = true;
  if (!finished) {
    ADD_FAILURE() << "threads did not finish: a lock-order deadlock";
    std::abort();  // the blocked threads cannot be joined
  }
  ASSERT_EQ(position.wait_for(deadline), std::future_status::ready);
  EXPECT_GT(watcher.evaluations.load(), 0);
  follower.Shutdown();
  EXPECT_EQ(guidanceLock.held, 0);
}

}  // namespace
