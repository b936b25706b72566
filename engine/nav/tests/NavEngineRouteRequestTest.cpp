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


#include "engine/GpsFix.h"
#include "engine/ScopedLock.h"
#include "engine/nav/NavEngine.h"
#include "guidance/GuidanceInfo.h"
#include "routing/DestinationList.h"
#include "routing/DestinationRecord.h"
#include "routing/job/RoutingManager.h"
#include "routing/request/RouteRequestManager.h"
#include "support/EngineOnHost.h"
#include "support/RequestStatus.h"
#include "tools/mapwriter/MapFileWriter.h"
#include "tools/mapwriter/RoutingNetworkWriter.h"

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
  DestinationList list;
  list.AddCopy(DestinationAt(500, 5000));
  ASSERT_TRUE(requests->StartWithDestinations(list, RouteOptions(), false));
  ASSERT_TRUE(WaitUntil([&] {
    GuidanceInfo* info = engine->GetGuidanceInfo();
    ScopedLock hold(info->lock);
    return requests->jobStarted;
  }));
  for (int i = 0; i < 50; ++i) PositionAt(400 + i, 0);
  engine->WaitForRouteFollower();
  EXPECT_EQ(Status().state, RouteRequestManager::kRunning);
  EXPECT_EQ(Status().code, RouteRequestManager::kConfirm);
  // Another request is refused while this one is active.
  EXPECT_FALSE(requests->SetDestination(DestinationAt(500, 5000)));
  EXPECT_EQ(Status().code, RouteRequestManager::kConfirm);
}

}  // namespace
