// The traffic route watchers on the real snapshot, hub and store (under one recursive lock), the
// real request manager behind OnEvent and the program's call queue, run by the test as the
// user-interface thread. The route itself is the engine test's (NavEngineRouteRequestTest); here the
// follower has none, and on-route marks are set by hand.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/MainThreadCallQueue.h"
#include "engine/MapPoint.h"
#include "engine/ScopedLock.h"
#include "navengine/TrafficOnRouteCheck.h"
#include "navengine/TrafficRouteWatcher.h"
#include "guidance/GuidanceChangeSet.h"
#include "guidance/GuidanceInfo.h"
#include "routing/RouteOptions.h"
#include "routing/follow/RouteFollower.h"
#include "routing/request/RouteRequestManager.h"
#include "traffic/model/TrafficChangeSet.h"
#include "traffic/sources/TrafficInfoHub.h"
#include "traffic/tests/support/TrafficSourceTestSupport.h"
#include "traffic/tests/support/TrafficTestSupport.h"

namespace {

constexpr int kFar = 2000000;  // map units: well outside any check's rectangle around (0, 0)

struct WatchersFixture {
  WatchersFixture() : snapshot(&lock) {
    guidance.lock = &lock;
    hub.Attach(&snapshot);
    hub.store.SetLockable(&lock);
    guidance.trafficStore = &hub.store;
    requests.Wire(&guidance, nullptr, nullptr, nullptr, nullptr, nullptr);
    requests.options.useTrafficInfo = true;
    requests.options.trafficJamAvoidanceMode = 0;
    guidance.lastSuccessfulRequest = &requests;
    guidance.remainingDistance = 10000;
    guidance.guidanceRunning = 1;
    check.Attach(&guidance);
    // The test counts the check's updates itself: the snapshot's own updates (the request manager
    // makes one for each event) do not reach it.
    guidance.RemoveListener(&check);
    hub.store.onRouteCheck = &check;
  }
  ~WatchersFixture() {
    hub.store.onRouteCheck = nullptr;
    check.Detach(&guidance);
  }

  // A route-relevant message on the route, 8 to 9 km before the end of the leg, at (x, y).
  TrafficMessage* AddOnRoute(std::int32_t id, int x, int y) {
    messages.push_back(MakeDetailMessage(id, true));
    TrafficMessage* m = messages.back().get();
    SetRouteMarks(*m, 9000, 8000);
    m->detail->position = std::make_unique<MapPoint>(x, y);
    ScopedLock hold(&lock);
    TrafficChangeSet changes;
    hub.store.AddMessage(m, changes);
    hub.store.UpdateRouteMessages(changes);
    return m;
  }

  void Checks(int count) {
    for (int i = 0; i < count; ++i) check.Update(&guidance, nullptr);
  }

  TrafficTestLock lock;
  GuidanceInfo guidance;
  TrafficInfoHub hub;
  RecordingListener snapshot;
  MainThreadCallQueue calls;
  RouteRequestManager requests;
  TrafficOnRouteCheck check{&calls};
  std::vector<std::unique_ptr<TrafficMessage>> messages;
};

TEST(TrafficOnRouteCheckTest, TheOptionsTheVehicleAndTheDistanceDecideWhetherItWorks) {
  struct Case {
    const char* what;
    bool useTrafficInfo;
    std::int32_t jamMode;
    std::int32_t naviMode;
    bool onFootToo;
    std::int32_t remaining;
    bool store;
    bool manager;
    bool works;
  };
  const Case cases[] = {
      {"automatic avoidance in a car", true, 0, RouteOptions::kCar, false, 10000, true, true, true},
      {"on a motorcycle", true, 0, RouteOptions::kMotorcycle, false, 10000, true, true, true},
      {"manual avoidance", true, 1, RouteOptions::kCar, false, 10000, true, true, false},
      {"traffic option off", false, 0, RouteOptions::kCar, false, 10000, true, true, false},
      {"on foot", true, 0, RouteOptions::kPedestrian, false, 10000, true, true, false},
      {"by bicycle with the option kept", true, 0, RouteOptions::kBicycle, true, 10000, true, true, true},
      {"remaining distance unknown", true, 0, RouteOptions::kCar, false, -1, true, true, false},
      {"next message beyond the look-ahead", true, 0, RouteOptions::kCar, false, 70000, true, true, false},
      {"no store", true, 0, RouteOptions::kCar, false, 10000, false, true, false},
      {"no request manager", true, 0, RouteOptions::kCar, false, 10000, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WatchersFixture f;
    TrafficMessage* m = f.AddOnRoute(5, 0, 0);
    f.requests.options.useTrafficInfo = c.useTrafficInfo;
    f.requests.options.trafficJamAvoidanceMode = c.jamMode;
    f.requests.options.naviMode = c.naviMode;
    f.requests.options.useTrafficInfoIfPedestrianOrCyclist = c.onFootToo;
    f.guidance.remainingDistance = c.remaining;
    if (!c.store) f.guidance.trafficStore = nullptr;
    if (!c.manager) f.guidance.lastSuccessfulRequest = nullptr;
    f.Checks(1);
    EXPECT_EQ(m->detail->rerouteRequested, c.works ? 1 : 0);
    EXPECT_EQ(f.calls.GetPendingCount(), c.works ? 1u : 0u);
    f.calls.RunPending();
    EXPECT_EQ(m->detail->avoid, c.works ? 1 : 0) << "the request manager avoids the next relevant message";
  }
}

TEST(TrafficOnRouteCheckTest, WorksOnEveryTwentiethUpdateAndFlagsAMessageOnce) {
  WatchersFixture f;
  TrafficMessage* m = f.AddOnRoute(5, 0, 0);
  f.Checks(1);  // update 1 works
  EXPECT_EQ(m->detail->rerouteRequested, 1);
  EXPECT_EQ(f.calls.GetPendingCount(), 1u);
  f.calls.RunPending();

  // An update of the message after the request: updates 2 to 20 do not look.
  m->detail->changedSinceReroute = 1;
  f.Checks(19);
  EXPECT_EQ(f.check.GetUpdateCount(), 20u);
  EXPECT_EQ(m->detail->changedSinceReroute, 1);
  EXPECT_EQ(f.calls.GetPendingCount(), 0u);
  f.Checks(1);  // update 21
  EXPECT_EQ(m->detail->changedSinceReroute, 0);
  EXPECT_EQ(f.calls.GetPendingCount(), 1u);
  f.calls.RunPending();

  // Flagged already and unchanged: update 41 posts nothing.
  f.Checks(20);
  EXPECT_EQ(f.check.GetUpdateCount(), 41u);
  EXPECT_EQ(f.calls.GetPendingCount(), 0u);
}

TEST(TrafficOnRouteCheckTest, TheMessagesAroundTheVehiclesFixAreFlaggedOrThoseAroundTheOrigin) {
  for (const bool fixValid : {true, false}) {
    SCOPED_TRACE(fixValid ? "valid fix" : "no fix");
    WatchersFixture f;
    // The next relevant message lies far ahead; another on-route message lies at the vehicle.
    TrafficMessage* ahead = f.AddOnRoute(5, kFar, kFar);
    SetRouteMarks(*ahead, 9500, 8500);
    TrafficMessage* here = f.AddOnRoute(6, kFar / 2, kFar / 2);
    {
      ScopedLock hold(&f.lock);
      TrafficChangeSet changes;
      f.hub.store.UpdateRouteMessages(changes);
      ASSERT_EQ(f.hub.store.nextRelevant, ahead);
    }
    f.guidance.position.latitudeValid = 1;
    f.guidance.position.longitudeValid = fixValid ? 1 : 0;
    f.guidance.position.mercatorX = kFar / 2;
    f.guidance.position.mercatorY = kFar / 2;
    f.Checks(1);
    EXPECT_EQ(ahead->detail->rerouteRequested, 1) << "the next relevant message always counts";
    EXPECT_EQ(here->detail->rerouteRequested, fixValid ? 1 : 0);
  }
}

// A route-relevant message with a requested reroute leaves the store: the next working check posts
// though nothing is flagged, and the request carries the id of the next relevant message, or 0.
TEST(TrafficOnRouteCheckTest, ARemovalAfterARerouteRequestMakesTheNextWorkingCheckPost) {
  for (const bool another : {true, false}) {
    SCOPED_TRACE(another ? "another relevant message is next" : "none is next");
    WatchersFixture f;
    TrafficMessage* gone = f.AddOnRoute(5, 0, 0);
    TrafficMessage* next = another ? f.AddOnRoute(6, 0, 0) : nullptr;
    f.Checks(1);
    f.calls.RunPending();
    ASSERT_EQ(gone->detail->rerouteRequested, 1);
    {
      ScopedLock hold(&f.lock);
      gone->detail->avoid = 0;
      if (next != nullptr) next->detail->avoid = 0;
      TrafficChangeSet changes;
      ASSERT_TRUE(f.hub.store.RemoveMessage(5, changes));
      f.hub.store.UpdateRouteMessages(changes);
    }
    EXPECT_TRUE(f.check.IsReroutePending());
    f.Checks(19);
    EXPECT_EQ(f.calls.GetPendingCount(), 0u) << "only a working check posts";
    f.guidance.remainingDistance = -1;  // nothing to flag at the next working check
    f.Checks(1);
    ASSERT_EQ(f.calls.GetPendingCount(), 1u);
    f.calls.RunPending();
    EXPECT_FALSE(f.check.IsReroutePending());
    EXPECT_EQ(gone->detail->avoid, 0);
    if (next != nullptr) {
      EXPECT_EQ(next->detail->avoid, 1);
    }
  }
  // A message replaced by an update of itself asks for nothing.
  WatchersFixture f;
  TrafficMessage* m = f.AddOnRoute(5, 0, 0);
  f.Checks(1);
  f.calls.RunPending();
  ScopedLock hold(&f.lock);
  m->superseded = 1;
  TrafficChangeSet changes;
  f.hub.store.RemoveMessage(5, changes);
  EXPECT_FALSE(f.check.IsReroutePending());
}

TEST(TrafficOnRouteCheckTest, CallsQueuedForADestroyedCheckNeverRun) {
  WatchersFixture f;
  TrafficMessage* m = f.AddOnRoute(5, 0, 0);
  {
    TrafficOnRouteCheck doomed(&f.calls);
    doomed.Attach(&f.guidance);
    doomed.Update(&f.guidance, nullptr);
    EXPECT_EQ(f.calls.GetPendingCount(), 1u);
    doomed.Detach(&f.guidance);
  }
  EXPECT_EQ(f.calls.GetPendingCount(), 0u);
  f.calls.RunPending();
  EXPECT_EQ(m->detail->avoid, 0);
}

// The route watcher without a route in its follower: it marks nothing, posts only for removed next
// messages, and tolerates every missing piece.
struct WatcherFixture : WatchersFixture {
  WatcherFixture() : watcher(&hub, &follower, &calls) {}

  // One guidance update carrying a traffic change set (or none).
  void Deliver(const TrafficChangeSet* traffic) {
    GuidanceChangeSet changes;
    if (traffic != nullptr) changes.trafficChanges = std::make_shared<TrafficChangeSet>(*traffic);
    ScopedLock hold(&lock);
    watcher.Update(&guidance, &changes);
  }

  RouteFollower follower;
  TrafficRouteWatcher watcher;
};

TEST(TrafficRouteWatcherTest, BadOrEmptyChangesMarkAndPostNothing) {
  WatcherFixture f;
  TrafficMessage* m = f.AddOnRoute(5, 0, 0);
  m->detail->onRoute = 0;
  TrafficChangeSet batch;
  batch.ids.Add(5);
  batch.ids.Add(999);  // gone
  f.Deliver(&batch);
  f.Deliver(nullptr);
  f.watcher.Update(&f.guidance, nullptr);
  f.watcher.Update(nullptr, nullptr);
  EXPECT_EQ(m->detail->onRoute, 0) << "the follower has no route";
  EXPECT_EQ(f.calls.GetPendingCount(), 0u);

  // The next message removed: a delivery is posted, but not without a route or a store.
  TrafficChangeSet removal;
  removal.nextOnRouteRemoved = 1;
  f.guidance.guidanceRunning = 0;
  f.Deliver(&removal);
  f.guidance.guidanceRunning = 1;
  f.guidance.trafficStore = nullptr;
  f.Deliver(&removal);
  EXPECT_EQ(f.calls.GetPendingCount(), 0u);
  f.guidance.trafficStore = &f.hub.store;
  f.Deliver(&removal);
  TrafficChangeSet relevantRemoval;
  relevantRemoval.nextRelevantRemoved = 1;
  f.Deliver(&relevantRemoval);
  EXPECT_EQ(f.calls.GetPendingCount(), 2u);
  f.snapshot.deliveries.clear();
  f.calls.RunPending();
  ASSERT_EQ(f.snapshot.deliveries.size(), 2u);
  EXPECT_EQ(f.watcher.GetNotifyCount(), 2);

  // Calls queued for a watcher destroyed before the queue runs never run.
  {
    TrafficRouteWatcher doomed(&f.hub, &f.follower, &f.calls);
    doomed.Notify(1);
    EXPECT_EQ(f.calls.GetPendingCount(), 1u);
  }
  f.calls.RunPending();
  EXPECT_EQ(f.snapshot.deliveries.size(), 2u);
}

TEST(TrafficRouteWatcherTest, ClearingMarksResetsOnRouteAndTheDistancesAndDeliversAtOnce) {
  WatcherFixture f;
  TrafficMessage* a = f.AddOnRoute(5, 0, 0);
  TrafficMessage* b = f.AddOnRoute(6, 0, 0);
  f.snapshot.deliveries.clear();

  EXPECT_TRUE(f.watcher.ClearMarks(5));
  EXPECT_EQ(a->detail->onRoute, 0);
  EXPECT_EQ(a->detail->routeStart, -1);
  EXPECT_EQ(a->detail->routeEnd, -1);
  EXPECT_EQ(b->detail->onRoute, 1);
  EXPECT_FALSE(f.watcher.ClearMarks(999));
  ASSERT_EQ(f.snapshot.deliveries.size(), 1u);
  EXPECT_EQ(f.hub.store.nextOnRoute, b);

  f.watcher.ClearAllMarks();
  EXPECT_EQ(b->detail->onRoute, 0);
  EXPECT_EQ(b->detail->routeStart, -1);
  EXPECT_EQ(b->detail->routeEnd, -1);
  ASSERT_EQ(f.snapshot.deliveries.size(), 2u);
  EXPECT_EQ(f.hub.store.nextOnRoute, nullptr);
  // Nothing left on the route: no delivery.
  f.watcher.ClearAllMarks();
  EXPECT_TRUE(f.watcher.ClearMarks(5));
  EXPECT_EQ(f.snapshot.deliveries.size(), 2u);
  EXPECT_EQ(f.calls.GetPendingCount(), 0u) << "these deliveries are made at once";
}

}  // namespace
