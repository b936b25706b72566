// The snapshot updater and its rules on top of the real route follower: a simulated drive along a
// hand-built route through a left turn to the destination, as the engine wires them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "guidance/GuidanceInfo.h"
#include "guidance/notices/AnnouncementTracker.h"
#include "guidance/snapshot/GuidanceInfoUpdater.h"
#include "guidance/snapshot/RouteFollowerView.h"
#include "routing/follow/RouteFollower.h"
#include "routing/tests/support/FollowRoute.h"
#include "support/GuidanceRuleSet.h"
#include "support/SnapshotTestSupport.h"

namespace {

//          (400,400)
//              |  segment 2: the destination segment, target at (400,380)
//          (400,200)
//              |  segment 1: reached by a left turn
//  (0,0) --- (400,0)  segment 0
class FollowedDriveSnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    info.lock = &snapshotLock;
    info.AddListener(&recorder);
    follower.SetTrafficWatcher(&watcher);
    follower.Init(&factory);
    job.jobNumber = 1;
    access.job = &job;
    follower.AttachRoutingManager(&manager);

    route = MakeFollowRoute(&leg,
                            {{{Pt(0, 0), Pt(200, 0), Pt(400, 0)}, 2, 0, false, 0, 49, "B 104", "Hauptstrasse"},
                             {{Pt(400, 0), Pt(400, 200)}, 2, 0, true, 0, 49, "L 35", "Ringstrasse"},
                             {{Pt(400, 200), Pt(400, 400)}, 2, RouteSegmentFlags::kDestination}},
                            Pt(400, 380), 1);
    route->endFlag = 1;  // as the builder finishes every route
    ManoeuvreSignal& turn = route->GetSegmentAt(1)->manoeuvre;
    turn.junction.junctionType = 1;
    turn.junction.exitSector = 4;
    turn.junction.armMask = 0x0111;
    job.routes.push_back(route.get());
    job.legEnds.push_back(Pt(400, 380));

    updater.SetGuidanceInfo(&info);
    updater.SetFollower(&view);
    updater.SetTracker(&tracker);
    rules.AddTo(updater, &tracker);
    updater.LoadSettings();
  }

  void TearDown() override {
    updater.SaveSettings();
    info.RemoveListener(&recorder);
  }

  void Drive(int x, int y, int heading) { updater.Update(S(x, y, heading)); }

  CountingLockFactory factory;
  FakeLeg leg;
  FakeJob job;
  FakeJobAccess access;
  FakeManager manager{&access};
  FakeWatcher watcher;
  std::unique_ptr<Route> route;
  RouteFollower follower;
  RouteFollowerView view{&follower};
  NoticeRecorder recorder;
  RecursiveTestLock snapshotLock;
  GuidanceInfo info;
  AnnouncementTracker tracker;
  GuidanceRuleSet rules;
  GuidanceInfoUpdater updater;
};

}  // namespace

TEST_F(FollowedDriveSnapshotTest, DriveThroughATurnToTheDestination) {
  follower.OnRouteAvailable(1, 1);
  std::vector<int> remaining;
  bool sawTurnAhead = false;
  for (int x = 0; x <= 390; x += 10) {
    Drive(x, 0, 90);
    if (info.followState == 1) {
      remaining.push_back(info.remainingDistance);
      if (info.manoeuvreIndex == 1 && info.manoeuvreFamily == 1 && info.manoeuvreExit == 4) sawTurnAhead = true;
    }
  }
  ASSERT_FALSE(remaining.empty()) << "the vehicle was never on the route";
  EXPECT_TRUE(sawTurnAhead) << "the left turn is the next manoeuvre before it";
  for (std::size_t i = 1; i < remaining.size(); ++i) EXPECT_LE(remaining[i], remaining[i - 1]);
  EXPECT_EQ(info.guidanceRunning, 1);
  EXPECT_EQ(info.hasRoute, 1);
  EXPECT_EQ(info.countryCode, 49);
  EXPECT_STREQ(info.currentStreetName, "Hauptstrasse");
  EXPECT_EQ(info.followedRouteId, 1);
  EXPECT_GT(info.routeMatchCount, 0);
  EXPECT_EQ(info.legCount, 1);
  ASSERT_NE(info.GetLegItemAt(0), nullptr);
  EXPECT_EQ(info.GetLegItemAt(0)->target, Pt(400, 380));

  bool turnAnnounced = false;
  for (const HeardNotice& h : recorder.heard) {
    if (h.kind == 5 && h.type == 1) turnAnnounced = true;
  }
  EXPECT_TRUE(turnAnnounced) << "the left turn was announced";

  bool inDestinationArea = false;
  for (int y = 0; y <= 380 && info.destinationReached == 0; y += 10) {
    Drive(400, y, 0);
    inDestinationArea = inDestinationArea || info.onLastSegment != 0;
  }
  EXPECT_TRUE(inDestinationArea) << "the end flag tells the screens that the destination segment is reached";
  for (const HeardNotice& h : recorder.heard) {
    EXPECT_NE(h.type, 6) << "update " << h.update << ": the route stays on the loaded map, sub-code " << h.subCode;
  }
  EXPECT_EQ(info.destinationReached, 1);
  EXPECT_EQ(info.hasRoute, 0);
  EXPECT_EQ(follower.stopped, 1) << "the follower was told that the last leg is finished";
  EXPECT_EQ(leg.Count("OnLegFinished"), 1);
  EXPECT_EQ(leg.callsUnderRouteLock, 0);
  const auto* lock = static_cast<CountingRwLock*>(route->GetLock());
  EXPECT_EQ(lock->shared, 0);
  EXPECT_EQ(lock->exclusive, 0);
  EXPECT_EQ(route->arrived, 1);
  EXPECT_EQ(access.lent, 0) << "every job went back";
  EXPECT_EQ(job.Holds(route.get()), follower.activeRoute == route.get() ? 1 : 0)
      << "every route the updater borrowed went back; only the follower's own hold stays";

  // After the last leg the snapshot goes back to its no-route state.
  Drive(400, 385, 0);
  EXPECT_EQ(info.guidanceRunning, 0);
  EXPECT_EQ(info.followedRouteId, 0);
  EXPECT_EQ(info.remainingDistance, -1);
}

// The car misses the left turn and drives on east, then bears off north-east: off the route the
// road named is the one it left the route on (the B 104), never the road it did not take, though
// the follower, looking for the route again, finds that road's segment nearest to the car.
TEST_F(FollowedDriveSnapshotTest, OffTheRouteTheRoadNamedIsWhereTheCarLeftIt) {
  follower.OnRouteAvailable(1, 1);
  for (int x = 0; x <= 400; x += 10) Drive(x, 0, 90);
  ASSERT_EQ(info.followState, 1);
  int offRoute = 0;
  for (int x = 410; x <= 440; x += 10) Drive(x, 0, 90);
  for (int step = 1; step <= 8; ++step) {
    Drive(440 + 10 * step, 20 * step, 30);
    if (info.followState != 2) continue;
    ++offRoute;
    const char* road = info.GetCurrentRoadName();
    EXPECT_STREQ(road != nullptr ? road : "", "B 104") << "step " << step;
    EXPECT_EQ(info.GetNextRoadName(), nullptr) << "step " << step;
  }
  EXPECT_EQ(offRoute, 8);
  EXPECT_EQ(route->position.currentSegment, 1) << "the follower found the road not taken nearest to the car";
}

// A second leg from the first one's target on to (400,980), 600 m, that the car has not reached:
// nothing has placed the car on its route, whose matched point is still the map's origin.
TEST_F(FollowedDriveSnapshotTest, ALegAheadCountsItsWholeLengthInTheRemainingDistance) {
  Seg first{{Pt(400, 380), Pt(400, 700)}, 2};
  first.remaining = 6;
  Seg last{{Pt(400, 700), Pt(400, 1000)}, 2, RouteSegmentFlags::kDestination};
  last.remaining = 3;
  auto next = MakeFollowRoute(&leg, {first, last}, Pt(400, 980), 2);
  next->SetReferencePoint(Pt(400, 380));
  next->GetSegmentAt(0)->remainingTime = 2;
  job.routes.push_back(next.get());
  job.legEnds.push_back(Pt(400, 980));
  follower.OnRouteAvailable(1, 1);
  for (int x = 0; x <= 300; x += 10) {
    Drive(x, 0, 90);
    if (info.followState != 1) continue;
    SCOPED_TRACE(x);
    ASSERT_EQ(info.legCount, 2);
    const GuidanceLegItem* ahead = info.GetLegItemAt(1);
    ASSERT_NE(ahead, nullptr);
    EXPECT_EQ(ahead->distance, 600);
    EXPECT_EQ(ahead->time, 2);
    EXPECT_EQ(info.GetTotalRemainingDistance(), info.remainingDistance + 600);
    EXPECT_LE(info.GetTotalRemainingDistance(), (400 - x) + 380 + 600);
  }
  EXPECT_EQ(info.currentLeg, 0);
}

// The first leg ends at a stop-over; the job goes on handing out that leg's route for a while
// (its leg moves on once the finish has reached it). The stop is reached, and said, once: with the
// arrival test armed, and without it (the leg then ends within the arrival distance on its last
// segment, and its route was not marked as arrived).
TEST_F(FollowedDriveSnapshotTest, AStopOverIsReachedOnceWhileTheJobStillHandsOutItsRoute) {
  auto next = MakeFollowRoute(&leg, {{{Pt(400, 380), Pt(400, 1000)}, 2, RouteSegmentFlags::kDestination}},
                              Pt(400, 980), 2);
  next->SetReferencePoint(Pt(400, 380));
  job.routes.push_back(next.get());
  job.legEnds.push_back(Pt(400, 980));
  for (const std::uint8_t armed : {1, 0}) {
    SCOPED_TRACE(armed != 0 ? "arrival test armed" : "arrival test not armed");
    route->destinationTest = armed;
    route->arrived = 0;
    leg.calls.clear();
    follower.OnRouteAvailable(1, 1);
    int finished = 0;
    for (int x = 0; x <= 400; x += 10) {
      Drive(x, 0, 90);
      finished += info.legFinished;
    }
    for (int y = 0; y <= 380; y += 10) {
      Drive(400, y, 0);
      finished += info.legFinished;
    }
    // Standing at the stop while the job has not moved on.
    for (int i = 0; i < 5; ++i) {
      Drive(400, 380, 0);
      finished += info.legFinished;
    }
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(leg.Count("OnLegFinished"), 1);
    EXPECT_EQ(info.destinationReached, 0);
    EXPECT_EQ(route->arrived, 1);
  }
}

namespace {
class SyncCounter : public SnapshotRouteUser {
 public:
  void Sync() override { ++syncs; }
  int syncs = 0;
};
}  // namespace

TEST(RouteJobAccessProviderTest, LendsViewsAndGivesEverythingBack) {
  FakeLeg leg;
  auto first = MakeFollowRoute(&leg, {{{Pt(0, 0), Pt(100, 0)}}}, Pt(100, 0), 1);
  auto second = MakeFollowRoute(&leg, {{{Pt(100, 0), Pt(200, 0)}}}, Pt(200, 0), 2);
  FakeJob job;
  job.jobNumber = 9;
  job.routes = {first.get(), second.get(), nullptr};
  job.legEnds = {Pt(100, 0), Pt(200, 0), Pt(300, 0)};
  FakeJobAccess access;
  RouteJobAccessProvider provider(&access);
  EXPECT_EQ(provider.TakeCurrentJob(), nullptr) << "no job";

  access.job = &job;
  SyncCounter user;
  SnapshotRouteJob* lent = provider.TakeCurrentJob();
  ASSERT_NE(lent, nullptr);
  EXPECT_EQ(lent->GetJobId(), 9);
  EXPECT_EQ(lent->GetLegCount(), 3);
  std::vector<MapPoint> targets;
  lent->GetLegTargets(&targets);
  EXPECT_EQ(targets.size(), 3u);
  SnapshotRoute* current = lent->LendCurrentRoute(&user);
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->GetValues().activeRoute, 1);
  SnapshotRoute* other = lent->LendLegRoute(1, &user);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->GetValues().activeRoute, 0);
  EXPECT_EQ(other->GetValues().routeId, 2);
  EXPECT_EQ(lent->LendLegRoute(2, &user), nullptr) << "a leg without a route";
  EXPECT_EQ(job.Holds(first.get()), 1);

  // A route about to be deleted waits for the borrower.
  ASSERT_NE(job.lastHolder, nullptr);
  job.lastHolder->OnRouteRemoved(second.get());
  EXPECT_EQ(user.syncs, 1);

  lent->TakeBackRoute(current, &user);
  EXPECT_EQ(job.Holds(first.get()), 0);
  provider.ReleaseJob(lent);  // the route of leg 1 is still lent: it goes back with the job
  EXPECT_EQ(job.Holds(second.get()), 0);
  EXPECT_EQ(access.lent, 0);
}
