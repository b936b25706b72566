// Traffic on routing links in a calculation: a route-relevant message on a link of the route
// slows the route's travel time (its speed is set after the search), and a recalculation that
// uses traffic information caps the speeds of the message's links before the search, so that the
// route goes around them. The records a message gives.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "engine/LinkId.h"
#include "engine/ScopedLock.h"
#include "routing/calc/RouteTrafficAccess.h"
#include "routing/calc/TrafficLinkMapper.h"
#include "support/CalcHarness.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageStoreBase.h"

namespace {

// A town of 6 x 4 nodes 1000 apart, blocks of 2 x 2 nodes; the start on (0,0)-(1,0), the target
// half way along (4,0)-(5,0). The jam J lies on the straight way along the bottom row:
//
//   y=1  +--+--+--+--+--+
//        |  |  |  |  |  |
//   y=0  A--+--J--+--B--+
class TrafficCalc : public ::testing::Test {
 protected:
  void SetUp() override {
    h.net.SetCellSize(0, 2000);
    grid = AddGrid(h.net, {.cols = 6, .rows = 4, .spacing = 1000});
    ASSERT_TRUE(h.Start());
    store.SetLockable(&storeLock);
    traffic.SetStore(&store);
    h.calc.SetTrafficAccess(&traffic);
    req.start = MapPoint(500, 0);
    req.startLink = h.net.GetLinkId(grid.H(0, 0));
    target = {50, 2, h.net.GetLinkId(grid.H(4, 0))};
    list[0] = &target;
  }

  // A message on the jammed link, both directions, shown at its middle.
  void AddJam(std::uint32_t expectedSpeed, std::uint32_t cap) {
    jam.id = 7;
    jam.detail = std::make_unique<TrafficMessageDetail>();
    TrafficMessageDetail& d = *jam.detail;
    d.classValues.Add(30);
    const std::uint32_t link = h.net.GetLinkId(grid.H(2, 0));
    d.links.Add(static_cast<std::int32_t>(link));
    d.links.Add(static_cast<std::int32_t>(link | link_id::kDirectionBit));
    d.shapePoints = {MapPoint(2000, 0), MapPoint(3000, 0)};
    d.position = std::make_unique<MapPoint>(2500, 0);
    d.length = 1000;
    d.expectedSpeed = expectedSpeed;
    d.speedCap = cap;
    d.minSpeed = 1;
    ScopedLock guard(&storeLock);
    store.messages[jam.id] = &jam;
  }

  struct Outcome {
    int status = -1;
    std::uint32_t metres = 0;
    std::uint32_t time = 0;
    std::set<std::uint32_t> elements;  // undirected links of the route
  };
  Outcome Take() {
    Outcome o;
    if (req.results.size() != 1) return o;
    o.status = req.results[0].first;
    RouteTraceRegistry* route = req.results[0].second;
    req.results.clear();
    if (route == nullptr) return o;
    const TraceLinkEntry* e = route->FindLinkEntry(route->startLink);
    if (e != nullptr) {
      o.metres = e->Cost();
      o.time = e->time * static_cast<std::uint32_t>(route->minimumTime);
    }
    for (; e != nullptr; e = e->next) o.elements.insert(link_id::ElementId(route->GetLinkId(e)) & ~link_id::kDirectionBit);
    h.service.DiscardRoute(route);
    return o;
  }
  Outcome Calculate(bool recalculation, const RouteOptions& options) {
    int id = 0;
    if (recalculation) {
      EXPECT_TRUE(h.service.RequestRecalculation(5, req.start, MapPoint(4500, 0), 2, {list, 1}, &options, &req, &req, &req, &id));
    } else {
      EXPECT_TRUE(h.service.RequestRoute(5, req.start, MapPoint(4500, 0), 4, {list, 1}, &options, &req, &req, &req, &id));
    }
    EXPECT_TRUE(h.RunUntilIdle());
    return Take();
  }

  CalcHarness h;
  Grid grid;
  CalcRequester req;
  TestLock storeLock;
  TrafficMessageStoreBase store;
  RouteTrafficAccess traffic;
  TrafficMessage jam;
  WaypointLinkEntry target;
  const WaypointLinkEntry* list[1] = {};
};

TEST_F(TrafficCalc, AMessageOnTheRouteSlowsItsTravelTime) {
  RouteOptions options;
  const Outcome free = Calculate(false, options);
  ASSERT_EQ(free.status, 0);
  EXPECT_EQ(free.metres, 4500u);
  AddJam(5, 0);
  const Outcome jammed = Calculate(false, options);
  ASSERT_EQ(jammed.status, 0);
  // The search did not see the jam: the same way, but the jammed 1000 m take 3 x 1000 / 5 units
  // instead of 3 x 1000 / 50.
  EXPECT_EQ(jammed.elements, free.elements);
  EXPECT_EQ(jammed.metres, free.metres);
  EXPECT_GE(jammed.time, free.time + 600 - 60 - 16);
}

TEST_F(TrafficCalc, ARecalculationWithTrafficInformationGoesAroundACappedJam) {
  RouteOptions options;
  options.useTrafficInfo = true;
  options.trafficJamAvoidanceMode = 0;
  const std::uint32_t jammedElement = h.net.GetLinkId(grid.H(2, 0));
  const Outcome first = Calculate(false, options);
  ASSERT_EQ(first.status, 0);
  EXPECT_TRUE(first.elements.count(jammedElement));
  AddJam(2, 2);
  const Outcome recalculated = Calculate(true, options);
  ASSERT_EQ(recalculated.status, 0);
  EXPECT_FALSE(recalculated.elements.count(jammedElement)) << "the capped link is avoided";
  EXPECT_EQ(recalculated.metres, 6500u) << "one row up and back down";
  // Without traffic information the recalculation keeps the straight way.
  options.useTrafficInfo = false;
  const Outcome plain = Calculate(true, options);
  ASSERT_EQ(plain.status, 0);
  EXPECT_TRUE(plain.elements.count(jammedElement));
}

TEST(TrafficLinkMapperTest, RecordAreasCentreAndCap) {
  TrafficMessage m;
  m.id = 3;
  m.detail = std::make_unique<TrafficMessageDetail>();
  m.detail->shapePoints = {MapPoint(0, 0), MapPoint(100, 0), MapPoint(200, 0)};
  m.detail->length = 1000;
  m.detail->expectedSpeed = 20;
  m.detail->speedCap = 10;
  m.detail->minSpeed = 15;
  struct Case {
    const char* name;
    bool useTraffic;
    std::int32_t mode;
    std::uint8_t avoid;
    std::int32_t capFlag;
  };
  const Case cases[] = {
      {"mode 0 caps", true, 0, 0, 1},
      {"mode 1 without the avoid flag does not", true, 1, 0, 0},
      {"mode 1 with it does", true, 1, 1, 1},
      {"without traffic information nothing is capped", false, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RouteOptions options;
    options.useTrafficInfo = c.useTraffic;
    options.trafficJamAvoidanceMode = c.mode;
    m.detail->avoid = c.avoid;
    const TrafficLinkRecord r = TrafficLinkMapper::MakeRecord(m, &options);
    EXPECT_EQ(r.messageId, 3u);
    EXPECT_EQ(r.speed, 20);
    EXPECT_EQ(r.capFlag, c.capFlag);
    if (c.capFlag) {
      EXPECT_EQ(r.speedCap, 15) << "the larger of the two speeds";
    }
    ASSERT_EQ(r.areas.size(), 2u);
    EXPECT_EQ(r.centre, MapPoint(100, 0));
    // Squares of radius (1000 + 2000) / 2 around (50, 0) and (150, 0).
    EXPECT_EQ((r.areas[0].left + r.areas[0].right) / 2, 50);
    EXPECT_EQ((r.areas[1].left + r.areas[1].right) / 2, 150);
    EXPECT_GE(r.areas[0].right - r.areas[0].left, 3000);
  }
}

}  // namespace
