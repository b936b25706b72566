// Following the vehicle along hand-built routes: taking the route, staying on it through a turn,
// leaving it (the off-route distances, the gap allowance, the heading rule and the 15 m rule for a
// reroute), coming back (the return hysteresis), arrival, the reroute round trip and the route
// events. Map units are ground metres: x grows eastwards, y northwards; headings are compass
// degrees (90 east, 0 north).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/MapQueryProvider.h"
#include "guidance/GuidanceInfo.h"
#include "routing/RouteSourceClient.h"
#include "routing/follow/RouteFollower.h"
#include "support/FollowRoute.h"
#include "traffic/model/TrafficChangeSet.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageStore.h"

namespace {

class FollowerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    follower.SetTrafficWatcher(&watcher);
    follower.Init(&factory);
    job.jobNumber = 1;
    access.job = &job;
    follower.AttachRoutingManager(&manager);
  }

  Route* AddLeg(const std::vector<Seg>& segs, MapPoint target) {
    routes.push_back(MakeFollowRoute(&leg, segs, target, static_cast<std::int32_t>(routes.size() + 1)));
    job.routes.push_back(routes.back().get());
    job.legEnds.push_back(target);
    return routes.back().get();
  }
  // A straight road east from (0, 0): 1000 m of class c (flags on it), a gap, then 1000 m more.
  Route* AddStraightLeg(int roadClass = 2, std::uint32_t flags = 0, int gap = 0) {
    return AddLeg({{{Pt(0, 0), Pt(1000, 0)}, roadClass, flags},
                   {{Pt(1000 + gap, 0), Pt(2000, 0)}, roadClass, flags}},
                  Pt(2000, 0));
  }
  // A route becomes available; the next updates take it.
  void Start() { follower.OnRouteAvailable(1, 1); }
  // The next case of a table: the job ends (the follower lets go of its route), its routes go.
  void NewCase() {
    follower.OnRouteEnded(1, 1);
    leg.Clear();
    routes.clear();
    job.routes.clear();
    job.legEnds.clear();
  }
  // Feeds samples until the follower accepts the route; false when it never does.
  bool Acquire(int x, int y, int heading) {
    for (int i = 0; i < 5; ++i) {
      follower.Update(S(x + i, y, heading));
      if (follower.onRoute != 0) return true;
    }
    return false;
  }
  Route* Active() const { return follower.activeRoute; }

  CountingLockFactory factory;
  FakeLeg leg;
  FakeJob job;
  FakeJobAccess access;
  FakeManager manager{&access};
  FakeWatcher watcher;
  std::vector<std::unique_ptr<Route>> routes;
  RouteFollower follower;
};

//          (400,400)
//              |  segment 2: destination segment, target at (400,380)
//          (400,200)
//              |  segment 1: the manoeuvre (a left turn onto it)
//  (0,0) --- (400,0)  segment 0
TEST_F(FollowerTest, SimulatedDriveThroughATurnToArrival) {
  Route* route = AddLeg({{{Pt(0, 0), Pt(200, 0), Pt(400, 0)}},
                         {{Pt(400, 0), Pt(400, 200)}, 2, 0, true},
                         {{Pt(400, 200), Pt(400, 400)}, 2, RouteSegmentFlags::kDestination}},
                        Pt(400, 380));
  Start();
  EXPECT_EQ(follower.followState, RouteFollower::kStateNotFollowing);
  std::vector<PositionSample> drive;
  for (int x = 10; x <= 390; x += 10) drive.push_back(S(x, 0, 90));
  for (int y = 10; y <= 400; y += 10) drive.push_back(S(400, y, 0));

  std::vector<int> states;
  int reachedAt = -1;
  bool arrivedWithin40 = false;
  for (std::size_t i = 0; i < drive.size() && reachedAt < 0; ++i) {
    states.push_back(follower.Update(drive[i]));
    bool near = false;
    bool reached = false;
    arrivedWithin40 = follower.CheckWaypointReached(&near, &reached);
    if (reached) reachedAt = static_cast<int>(i);
  }
  // Taken at the first sample, accepted at the second (two good evaluations after a new route).
  ASSERT_GE(states.size(), 3u);
  EXPECT_EQ(states[0], RouteFollower::kStateNotFollowing);
  EXPECT_EQ(states[1], RouteFollower::kStateOnRoute);
  EXPECT_EQ(follower.activeRoute, route);
  EXPECT_EQ(follower.routeStartSample.mapPosition, Pt(10, 0));
  // On the destination segment the arrival test ends the following at once.
  ASSERT_GE(reachedAt, 0);
  EXPECT_EQ(route->position.currentSegment, 2);
  EXPECT_EQ(drive[reachedAt].mapPosition, Pt(400, 200));
  EXPECT_FALSE(arrivedWithin40);  // 180 m before the target
  EXPECT_EQ(follower.followState, RouteFollower::kStateNotFollowing);
  EXPECT_EQ(route->arrived, 1);
  // Each update writes the vehicle's place on the route while readers (the route layer, the
  // guidance) may read it: with the route held exclusively, never only shared.
  EXPECT_GE(static_cast<CountingRwLock*>(route->GetLock())->exclusiveTaken, static_cast<int>(states.size()));
  EXPECT_EQ(static_cast<CountingRwLock*>(route->GetLock())->exclusive, 0);
  for (std::size_t i = 2; i < states.size(); ++i) EXPECT_EQ(states[i], RouteFollower::kStateOnRoute) << i;
  // The turn was passed once; the leg was told with the route lock let go every time.
  EXPECT_EQ(leg.Count("OnManoeuvrePassed"), 1);
  EXPECT_GT(leg.Count("OnPositionAdvanced"), 0);
  EXPECT_EQ(leg.Count("RequestRecalculation"), 0);
  EXPECT_EQ(leg.callsUnderRouteLock, 0);
  EXPECT_EQ(static_cast<CountingRwLock*>(route->GetLock())->shared, 0);
  // Afterwards updates only keep the sample.
  const MapPoint matched = follower.matchedPoint;
  EXPECT_EQ(follower.Update(S(400, 300, 0)), RouteFollower::kStateNotFollowing);
  EXPECT_EQ(follower.lastSample.mapPosition, Pt(400, 300));
  EXPECT_EQ(follower.matchedPoint, matched);
  EXPECT_EQ(route->position.currentSegment, 2);
  EXPECT_EQ(access.lent, 0);
}

TEST_F(FollowerTest, OffRouteDistanceByRoadClassAndWideTolerance) {
  struct Case {
    int roadClass;
    bool wide;
    int gap;       // metres between the two segments
    int distance;  // the vehicle's distance beside the road
    bool staysOn;
  } cases[] = {
      {0, false, 0, 65, true},   {0, false, 0, 66, false},  {1, false, 0, 66, false},
      {2, false, 0, 55, true},   {3, false, 0, 56, false},  {4, false, 0, 45, true},
      {5, false, 0, 46, false},  {6, false, 0, 40, true},   {7, false, 0, 41, false},
      {0, true, 0, 465, true},   {1, true, 0, 466, false},  {2, true, 0, 455, true},
      {3, true, 0, 355, true},   {3, true, 0, 356, false},  {4, true, 0, 345, true},
      {6, true, 0, 341, false},  {7, true, 0, 340, true},
      // A gap of 7 m after the segment allows 5 units of 1.4 m more; 6 m allow only 4.
      {2, false, 7, 60, true},   {2, false, 6, 60, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "class " << c.roadClass << (c.wide ? " wide" : "") << " gap " << c.gap
                                    << " at " << c.distance << " m");
    NewCase();
    AddStraightLeg(c.roadClass, c.wide ? RouteSegmentFlags::kWideTolerance : 0, c.gap);
    Start();
    ASSERT_TRUE(Acquire(100, 0, 90));
    const int state = follower.Update(S(300, c.distance, 90));
    if (c.staysOn) {
      EXPECT_EQ(state, RouteFollower::kStateOnRoute);
      EXPECT_EQ(follower.onRoute, 1);
      EXPECT_EQ(leg.Count("RequestRecalculation"), 0);
    } else {
      // Off at the first update: evaluated again, and rerouted at once since the vehicle has moved.
      EXPECT_EQ(state, RouteFollower::kStateOffRoute);
      EXPECT_EQ(leg.Count("RequestRecalculation"), 1);
      EXPECT_EQ(follower.awaitingRoute, 1);
      EXPECT_EQ(follower.rerouteBlocked, 1);
      EXPECT_EQ(follower.distanceFromRoute, c.distance);
    }
  }
}

// A car that drives on where the route turns has left the route some metres past the junction,
// not only once it is the off-route distance (55 m on class 2) away from the segment's end: until
// then guidance showed the turn it missed at "0 m". The route runs east to (400, 0), then turns
// north, goes straight on or turns back west (where a driver drives on to find a place to turn
// round); the car drives 10 m a fix.
TEST_F(FollowerTest, ACarDrivenOnPastATurnLeavesTheRouteSoonAfterIt) {
  struct Case {
    const char* what;
    MapPoint after;  // the route's second segment runs from (400, 0) to here
    bool carTurns;   // the car turns north at (400, 0)
    int offAt;       // the first metre past the junction (east or north) at which it is off the route; -1 never
  } cases[] = {
      {"driven straight on past the turn", Pt(400, 400), false, 30},
      {"the turn taken", Pt(400, 400), true, -1},
      {"driven straight on where the route does too", Pt(800, 0), false, -1},
      {"driven on where the route turns back", Pt(0, 0), false, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewCase();
    const MapPoint after = c.after;
    AddLeg({{{Pt(0, 0), Pt(400, 0)}, 2, 0, after != Pt(800, 0)},
            {{Pt(400, 0), after}, 2, RouteSegmentFlags::kDestination}},
           after);
    Start();
    ASSERT_TRUE(Acquire(200, 0, 90));
    for (int x = 210; x <= 400; x += 10) ASSERT_EQ(follower.Update(S(x, 0, 90)), RouteFollower::kStateOnRoute) << x;
    int offAt = -1;
    for (int past = 10; past <= 100 && offAt < 0; past += 10) {
      const PositionSample sample = c.carTurns ? S(400, past, 0) : S(400 + past, 0, 90);
      if (follower.Update(sample) == RouteFollower::kStateOffRoute) offAt = past;
    }
    EXPECT_EQ(offAt, c.offAt);
    EXPECT_EQ(leg.Count("RequestRecalculation"), c.offAt < 0 ? 0 : 1);
  }
}

// The vehicle stands 100 m beside the road when the route is taken; a reroute is asked for only
// once it has moved 15 m in x or y, turned by 90 degrees or more, or its heading validity changed.
TEST_F(FollowerTest, RerouteOnlyAfterMovingFifteenMetresOrTurning) {
  struct Case {
    const char* what;
    int dx, dy, heading;
    bool reroute;
  } cases[] = {
      {"standing still", 0, 0, 90, false},
      {"14 m east", 14, 0, 90, false},
      {"15 m east", 15, 0, 90, true},
      {"15 m west", -15, 0, 90, true},
      {"15 m north", 0, 15, 90, true},
      {"turned by 89 degrees", 0, 0, 179, false},
      {"turned by 90 degrees", 0, 0, 180, true},
      {"heading lost", 0, 0, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewCase();
    AddStraightLeg();
    Start();
    follower.Update(S(500, 100, 90));
    ASSERT_NE(Active(), nullptr);
    for (int i = 0; i < 12; ++i) follower.Update(S(500 + c.dx, 100 + c.dy, c.heading));
    EXPECT_EQ(leg.Count("RequestRecalculation"), c.reroute ? 1 : 0);
    EXPECT_EQ(follower.rerouteBlocked, c.reroute ? 1 : 0);
    // Never on the route: the request does not change the state.
    EXPECT_EQ(follower.followState, RouteFollower::kStateNotFollowing);
  }
}

// After it left the route the vehicle needs requiredStreak good evaluations to be back: the
// requirement drops by 2 with each good evaluation not yet enough, and grows by 1 with each update
// that stays off the route.
TEST_F(FollowerTest, ReturnHysteresis) {
  struct Case {
    int required;
    int goodUpdates;
  } cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 3}, {5, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "required " << c.required);
    NewCase();
    AddStraightLeg();
    Start();
    ASSERT_TRUE(Acquire(10, 0, 90));
    follower.onRoute = 0;
    follower.onRouteStreak = 0;
    follower.requiredStreak = c.required;
    int updates = 0;
    while (follower.onRoute == 0 && updates < 10) follower.Update(S(20 + ++updates, 0, 90));
    EXPECT_EQ(updates, c.goodUpdates);
  }
}

// Heading 150 on a road heading east fails the heading test (55 degrees on the route, 30 off it);
// the distance test passes. The vehicle stays within 15 m of where it took the route and keeps a
// heading within 90 degrees of the one it had then, so no reroute is asked for.
TEST_F(FollowerTest, BadHeadingsOnTheRoad) {
  AddStraightLeg();
  Start();
  ASSERT_TRUE(Acquire(10, 0, 90));  // at x = 10 and 11
  // Shortly after taking the route one bad heading puts the vehicle off, one good one back.
  follower.Update(S(12, 0, 150));
  EXPECT_EQ(follower.onRoute, 0);
  EXPECT_EQ(follower.distanceOk, 1);
  EXPECT_EQ(follower.headingOk, 0);
  follower.Update(S(13, 0, 90));
  EXPECT_EQ(follower.onRoute, 1);
  // Settled on the route (more than 5 good evaluations): two bad headings are tolerated, not three.
  for (int x = 14; x < 22; ++x) follower.Update(S(x, 0, 90));
  ASSERT_GT(follower.onRouteStreak, 5);
  std::vector<int> onRoute;
  std::vector<int> tolerated;
  for (int x = 22; x < 25; ++x) {
    follower.Update(S(x, 0, 150));
    onRoute.push_back(follower.onRoute);
    tolerated.push_back(follower.headingTolerated);
  }
  EXPECT_EQ(onRoute, (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(tolerated, (std::vector<int>{1, 1, 0}));
  EXPECT_EQ(leg.Count("RequestRecalculation"), 0);
  EXPECT_EQ(follower.followState, RouteFollower::kStateOnRoute);
}

TEST_F(FollowerTest, RerouteRoundTrip) {
  Route* first = AddStraightLeg();
  Start();
  ASSERT_TRUE(Acquire(10, 0, 90));
  ASSERT_EQ(job.Holds(first), 1);
  EXPECT_EQ(follower.Update(S(100, 200, 90)), RouteFollower::kStateOffRoute);
  EXPECT_EQ(leg.requester, static_cast<RerouteResultListener*>(&follower));
  // While the new route is calculated the old one is only matched against.
  const int evaluations = follower.acceptedCount;
  EXPECT_EQ(follower.Update(S(110, 200, 90)), RouteFollower::kStateOffRoute);
  EXPECT_EQ(follower.acceptedCount, evaluations);
  EXPECT_EQ(leg.Count("RequestRecalculation"), 1);
  EXPECT_EQ(job.Holds(first), 1);  // the route handed out again was given back at once

  // The result arrives; the leg replaces its route.
  follower.OnRerouteResult(1);
  EXPECT_EQ(follower.rerouteAccepted, 1);
  EXPECT_EQ(follower.rerouteBlocked, 0);
  follower.OnRerouteResult(1);  // a second result is ignored
  auto second = MakeFollowRoute(&leg, {{{Pt(100, 200), Pt(1100, 200)}}}, Pt(1100, 200), 7);
  job.routes[0] = second.get();
  ASSERT_NE(job.lastHolder, nullptr);
  watcher.calls.clear();
  job.lastHolder->OnRouteSuperseded(first);
  EXPECT_EQ(follower.fetchRoute, 1);
  EXPECT_EQ(follower.Update(S(120, 200, 90)), RouteFollower::kStateOnRoute);
  EXPECT_EQ(Active(), second.get());
  EXPECT_EQ(follower.rerouteTaken, 1);
  EXPECT_EQ(follower.rerouteAccepted, 0);
  EXPECT_EQ(follower.awaitingRoute, 0);
  EXPECT_EQ(follower.routeRefSeen, 7);
  EXPECT_EQ(follower.routeStartSample.mapPosition, Pt(120, 200));
  EXPECT_EQ(job.Holds(first), 0);
  EXPECT_EQ(job.Holds(second.get()), 1);
  EXPECT_EQ(watcher.calls, (std::vector<std::string>{"ClearAllMarks", "EvaluateAll"}));
  follower.Shutdown();  // lets go of the route before it is deleted
  EXPECT_EQ(job.Holds(second.get()), 0);
}

TEST_F(FollowerTest, RefusedReroutes) {
  struct Case {
    int answer;
    std::int32_t state;
    std::uint8_t awaiting;
  } cases[] = {
      {RouteListener::kAlreadyRecalculating, RouteFollower::kStateOffRoute, 1},
      {RouteListener::kNotPossible, RouteFollower::kStateNotFollowing, 0},
      {RouteListener::kLegFinished, RouteFollower::kStateNotFollowing, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    NewCase();
    AddStraightLeg();
    leg.answer = c.answer;
    Start();
    ASSERT_TRUE(Acquire(10, 0, 90));
    EXPECT_EQ(follower.Update(S(100, 200, 90)), c.state);
    EXPECT_EQ(follower.awaitingRoute, c.awaiting);
    EXPECT_EQ(follower.rerouteBlocked, 0);
  }
}

TEST_F(FollowerTest, RouteEvents) {
  Route* route = AddStraightLeg();
  auto other = MakeFollowRoute(&leg, {{{Pt(0, 0), Pt(10, 0)}}}, Pt(10, 0), 9);
  Start();
  ASSERT_TRUE(Acquire(10, 0, 90));
  ASSERT_EQ(follower.followState, RouteFollower::kStateOnRoute);

  // Events about another route only clear the rectangle.
  follower.routeRect = IntRect(1, 2, 3, 0);
  follower.OnRouteDeleted(other.get());
  follower.OnRouteUpdated(other.get());
  EXPECT_EQ(follower.routeRect, IntRect());
  EXPECT_EQ(follower.followState, RouteFollower::kStateOnRoute);
  EXPECT_EQ(Active(), route);
  EXPECT_EQ(follower.fetchRoute, 0);

  // A reset of the route: fetched again, following continues off the route until accepted.
  RouteHolder* holder = follower.GetRouteHolder();
  holder->OnRouteSuperseded(route);
  EXPECT_EQ(follower.followState, RouteFollower::kStateOffRoute);
  EXPECT_EQ(follower.fetchRoute, 1);
  EXPECT_EQ(follower.requiredStreak, 3);
  holder->OnRouteDeleted(route);  // the leg's own deletion notice means nothing here
  EXPECT_EQ(Active(), route);

  // The route taken away: following ends and the traffic marks go at the next update.
  watcher.calls.clear();
  holder->OnRouteRemoved(route);
  EXPECT_EQ(Active(), nullptr);
  EXPECT_EQ(follower.followState, RouteFollower::kStateNotFollowing);
  // The leg dropped the route with every hold on it and deletes it: nothing goes back to it.
  EXPECT_EQ(job.Holds(route), 1);
  job.routes[0] = nullptr;
  EXPECT_EQ(follower.Update(S(20, 0, 90)), RouteFollower::kStateNotFollowing);
  EXPECT_EQ(watcher.calls, std::vector<std::string>{"ClearAllMarks"});

  // The route job ends: nothing is followed any more.
  follower.OnRouteEnded(1, 1);
  EXPECT_EQ(follower.stopped, 1);
  EXPECT_EQ(follower.followState, RouteFollower::kStateNone);
  EXPECT_EQ(follower.Update(S(30, 0, 90)), RouteFollower::kStateNone);
}

// Segments of 4 m with the wide tolerance (455 m off the road for class 2): a sample 200 m along
// lies beyond the 75 m that one advance looks ahead, so the follower advances several times within
// one update, each time telling the leg with the route lock let go.
TEST_F(FollowerTest, AdvancesOverShortSegmentsWithinOneUpdate) {
  std::vector<Seg> segs;
  for (int i = 0; i < 100; ++i) {
    segs.push_back({{Pt(4 * i, 0), Pt(4 * i + 4, 0)}, 2, RouteSegmentFlags::kWideTolerance, i % 10 == 9});
  }
  Route* route = AddLeg(segs, Pt(400, 0));
  Start();
  ASSERT_TRUE(Acquire(1, 0, 90));
  leg.Clear();
  ASSERT_EQ(route->position.currentSegment, 0);
  follower.Update(S(202, 0, 90));
  EXPECT_EQ(route->position.currentSegment, 50);
  EXPECT_GE(leg.Count("OnManoeuvrePassed") + leg.Count("OnPositionAdvanced"), 3);
  EXPECT_GE(leg.Count("OnManoeuvrePassed"), 1);
  EXPECT_EQ(leg.callsUnderRouteLock, 0);
  EXPECT_EQ(follower.followState, RouteFollower::kStateOnRoute);
}

TEST_F(FollowerTest, BearingToTheRouteAhead) {
  EXPECT_EQ(follower.GetBearingToRouteAhead(), 0);  // no heading yet
  follower.lastSample = S(0, 0, 90);
  EXPECT_EQ(follower.GetBearingToRouteAhead(), 367);  // no route
  AddLeg({{{Pt(0, 0), Pt(100, 0)}}, {{Pt(100, 0), Pt(1000, 0)}}}, Pt(1000, 0));
  Start();
  ASSERT_TRUE(Acquire(10, 0, 90));
  EXPECT_EQ(follower.GetBearingToRouteAhead(), 0);  // straight ahead
  follower.Update(S(12, 0, 0));                     // facing north
  EXPECT_EQ(follower.GetBearingToRouteAhead(), 90);
  follower.Update(S(12, 0, -1));
  EXPECT_EQ(follower.GetBearingToRouteAhead(), 0);
}

TEST_F(FollowerTest, MatchedPositionAndTarget) {
  MapPoint point;
  std::uint8_t valid = 0;
  std::int16_t heading = 0;
  EXPECT_FALSE(follower.GetMatchedPosition(&point, &valid, &heading));
  manager.hasSample = true;
  manager.sample = S(5, 6, 45);
  ASSERT_TRUE(follower.GetMatchedPosition(&point, &valid, &heading));
  EXPECT_EQ(point, Pt(5, 6));
  EXPECT_EQ(heading, 45);
  EXPECT_FALSE(follower.GetMatchedPosition(nullptr, &valid, &heading));

  AddStraightLeg();
  EXPECT_TRUE(follower.GetTargetPoint(&point));  // the job's leg end without a route
  EXPECT_EQ(point, Pt(2000, 0));
  Start();
  ASSERT_TRUE(Acquire(10, 3, 90));
  ASSERT_TRUE(follower.GetMatchedPosition(&point, &valid, &heading));
  EXPECT_EQ(point.y, 0);  // on the road, not beside it
  EXPECT_EQ(valid, 1);
  EXPECT_EQ(heading, 90);
}

TEST_F(FollowerTest, LegHandOver) {
  Route* first = AddLeg({{{Pt(0, 0), Pt(500, 0)}, 2, RouteSegmentFlags::kDestination}}, Pt(480, 0));
  Route* second = AddLeg({{{Pt(500, 0), Pt(500, 500)}, 2, RouteSegmentFlags::kDestination}}, Pt(500, 480));
  Start();
  ASSERT_TRUE(Acquire(10, 0, 90));
  EXPECT_EQ(Active(), first);
  follower.Update(S(470, 0, 90));
  bool near = false;
  bool reached = false;
  EXPECT_TRUE(follower.CheckWaypointReached(&near, &reached));  // 10 m before the stop-over
  EXPECT_TRUE(reached);

  // The guidance finishes the leg; the job moves on to the next one.
  leg.Clear();
  EXPECT_FALSE(follower.OnLegFinished(false));
  EXPECT_EQ(leg.calls, std::vector<std::string>{"OnLegFinished"});
  EXPECT_EQ(follower.legCounter, 1);
  EXPECT_EQ(follower.followState, RouteFollower::kStateOffRoute);
  EXPECT_EQ(Active(), nullptr);
  EXPECT_EQ(job.Holds(first), 0);
  job.currentLeg = 1;
  follower.Update(S(500, 10, 0));
  EXPECT_EQ(Active(), second);
  EXPECT_EQ(follower.Update(S(500, 11, 0)), RouteFollower::kStateOnRoute);

  // The last leg: following stops.
  EXPECT_TRUE(follower.OnLegFinished(true));
  EXPECT_EQ(follower.stopped, 1);
  EXPECT_EQ(follower.followState, RouteFollower::kStateNotFollowing);
  EXPECT_EQ(follower.clearGuidance, 1);
  EXPECT_EQ(follower.Update(S(500, 20, 0)), RouteFollower::kStateNotFollowing);
  EXPECT_EQ(follower.clearGuidance, 0);
}

TEST_F(FollowerTest, TrafficOnTheRoute) {
  CountingLock guidanceLock;  // outlives the snapshot, whose destruction takes it
  GuidanceInfo guidance;
  guidance.lock = &guidanceLock;
  TrafficMessageStore store;
  guidance.trafficStore = &store;
  follower.SetGuidanceInfo(&guidance);

  auto message = std::make_unique<TrafficMessage>();
  message->id = 5;
  message->detail = std::make_unique<TrafficMessageDetail>();
  message->detail->links.Add(0x200);  // the second segment's link
  message->detail->blocks[1] = 1;     // the key of the route's section
  IntPair affected;
  affected.first = 0x200;
  affected.second = 1000;
  message->detail->routeLinks.AddTail(affected);  // as the route calculation found it
  TrafficChangeSet changes;
  store.AddMessage(message.get(), changes);

  // The route was calculated around message 5: it is tested as soon as the route is taken.
  Route* route = AddStraightLeg();
  route->trafficChecked = 0;
  route->trafficMessageId = 5;
  Start();
  follower.Update(S(10, 0, 90));
  EXPECT_EQ(route->trafficChecked, 1);
  EXPECT_EQ(route->trafficMessageId, 0);
  EXPECT_EQ(guidance.trafficNotice, 1);
  EXPECT_EQ(message->detail->onRoute, 1);
  EXPECT_EQ(message->detail->nearestElement, 1);
  EXPECT_EQ(watcher.calls, (std::vector<std::string>{"ClearAllMarks", "Notify 0", "EvaluateAll"}));
  EXPECT_EQ(guidanceLock.held, 0);

  // Already on the route: not newly found.
  EXPECT_FALSE(follower.CheckTrafficOnRoute(message.get(), 0));
  message->detail->onRoute = 0;
  EXPECT_TRUE(follower.CheckTrafficOnRoute(message.get(), 0));
  ASSERT_EQ(message->detail->routeLinks.GetCount(), 1);
  EXPECT_EQ(message->detail->routeLinks.GetHead().first, 0x200);
  EXPECT_EQ(message->detail->routeLinks.GetHead().second, 1000);

  // Driving onto a segment beyond the message's first affected one clears its marks.
  message->detail->nearestElement = 0;
  store.nextOnRoute = message.get();
  ASSERT_TRUE(Acquire(900, 0, 90));
  watcher.calls.clear();
  follower.Update(S(1010, 0, 90));
  ASSERT_EQ(route->position.currentSegment, 1);
  EXPECT_EQ(watcher.calls, std::vector<std::string>{"ClearMarks 5"});
  EXPECT_EQ(guidanceLock.held, 0);
  guidance.trafficStore = nullptr;
  follower.SetGuidanceInfo(nullptr);
}

// The route layer is switched on at Init, handed the manager's job access, and let go at shutdown.
class StubRouteLayer : public MapQueryProvider, public RouteSourceClient {
 public:
  void GetLevels(int, const LayerViewParams&, std::uint16_t& a, std::uint16_t& b, LevelList& l) override {
    a = b = 0;
    l.clear();
  }
  std::uint32_t GetId() const override { return 7; }
  void ReleaseClient(RouteJobAccess* s) override { sources.push_back(s); }
  std::vector<RouteJobAccess*> sources;
};

TEST(FollowerWiringTest, RouteLayerAndRoutingManager) {
  ComponentRegistry registry(nullptr);
  StubRouteLayer layer;
  registry.SetAt(7, &layer);
  CountingLockFactory factory;
  FakeJobAccess access;
  FakeManager manager(&access);
  FakeManager other(&access);
  RouteFollower follower;
  follower.SetRegistry(&registry);
  follower.Init(&factory);
  EXPECT_EQ(factory.locks.size(), 2u);
  EXPECT_EQ(layer.GetState(), MapQueryProvider::kStateIdle);
  ASSERT_EQ(registry.activeIds.GetSize(), 1);
  EXPECT_EQ(registry.activeIds[0], 7u);

  follower.AttachRoutingManager(&manager);
  EXPECT_EQ(follower.GetRouteJobInterface(), &access);
  EXPECT_EQ(access.listeners.size(), 1u);
  EXPECT_EQ(manager.activations, 1);
  EXPECT_EQ(follower.GetManagerState(), 1);
  follower.AttachRoutingManager(&manager);  // the same manager again changes nothing
  EXPECT_EQ(manager.activations, 1);
  follower.AttachRoutingManager(&other);
  EXPECT_EQ(manager.deactivations, 1);
  EXPECT_EQ(other.activations, 1);
  EXPECT_EQ(access.listeners.size(), 1u);

  follower.Shutdown();
  EXPECT_EQ(layer.sources, (std::vector<RouteJobAccess*>{&access, &access, nullptr}));
  EXPECT_EQ(registry.activeIds.GetSize(), 0);
  EXPECT_EQ(layer.GetState(), MapQueryProvider::kStateOff);
}

}  // namespace
