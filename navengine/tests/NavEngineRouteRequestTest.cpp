// A route request through the engine interface on a drawn town map in the host's map folder: the
// request manager (route job 7) has the destination resolved by the engine's resolver, the routing
// manager calculates the route from the vehicle's position, and the request ends with the route
// handed to guidance and the destination kept for the next start.
//
// The town: 6 x 6 nodes 1000 apart, two-way roads, blocks of 2 x 2 nodes; the vehicle drives on
// the bottom road, the destination lies in the middle of the top road's first stretch. A main road
// (level 2) lies east of the town.
//
//   y=5000  +-D--+----+----+----+----+
//           |    |    |    |    |    |
//           ...
//   y=0     +----V----+----+----+----+
//          x=0                     x=5000
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/MainThreadCallQueue.h"
#include "engine/DateTime.h"
#include "engine/GpsFix.h"
#include "engine/IdList.h"
#include "engine/MapPoint.h"
#include "engine/ScopedLock.h"
#include "navengine/NavEngine.h"
#include "navengine/TrafficMessageExpiry.h"
#include "navengine/TrafficOnRouteCheck.h"
#include "navengine/TrafficRouteWatcher.h"
#include "guidance/GuidanceInfo.h"
#include "routing/DestinationList.h"
#include "routing/DestinationRecord.h"
#include "routing/Route.h"
#include "routing/RouteSegment.h"
#include "routing/follow/RouteFollower.h"
#include "routing/follow/SharedRouteLock.h"
#include "routing/job/JobRouteLeg.h"
#include "routing/job/RouteJob.h"
#include "routing/job/RoutingManager.h"
#include "routing/leg/RouteLeg.h"
#include "routing/request/RouteRequestManager.h"
#include "support/EngineOnHost.h"
#include "support/RequestStatus.h"
#include "tools/mapwriter/MapFileWriter.h"
#include "tools/mapwriter/RoutingNetworkWriter.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageStore.h"
#include "traffic/sources/SegmentItem.h"
#include "traffic/sources/SegmentResolver.h"
#include "traffic/sources/SegmentTrafficSource.h"
#include "traffic/sources/TrafficInfoHub.h"

namespace {

constexpr int kSize = 6;
constexpr int kSpacing = 1000;

std::vector<std::uint8_t> TownMapFile() {
  RoutingNetworkWriter net;
  net.SetCellSize(0, 2 * kSpacing);
  std::vector<int> nodes;
  for (int r = 0; r < kSize; ++r) {
    for (int c = 0; c < kSize; ++c) nodes.push_back(net.AddNode(c * kSpacing, r * kSpacing));
  }
  const RoadSpec road{};
  for (int r = 0; r < kSize; ++r) {
    for (int c = 0; c + 1 < kSize; ++c) net.AddLink(nodes[r * kSize + c], nodes[r * kSize + c + 1], 0, road);
  }
  for (int r = 0; r + 1 < kSize; ++r) {
    for (int c = 0; c < kSize; ++c) net.AddLink(nodes[r * kSize + c], nodes[(r + 1) * kSize + c], 0, road);
  }
  // A main road away from the town: the resolver looks for the blocks of destinations from road
  // level 2 up.
  net.SetCellSize(2, 10 * kSpacing);
  net.AddLink(net.AddNode(8 * kSpacing, 0), net.AddNode(9 * kSpacing, 0), 2, road);
  MapFileWriter file;
  file.SetRegion(3, 0);
  file.AddCountry(49);
  file.SetLevelCount(6);
  if (!net.Write(file)) return {};
  file.SetCounts(static_cast<std::int32_t>(net.GetBlocks().size()), 0);
  return file.Build();
}

class NavEngineRouteRequestTest : public ::testing::Test {
 protected:
  NavEngineRouteRequestTest() : h(TownMapFile()) {}

  void SetUp() override {
    engine = h.Create();
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(engine->GetMapFileSet().GetInfo()->IsUsable());
    // The destination must be found on the drawn map before a route to it can be asked for.
    auto* requests = dynamic_cast<RouteRequestManager*>(engine->GetRouteJob(7));
    ASSERT_NE(requests, nullptr);
    ASSERT_TRUE(requests->SetDestination(DestinationAt(500, 5000)));
    ASSERT_TRUE(WaitUntil([&] { return Status().state != RouteRequestManager::kRunning; })) << Status();
  }

  StatusView Status() { return StatusOf(engine); }

  // Asks the request manager (route job 7) for a route to the destination; true once its job
  // started (the request then waits for the user's confirmation).
  bool StartRequest(RouteRequestManager* requests, const RouteOptions& options = RouteOptions()) {
    DestinationList list;
    list.AddCopy(DestinationAt(500, 5000));
    if (!requests->StartWithDestinations(list, options, false)) return false;
    return WaitUntil([&] {
      GuidanceInfo* info = engine->GetGuidanceInfo();
      ScopedLock hold(info->lock);
      return requests->jobStarted;
    });
  }

  // The vehicle at (x, y) heading east. The test map lies at the null island, which the receiver
  // filters drop: the position goes in the way a simulation puts it in, past the filters.
  void PositionAt(int x, int y) {
    GpsFix fix;
    fix.latitude = LatitudeOf(y);
    fix.latitudeValid = 1;
    fix.longitude = LongitudeOf(x);
    fix.longitudeValid = 1;
    fix.mercatorX = x;
    fix.mercatorY = y;
    fix.course = 90;
    fix.courseValid = 1;
    fix.speed = 30;
    fix.speedValid = 1;
    fix.fixKind = 2;
    fix.satellites = 8;
    fix.satellitesValid = 1;
    engine->GetPositionDispatcher()->InjectFix(&fix);
  }

  // Positions along the bottom road until the status leaves state 1 (or the time is up).
  bool DriveUntilSettled() {
    int x = 300;
    return WaitUntil([&] {
      if (Status().state != RouteRequestManager::kRunning) return true;
      PositionAt(x, 0);
      x = x < 700 ? x + 5 : 300;
      return false;
    });
  }

  // Calculates the route to the destination (confirmed at once) and drives on until the follower
  // matched the vehicle on it. False (with the reason reported) when that does not happen.
  bool FollowARoute(RouteRequestManager* requests, const RouteOptions& options) {
    if (!StartRequest(requests, options)) return false;
    requests->ContinueRequest();
    if (!DriveUntilSettled() || Status().state != RouteRequestManager::kReady) {
      ADD_FAILURE() << "no route: " << Status();
      return false;
    }
    RouteFollower& follower = engine->GetFollower();
    // The vehicle moves on only once the follower has seen its last position: positions handed to
    // the dispatcher replace each other, so on a busy machine a vehicle moved at the test's pace
    // would jump along the road (and past the stretch the tests put their messages on).
    int x = 400;
    const bool matched = WaitUntil([&] {
      int seen = 0;
      {
        ScopedLock hold(follower.lock.get());
        if (follower.activeRoute != nullptr && follower.onRoute != 0) return true;
        seen = follower.lastSample.mapPosition.x;
      }
      if (seen == x && x < 700) x += 5;
      PositionAt(x, 0);
      return false;
    });
    if (!matched) ADD_FAILURE() << "the vehicle was never matched on its route";
    engine->WaitForRouteFollower();
    // Guidance starts on its own thread after the hand-over; the traffic watchers test messages
    // only while it runs.
    const bool guiding = WaitUntil([&] {
      GuidanceInfo* info = engine->GetGuidanceInfo();
      ScopedLock hold(info->lock);
      return info->guidanceRunning != 0;
    });
    if (!guiding) ADD_FAILURE() << "guidance never started on the route";
    return matched && guiding;
  }

  // Takes the snapshot's lock at a moment when no guidance update is open, so that a change made
  // under it is an update of its own whose listeners run before the lock is let go. The position
  // thread's update lets go of the lock just before it ends: a change made in that gap joins that
  // update, and its listeners run later, on the position thread. False (with the lock not held)
  // when no such moment came.
  bool HoldBetweenUpdates(std::unique_ptr<ScopedLock>& hold) {
    GuidanceInfo* info = engine->GetGuidanceInfo();
    return WaitUntil([&] {
      hold = std::make_unique<ScopedLock>(info->lock);
      if (info->GetUpdateDepth() == 0) return true;
      hold.reset();
      return false;
    });
  }

  std::uint32_t Stored(const char16_t* name) {
    std::uint32_t value = 0;
    EXPECT_TRUE(h.settings.Number(u"Wendra_ZAMServiceAgent", name, value)) << "no value";
    return value;
  }

  EngineOnHost h;
  NavEngine* engine = nullptr;
};

TEST_F(NavEngineRouteRequestTest, ADestinationListConfirmedByTheUserEndsWithTheRouteHandedToGuidance) {
  // The destination alone was found (SetUp) without a route: one destination, or candidates.
  EXPECT_TRUE(Status().state == RouteRequestManager::kFound || Status().state == RouteRequestManager::kCandidates)
      << Status();
  RouteJobApi* job = nullptr;
  EXPECT_FALSE(engine->GetRoutingManager()->GetCurrentJob(&job));
  auto* requests = dynamic_cast<RouteRequestManager*>(engine->GetRouteJob(7));
  ASSERT_NE(requests, nullptr);
  DestinationList list;
  list.AddCopy(DestinationAt(500, 5000));
  RouteOptions options;
  ASSERT_TRUE(requests->StartWithDestinations(list, options, false));
  // The request waits for the user's confirmation; the destination is resolved meanwhile.
  EXPECT_EQ(Status().state, RouteRequestManager::kRunning);
  EXPECT_EQ(Status().code, RouteRequestManager::kConfirm);
  ASSERT_TRUE(WaitUntil([&] {
    GuidanceInfo* info = engine->GetGuidanceInfo();
    ScopedLock hold(info->lock);
    return requests->jobStarted || Status().state != RouteRequestManager::kRunning;
  }));
  ASSERT_EQ(Status().state, RouteRequestManager::kRunning) << Status();
  requests->ContinueRequest();
  EXPECT_EQ(Status().code, RouteRequestManager::kCalculating);

  ASSERT_TRUE(DriveUntilSettled()) << Status();
  EXPECT_EQ(Status().state, RouteRequestManager::kReady) << Status();
  EXPECT_EQ(Status().code, RouteRequestManager::kNoStep);
  EXPECT_EQ(engine->GetGuidanceInfo()->lastSuccessfulRequest, requests);
  EXPECT_EQ(engine->GetGuidanceInfo()->activeRequest, nullptr);

  // The destination and the time of the request are kept for the next start.
  EXPECT_NE(Stored(u"DestRequestTime"), 0u);
  EXPECT_EQ(Stored(u"DestServiceID"), 7u);
  DestinationRecord restored;
  std::uint32_t age = 1000;
  EXPECT_TRUE(requests->RestoreServiceRequest(restored, age));
  EXPECT_LT(age, 60u);
  EXPECT_NEAR(restored.latitude, LatitudeOf(5000), 1e-4);
  EXPECT_NEAR(restored.longitude, LongitudeOf(500), 1e-4);
}

TEST_F(NavEngineRouteRequestTest, ARouteRequestWithoutConfirmationNeverCalculates) {
  auto* requests = dynamic_cast<RouteRequestManager*>(engine->GetRouteJob(7));
  ASSERT_NE(requests, nullptr);
  ASSERT_TRUE(StartRequest(requests));
  for (int i = 0; i < 50; ++i) PositionAt(400 + i, 0);
  engine->WaitForRouteFollower();
  EXPECT_EQ(Status().state, RouteRequestManager::kRunning);
  EXPECT_EQ(Status().code, RouteRequestManager::kConfirm);
  // Another request is refused while this one is active.
  EXPECT_FALSE(requests->SetDestination(DestinationAt(500, 5000)));
  EXPECT_EQ(Status().code, RouteRequestManager::kConfirm);
}

// The options the legs of the routing manager's running job hold for their next calculation;
// none without a running job.
std::vector<RouteOptions> RunningLegOptions(RoutingManager* routing) {
  std::vector<RouteOptions> options;
  RouteJobApi* job = nullptr;
  if (!routing->GetCurrentJob(&job)) return options;
  if (auto* routeJob = dynamic_cast<RouteJob*>(job)) {
    for (int i = 0; i < routeJob->GetLegCount(); ++i) {
      auto* leg = dynamic_cast<JobRouteLeg*>(routeJob->GetLeg(i));
      if (leg != nullptr && leg->GetLeg() != nullptr) options.push_back(leg->GetLeg()->GetOptions());
    }
  }
  routing->ReleaseJob(&job);
  return options;
}

// The traffic policy handed to a request: its four traffic options change under the guidance lock
// and the rest stay; with a job running, its legs' next calculations take the request's options.
TEST_F(NavEngineRouteRequestTest, NewTrafficOptionsReachTheRequestAndTheLegsOfItsRunningJob) {
  auto* requests = dynamic_cast<RouteRequestManager*>(engine->GetRouteJob(7));
  ASSERT_NE(requests, nullptr);
  GuidanceInfo* info = engine->GetGuidanceInfo();
  RouteOptions traffic;
  traffic.useTrafficInfo = true;
  traffic.trafficJamAvoidanceMode = 0;
  traffic.trafficUpdateTime = 300;
  traffic.useTrafficInfoIfPedestrianOrCyclist = true;
  traffic.useFerries = false;  // not a traffic option: the request keeps its own
  const auto expectTraffic = [](const RouteOptions& o, const RouteOptions& wanted) {
    EXPECT_EQ(o.useTrafficInfo, wanted.useTrafficInfo);
    EXPECT_EQ(o.trafficJamAvoidanceMode, wanted.trafficJamAvoidanceMode);
    EXPECT_EQ(o.trafficUpdateTime, wanted.trafficUpdateTime);
    EXPECT_EQ(o.useTrafficInfoIfPedestrianOrCyclist, wanted.useTrafficInfoIfPedestrianOrCyclist);
  };

  // No job runs yet: only the request's own options change.
  ASSERT_TRUE(RunningLegOptions(engine->GetRoutingManager()).empty());
  requests->UpdateTrafficOptions(traffic);
  {
    ScopedLock hold(info->lock);
    expectTraffic(requests->options, traffic);
    EXPECT_TRUE(requests->options.useFerries);
  }
  EXPECT_TRUE(RunningLegOptions(engine->GetRoutingManager()).empty());

  // With the route followed (calculated without traffic information), traffic goes off and on
  // again; every leg's next calculation takes it at once.
  ASSERT_TRUE(FollowARoute(requests, RouteOptions()));
  std::vector<RouteOptions> legs = RunningLegOptions(engine->GetRoutingManager());
  ASSERT_FALSE(legs.empty());
  EXPECT_FALSE(legs[0].useTrafficInfo);
  requests->UpdateTrafficOptions(traffic);
  {
    ScopedLock hold(info->lock);
    expectTraffic(requests->options, traffic);
  }
  legs = RunningLegOptions(engine->GetRoutingManager());
  ASSERT_FALSE(legs.empty());
  for (const RouteOptions& leg : legs) {
    expectTraffic(leg, traffic);
    EXPECT_TRUE(leg.useFerries) << "the request's own options";
  }
  RouteOptions off = traffic;
  off.useTrafficInfo = false;
  off.trafficJamAvoidanceMode = 1;
  requests->UpdateTrafficOptions(off);
  for (const RouteOptions& leg : RunningLegOptions(engine->GetRoutingManager())) expectTraffic(leg, off);
}

}  // namespace

namespace {

// What the test reads of the followed route, under the follower's and the route's locks.
struct RouteAhead {
  MapPoint matched;
  int current = 0;
  std::vector<std::uint32_t> links;      // of the segments from the current one on
  std::vector<int> lengths;              // metres of those segments (the current one: what is left)
  std::vector<MapPoint> ends;            // their last points
  MapPoint target;
};

RouteAhead ReadRouteAhead(RouteFollower& follower) {
  RouteAhead ahead;
  ScopedLock hold(follower.lock.get());
  Route* route = follower.activeRoute;
  if (route == nullptr) return ahead;
  SharedRouteLock routeLock(route);
  ahead.matched = route->position.matchedPoint;
  ahead.current = std::max(0, route->position.currentSegment);
  ahead.target = route->targetPoint;
  for (int i = ahead.current; i < route->GetSegmentCount(); ++i) {
    const RouteSegment* s = route->GetSegmentAt(i);
    ahead.links.push_back(s->linkId);
    ahead.lengths.push_back(i == ahead.current ? s->GetRemainingLength(ahead.matched, route->position.shapeIndex)
                                                : s->GetLength());
    MapPoint last;
    s->GetLastPoint(&last);
    ahead.ends.push_back(last);
  }
  return ahead;
}

}  // namespace

// The segment source on the followed route: the routing manager's resolver gives the stretch of
// the route ahead (its links, the matched point, the stretch's end and its metres), the source
// makes a message of it, and the expiry removes that message at its first run (it has no times).
TEST_F(NavEngineRouteRequestTest, TheSegmentSourceCoversTheStretchOfTheFollowedRouteAhead) {
  auto* segments = dynamic_cast<SegmentTrafficSource*>(engine->GetTrafficSources()[2]);
  ASSERT_NE(segments, nullptr);
  ASSERT_EQ(segments->GetResolvers().size(), 2u);
  SegmentResolver* routing = segments->GetResolvers()[1];
  IdList links;
  MapPoint start, second, third;
  std::uint32_t length = 0;
  std::int32_t flag = 0;
  EXPECT_FALSE(routing->Resolve(1500, &flag, &links, &start, &second, &third, &length)) << "no route yet";
  EXPECT_EQ(flag, 1);

  auto* requests = dynamic_cast<RouteRequestManager*>(engine->GetRouteJob(7));
  ASSERT_NE(requests, nullptr);
  ASSERT_TRUE(FollowARoute(requests, RouteOptions()));
  RouteFollower& follower = engine->GetFollower();

  for (const int limit : {1500, 100000}) {
    SCOPED_TRACE(limit);
    const RouteAhead ahead = ReadRouteAhead(follower);
    ASSERT_FALSE(ahead.links.empty());
    links.RemoveAll();
    ASSERT_TRUE(routing->Resolve(limit, &flag, &links, &start, &second, &third, &length));
    EXPECT_EQ(start, ahead.matched);
    ASSERT_GT(links.GetSize(), 0);
    ASSERT_LE(static_cast<std::size_t>(links.GetSize()), ahead.links.size());
    // The links are the route's own from the current segment on, and their metres the length.
    std::int64_t metres = 0;
    for (int i = 0; i < links.GetSize(); ++i) {
      EXPECT_EQ(static_cast<std::uint32_t>(links[i]), ahead.links[static_cast<std::size_t>(i)]) << "link " << i;
      metres += ahead.lengths[static_cast<std::size_t>(i)];
    }
    const auto n = static_cast<std::size_t>(links.GetSize());
    const bool toTheEnd = n == ahead.links.size();
    if (!toTheEnd) {
      EXPECT_EQ(static_cast<std::int64_t>(length), metres);
      EXPECT_GE(static_cast<int>(length), limit) << "the stretch reaches the length asked for";
      EXPECT_LT(static_cast<int>(length) - ahead.lengths[n - 1], limit) << "and ends with the segment that reaches it";
      EXPECT_EQ(third, ahead.ends[n - 1]);
    } else {
      // The whole rest of the leg: it ends at the destination.
      EXPECT_EQ(third, ahead.target);
      EXPECT_LE(static_cast<std::int64_t>(length), metres);
    }
    EXPECT_EQ(second, third);
    EXPECT_EQ(limit == 100000, toTheEnd);
  }

  // The source makes the stretch a message of the store.
  links.RemoveAll();
  ASSERT_TRUE(routing->Resolve(1500, &flag, &links, &start, &second, &third, &length));
  std::vector<SegmentItem*> items{new SegmentItem(1500)};
  SegmentItem* item = items[0];
  ASSERT_TRUE(segments->BuildMessages(items));
  const std::int32_t id = item->message->id;
  GuidanceInfo* info = engine->GetGuidanceInfo();
  TrafficMessageStore& store = engine->GetTrafficHub()->store;
  {
    ScopedLock hold(info->lock);
    TrafficMessage* stored = store.FindMessage(id);
    ASSERT_EQ(stored, item->message.get());
    EXPECT_EQ(stored->kind, TrafficMessage::kKindSegment);
    ASSERT_NE(stored->detail, nullptr);
    EXPECT_EQ(stored->detail->length, length);
    ASSERT_EQ(stored->detail->links.GetSize(), links.GetSize());
    for (int i = 0; i < links.GetSize(); ++i) EXPECT_EQ(stored->detail->links[i], links[i]);
    ASSERT_NE(stored->detail->position, nullptr);
    EXPECT_EQ(*stored->detail->position, start);
  }
  engine->GetTrafficMessageExpiry()->RemoveExpired(DateTime(2026, 12, 12, 12, 0, 0), 0);
  {
    ScopedLock hold(info->lock);
    EXPECT_EQ(store.FindMessage(id), nullptr);
  }
  // The next hand-over forgets the expired item and delivers the new one alone.
  std::vector<SegmentItem*> next{new SegmentItem(800)};
  ASSERT_TRUE(segments->BuildMessages(next));
  EXPECT_EQ(segments->itemSet.DeliveredCount(), 1);

  // Without a route the resolver finds nothing.
  requests->ClearRoute();
  ASSERT_TRUE(WaitUntil([&] {
    ScopedLock hold(follower.lock.get());
    return follower.activeRoute == nullptr;
  }));
  links.RemoveAll();
  EXPECT_FALSE(routing->Resolve(1500, &flag, &links, &start, &second, &third, &length));
}

// The route watchers on the followed route: a message of the stretch ahead becomes on-route inside
// the guidance update of its batch, while the delivery that makes it the next message ahead runs
// later, from the user-interface thread's call queue (run here by the test); that delivery posts
// nothing more. With automatic traffic avoidance switched on, the on-route check then asks the
// request manager to avoid the message, and the request manager marks it.
TEST_F(NavEngineRouteRequestTest, AMessageAheadIsMarkedOnTheRouteAndAvoided) {
  auto* requests = dynamic_cast<RouteRequestManager*>(engine->GetRouteJob(7));
  ASSERT_NE(requests, nullptr);
  RouteOptions options;
  options.useTrafficInfo = true;
  options.trafficJamAvoidanceMode = 1;  // manual for now: the check stays quiet
  ASSERT_TRUE(FollowARoute(requests, options));
  MainThreadCallQueue& calls = h.host->GetCallQueue();
  calls.RunPending();
  auto* segments = dynamic_cast<SegmentTrafficSource*>(engine->GetTrafficSources()[2]);
  ASSERT_NE(segments, nullptr);
  GuidanceInfo* info = engine->GetGuidanceInfo();
  TrafficMessageStore& store = engine->GetTrafficHub()->store;
  TrafficRouteWatcher* watcher = engine->GetTrafficRouteWatcher();
  const int notifiesBefore = watcher->GetNotifyCount();

  std::vector<SegmentItem*> items{new SegmentItem(1500)};
  TrafficMessage* message = nullptr;
  {
    // The batch and the relevance it gets (speeds per road class) under one hold of the lock, so
    // that the delivery that chooses the next messages sees it relevant. The hold starts between
    // two guidance updates: the batch's own update is then the one that tests it.
    std::unique_ptr<ScopedLock> hold;
    ASSERT_TRUE(HoldBetweenUpdates(hold));
    ASSERT_TRUE(segments->BuildMessages(items));
    message = items[0]->message.get();
    message->detail->classValues.Add(30);
    EXPECT_EQ(message->detail->onRoute, 1) << "tested against the route in the batch's guidance update";
    EXPECT_GE(message->detail->routeStart, message->detail->routeEnd);
    EXPECT_GE(message->detail->routeEnd, 0);
    EXPECT_GT(message->detail->routeLinks.GetCount(), 0);
    EXPECT_EQ(store.nextOnRoute, nullptr) << "the delivery waits for the user-interface thread";
    EXPECT_EQ(watcher->GetNotifyCount(), notifiesBefore);
  }
  EXPECT_EQ(calls.GetPendingCount(), 1u);
  calls.RunPending();
  {
    ScopedLock hold(info->lock);
    EXPECT_EQ(store.nextOnRoute, message);
    EXPECT_EQ(store.nextRelevant, message);
    // The queue also runs what is posted while it runs: one delivery means the loop ended.
    EXPECT_EQ(watcher->GetNotifyCount(), notifiesBefore + 1);
    EXPECT_EQ(message->detail->rerouteRequested, 0);
    ASSERT_GE(info->remainingDistance, 0);
    ASSERT_TRUE(store.IsNextMessageWithin(static_cast<std::uint32_t>(info->remainingDistance)));
    requests->options.trafficJamAvoidanceMode = 0;
  }

  // The on-route check works on every 20th update: within 20 the message is flagged and the
  // reroute posted; the request manager then marks the message to be avoided.
  TrafficOnRouteCheck* check = engine->GetTrafficOnRouteCheck();
  for (int i = 0; i < 20; ++i) {
    check->Update(info, nullptr);
    calls.RunPending();
    ScopedLock hold(info->lock);
    if (message->detail->avoid != 0) break;
  }
  ScopedLock hold(info->lock);
  EXPECT_EQ(message->detail->rerouteRequested, 1);
  EXPECT_EQ(message->detail->avoid, 1) << "the request manager was asked to avoid the next relevant message";
}
