// The route calculator and its service on fixture grid maps: a route from A to B with its
// progress, its entries' remaining lengths and times and its chain to the target; failures with
// their status codes; the service's priority slots, cancels and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/LinkId.h"
#include "routing/calc/RouteCalcPhaseDriver.h"
#include "support/CalcHarness.h"
#include "support/RouteEntryDigest.h"

namespace {

// A town of 6 x 6 nodes 1000 apart (two-way roads at speed 50), blocks of 2 x 2 nodes:
//
//   y=5  +--+--+--+--+--+
//        ...
//   y=0  +--+--+--+--+--+      A: start on (0,0)-(1,0), B: target at half of (4,4)-(5,4)
class GridCalc : public ::testing::Test {
 protected:
  void SetUp() override {
    h.net.SetCellSize(0, 2000);
    grid = AddGrid(h.net, {.cols = 6, .rows = 6, .spacing = 1000});
    island = AddGrid(h.net, {.cols = 2, .rows = 1, .spacing = 1000, .originX = 40000, .originY = 40000});
    ASSERT_TRUE(h.Start());
    req.start = MapPoint(500, 0);
    req.startLink = h.net.GetLinkId(grid.H(0, 0));
  }

  WaypointLinkEntry Target(std::uint32_t link, std::uint8_t percent = 50) { return {percent, 2, link}; }

  // Queues one calculation at the service (the target must outlive it).
  void Request(const WaypointLinkEntry& target, int calcType = 4, RouteOptions options = {}) {
    entries = {&target};
    options_ = options;
    int id = 0;
    ASSERT_TRUE(h.service.RequestRoute(5, req.start, MapPoint(4500, 4000), calcType, {entries.data(), 1}, &options_, &req,
                                       &req, &req, &id));
  }
  // Queues one calculation at the service and runs it.
  void Calculate(const WaypointLinkEntry& target, int calcType = 4, RouteOptions options = {}) {
    ASSERT_NO_FATAL_FAILURE(Request(target, calcType, options));
    ASSERT_TRUE(h.RunUntilIdle());
  }

  CalcHarness h;
  Grid grid, island;
  CalcRequester req;
  std::vector<const WaypointLinkEntry*> entries;
  RouteOptions options_;
};

TEST_F(GridCalc, RouteFromAToBEndsWithStatusZeroAndTheWholeProgress) {
  for (int type : {1, 2, 3, 4}) {
    SCOPED_TRACE(type);
    req.progress.clear();
    req.results.clear();
    const std::uint32_t target = h.net.GetLinkId(grid.H(4, 4));
    Calculate(Target(target), type);
    ASSERT_EQ(req.results.size(), 1u);
    ASSERT_EQ(req.results[0].first, 0);
    RouteTraceRegistry* route = req.results[0].second;
    ASSERT_NE(route, nullptr);
    // Progress: 20, 30, search values, 70, assembly values, 90, 100, never going back.
    ASSERT_GE(req.progress.size(), 5u);
    EXPECT_EQ(req.progress[0], 20);
    EXPECT_EQ(req.progress[1], 30);
    EXPECT_EQ(req.progress.back(), 100);
    EXPECT_EQ(req.progress[req.progress.size() - 2], 90);
    EXPECT_NE(std::find(req.progress.begin(), req.progress.end(), 70), req.progress.end());
    EXPECT_TRUE(std::is_sorted(req.progress.begin(), req.progress.end()));
    // The start link's entry holds the whole way: 1000 on the start link, 7 links of 1000 to the
    // target link and half of it.
    EXPECT_EQ(route->startLink, req.startLink);
    const TraceLinkEntry* e = route->FindLinkEntry(route->startLink);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Cost(), 8500u);
    // 8.5 km at 50 is 510 time units (3 x length / speed), at least; turns add a little.
    const int unit = route->minimumTime;
    EXPECT_GE(e->time * unit, 510 - unit);
    EXPECT_LE(e->time * unit, 700);
    // The chain leads to the target, the remaining values falling on the way.
    int links = 0;
    const TraceLinkEntry* last = e;
    for (const TraceLinkEntry* p = e->next; p != nullptr; p = p->next) {
      EXPECT_LE(p->Cost(), last->Cost());
      EXPECT_LE(p->time, last->time);
      last = p;
      ASSERT_LT(++links, 100);
    }
    EXPECT_EQ(links, 8);
    EXPECT_EQ(route->GetLinkId(last), target);
    EXPECT_EQ(last->Cost(), 500u);
    h.service.DiscardRoute(route);
  }
}

// The walk over all entries of the route's blocks goes on from stretch to stretch within one
// worker step (a step per stretch cost a scheduler round each); it yields only every thousandth,
// so on the grid, whose blocks hold far fewer, it takes a single step.
TEST_F(GridCalc, TheEntryWalkTakesOneWorkerStepForManyStretches) {
  const std::uint32_t target = h.net.GetLinkId(grid.H(4, 4));
  const WaypointLinkEntry t = Target(target);
  ASSERT_NO_FATAL_FAILURE(Request(t));
  RouteCalcPhaseDriver& driver = h.calc.GetDriver();
  int entrySteps = 0;
  for (int i = 0; i < 2000000 && req.results.empty(); ++i) {
    const bool inEntries = driver.GetPhase() == RouteCalcPhaseDriver::kAllEntries;
    const bool s = h.service.Step();
    const bool c = h.calc.Step();
    if (inEntries) ++entrySteps;
    if (!s && !c) {
      if (h.map.PendingReads() == 0) break;
      h.map.Drive();
    }
  }
  ASSERT_EQ(req.results.size(), 1u);
  ASSERT_EQ(req.results[0].first, 0);
  // The walks gave many entries their remaining cost and time: many stretches.
  const RouteEntryDigest entries = DigestRouteEntries(*req.results[0].second);
  EXPECT_GT(entries.entries, 50u);
  EXPECT_EQ(entrySteps, 1) << entrySteps << " worker steps for " << entries.entries << " entries";
  h.service.DiscardRoute(req.results[0].second);
}

// The route walks keep the blocks they use acquired while a step lasts. Blocks whose data went back
// to the block cache when the walks began are acquired anew from it: the route's entries come out as
// without that, and no block stays acquired afterwards.
TEST_F(GridCalc, RouteWalksGiveEveryBlockBackAndKeepTheEntriesWhenBlocksAreAcquiredAnew) {
  const std::uint32_t target = h.net.GetLinkId(grid.H(4, 4));
  Calculate(Target(target));
  ASSERT_EQ(req.results.size(), 1u);
  ASSERT_EQ(req.results[0].first, 0);
  const RouteEntryDigest undisturbed = DigestRouteEntries(*req.results[0].second);
  h.service.DiscardRoute(req.results[0].second);
  req.results.clear();

  for (const std::int32_t phase : {RouteCalcPhaseDriver::kFirstWalk, RouteCalcPhaseDriver::kAllEntries}) {
    SCOPED_TRACE(phase);
    const WaypointLinkEntry t = Target(target);
    ASSERT_NO_FATAL_FAILURE(Request(t));
    RouteCalcPhaseDriver& driver = h.calc.GetDriver();
    bool forgotten = false;
    for (int i = 0; i < 2000000 && req.results.empty(); ++i) {
      if (!forgotten && driver.GetPhase() == phase) {
        forgotten = true;
        MapPosition position = kMapStart;
        while (RoutingBlock* b = h.calc.GetRegistry().GetNext(position)) {
          if (b->acquireCount == 0) h.calc.GetLoader().Forget(b);
        }
      }
      const bool s = h.service.Step();
      const bool c = h.calc.Step();
      if (!s && !c) {
        if (h.map.PendingReads() == 0) break;
        h.map.Drive();
      }
    }
    ASSERT_TRUE(forgotten);
    ASSERT_EQ(req.results.size(), 1u);
    ASSERT_EQ(req.results[0].first, 0);
    const RouteEntryDigest digest = DigestRouteEntries(*req.results[0].second);
    EXPECT_EQ(digest.entries, undisturbed.entries);
    EXPECT_EQ(digest.hash, undisturbed.hash);
    h.service.DiscardRoute(req.results[0].second);
    req.results.clear();
    MapPosition position = kMapStart;
    while (const RoutingBlock* b = h.calc.GetRegistry().GetNext(position)) EXPECT_EQ(b->acquireCount, 0) << *b;
  }
}

// The walks take each link's speed for the calculation's own options: a calculation on foot
// between two by car must neither keep the car's speeds nor leave its own to the next one.
TEST_F(GridCalc, RouteWalksTimeTheLinksForEachCalculationsOwnMode) {
  const std::uint32_t target = h.net.GetLinkId(grid.H(4, 4));
  RouteOptions onFoot;
  onFoot.naviMode = RouteOptions::kPedestrian;
  std::vector<RouteEntryDigest> digests;
  for (const RouteOptions& options : {RouteOptions{}, onFoot, RouteOptions{}}) {
    SCOPED_TRACE(digests.size());
    req.results.clear();
    Calculate(Target(target), 4, options);
    ASSERT_EQ(req.results.size(), 1u);
    ASSERT_EQ(req.results[0].first, 0);
    RouteTraceRegistry* route = req.results[0].second;
    const TraceLinkEntry* e = route->FindLinkEntry(route->startLink);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Cost(), 8500u);
    const int unit = route->minimumTime;
    if (options.naviMode == RouteOptions::kPedestrian) {
      // 8.5 km at the walking speed 3, no turn penalties: 3 x 8500 / 3.
      EXPECT_GE(e->time * unit, 8500 - unit);
      EXPECT_LE(e->time * unit, 8500);
    } else {
      EXPECT_LE(e->time * unit, 700);
    }
    digests.push_back(DigestRouteEntries(*route));
    h.service.DiscardRoute(route);
  }
  EXPECT_EQ(digests[2].entries, digests[0].entries);
  EXPECT_EQ(digests[2].hash, digests[0].hash);
}

TEST_F(GridCalc, FailuresReportTheirStatus) {
  struct Case {
    const char* name;
    std::uint32_t target;
    bool startKnown;
    int status;
  };
  const std::uint32_t islandLink = h.net.GetLinkId(island.H(0, 0));
  const Case cases[] = {
      {"target unreachable from the start", islandLink, true, 8},
      {"target block missing from the map", 0x00123405u, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    req.results.clear();
    req.startLinkKnown = c.startKnown;
    Calculate(Target(c.target));
    ASSERT_EQ(req.results.size(), 1u);
    EXPECT_EQ(req.results[0].first, c.status);
    EXPECT_EQ(req.results[0].second, nullptr);
  }
}

// A planned route has no heading: it leaves its start link the way that costs less from where the
// start lies on it, whichever direction the start was matched in, instead of driving to the
// link's far end and coming back. The start lies on (2,0)-(3,0), the target up the west edge.
TEST_F(GridCalc, APlannedRouteLeavesItsStartLinkTheCheaperWay) {
  const std::uint32_t east = h.net.GetLinkId(grid.H(2, 0)), west = east ^ link_id::kDirectionBit;
  struct Case {
    const char* what;
    std::uint32_t matched;
    int percent;  // along the matched direction; -1 unknown
    std::uint32_t expected;
  } cases[] = {
      {"matched east, near the west end", east, 10, west},
      {"matched west, near the west end", west, 90, west},
      {"matched east, place unknown", east, -1, west},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    req.results.clear();
    req.start = MapPoint(2100, 0);
    req.startLink = c.matched;
    req.startPercent = c.percent;
    Calculate(Target(h.net.GetLinkId(grid.V(0, 3))));
    ASSERT_EQ(req.results.size(), 1u);
    ASSERT_EQ(req.results[0].first, 0);
    RouteTraceRegistry* route = req.results[0].second;
    EXPECT_EQ(route->startLink, c.expected);
    // No turn back onto the start link after it.
    const TraceLinkEntry* first = route->FindLinkEntry(route->startLink);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->next, nullptr);
    EXPECT_NE(link_id::ElementId(route->GetLinkId(first->next)) & ~link_id::kDirectionBit,
              link_id::ElementId(east) & ~link_id::kDirectionBit);
    h.service.DiscardRoute(route);
  }
}

TEST_F(GridCalc, AStartLinkThatNeverComesEndsTheJobWithStatusSeven) {
  req.startLinkKnown = false;
  Calculate(Target(h.net.GetLinkId(grid.H(4, 4))));
  ASSERT_EQ(req.results.size(), 1u);
  EXPECT_EQ(req.results[0].first, 7);
}

TEST_F(GridCalc, ServiceRunsSlotsByPriorityAndReportsCancelsAndRefusals) {
  const WaypointLinkEntry target = Target(h.net.GetLinkId(grid.H(2, 2)));
  const WaypointLinkEntry* list[] = {&target};
  CalcRequester r[6];
  std::vector<int> order;
  struct Recorder : RouteCalcResultListener {
    std::vector<int>* order;
    int tag;
    CalcHarness* h;
    void OnRouteCalculated(int status, RouteTraceRegistry* route) override {
      order->push_back(tag * 10 + status);
      h->service.DiscardRoute(route);
    }
  };
  Recorder rec[6];
  int ids[6] = {};
  const int priorities[] = {0, 1, 2, 5, 5, 5};
  for (int i = 0; i < 6; ++i) {
    r[i].start = req.start;
    r[i].startLink = req.startLink;
    rec[i].order = &order;
    rec[i].tag = i;
    rec[i].h = &h;
    const int links = i == 5 ? 0 : 1;  // the last has no waypoint links: the calculator refuses it
    ASSERT_TRUE(h.service.RequestRoute(priorities[i], req.start, MapPoint(2500, 2000), 4, {list, links}, nullptr, &r[i], &r[i],
                                       &rec[i], &ids[i]));
  }
  EXPECT_EQ(ids[0], 2);
  EXPECT_EQ(ids[5], 7);
  EXPECT_TRUE(h.service.Cancel(ids[3], false));
  EXPECT_TRUE(h.service.Cancel(ids[4], true));
  EXPECT_FALSE(h.service.Cancel(ids[4], true)) << "already gone";
  EXPECT_FALSE(h.service.Cancel(999, false));
  ASSERT_TRUE(h.RunUntilIdle());
  // Cancelled while queued (3: status 1 at once; 4 silently), then 0, 2, 1 by slot, 5 refused.
  EXPECT_EQ(order, (std::vector<int>{31, 0, 20, 10, 52}));
  h.service.Shutdown();
  int id = -5;
  EXPECT_FALSE(h.service.RequestRoute(0, req.start, MapPoint(), 4, {list, 1}, nullptr, &req, &req, &req, &id));
  EXPECT_EQ(id, -5);
}

TEST_F(GridCalc, CancellingTheRunningRequestReportsStatusOneOrNothingWhenSilent) {
  const WaypointLinkEntry target = Target(h.net.GetLinkId(grid.H(4, 4)));
  const WaypointLinkEntry* list[] = {&target};
  for (bool silent : {false, true}) {
    SCOPED_TRACE(silent);
    req.results.clear();
    int id = 0;
    ASSERT_TRUE(h.service.RequestRoute(5, req.start, MapPoint(4500, 4000), 4, {list, 1}, nullptr, &req, &req, &req, &id));
    // Start it and let it run into the search.
    for (int i = 0; i < 20; ++i) {
      h.service.Step();
      h.calc.Step();
    }
    ASSERT_TRUE(h.service.IsBusy());
    EXPECT_TRUE(h.service.Cancel(id, silent));
    EXPECT_FALSE(h.service.Cancel(id, silent)) << "a second cancel of the running request";
    ASSERT_TRUE(h.RunUntilIdle());
    if (silent) {
      EXPECT_TRUE(req.results.empty());
    } else {
      ASSERT_EQ(req.results.size(), 1u);
      EXPECT_EQ(req.results[0].first, 1);
    }
    EXPECT_FALSE(h.service.IsBusy());
  }
}

// A cancel that reaches the calculator after the job queued its route, but before the worker's step
// finished it, comes too late: the requester hears the route only. The next request, started by the
// service as soon as that route is handed over, is not ended by a report of the old job, and a
// recalculation still finds the route job it needs.
TEST_F(GridCalc, ACancelAfterTheRouteWasQueuedLeavesTheNextRequestAlone) {
  const WaypointLinkEntry target = Target(h.net.GetLinkId(grid.H(4, 4)));
  const WaypointLinkEntry* list[] = {&target};
  // Starts the next request at the moment the first result is delivered, as the service's worker
  // may do on its own thread.
  struct StartNextOnResult : CalcRequester {
    CalcHarness* h = nullptr;
    void OnRouteCalculated(int status, RouteTraceRegistry* route) override {
      CalcRequester::OnRouteCalculated(status, route);
      h->service.Step();
    }
  };
  for (bool recalculation : {false, true}) {
    SCOPED_TRACE(recalculation ? "recalculation next" : "new calculation next");
    StartNextOnResult first;
    CalcRequester next;
    first.h = &h;
    for (CalcRequester* r : {static_cast<CalcRequester*>(&first), &next}) {
      r->start = req.start;
      r->startLink = req.startLink;
    }
    int id = 0;
    ASSERT_TRUE(h.service.RequestRoute(5, req.start, MapPoint(4500, 4000), 4, {list, 1}, nullptr, &first, &first, &first, &id));
    ASSERT_TRUE(h.service.Step());
    RouteCalcJob* job = h.calc.GetCurrentRouteJob();
    ASSERT_NE(job, nullptr);
    for (int i = 0; job->phase != 8; ++i) {
      ASSERT_LT(i, 100000) << "the job never reached its last phase";
      if (!h.calc.Step()) h.map.Drive();
    }
    int nextId = 0;
    if (recalculation) {
      ASSERT_TRUE(h.service.RequestRecalculation(5, req.start, MapPoint(4500, 4000), 4, {list, 1}, nullptr, &next, &next, &next,
                                                 &nextId));
    } else {
      ASSERT_TRUE(
          h.service.RequestRoute(5, req.start, MapPoint(4500, 4000), 4, {list, 1}, nullptr, &next, &next, &next, &nextId));
    }
    // The last phase queues the route; the cancel comes before the worker's step is finished.
    h.calc.RunPhases(job);
    ASSERT_TRUE(h.service.Cancel(id, false));
    ASSERT_TRUE(h.RunUntilIdle());
    ASSERT_EQ(first.results.size(), 1u);
    EXPECT_EQ(first.results[0].first, 0);
    EXPECT_NE(first.results[0].second, nullptr);
    // A report of the old job's cancel (status 1) would end it, and its own route would be lost.
    std::vector<int> statuses;
    for (const auto& r : next.results) statuses.push_back(r.first);
    ASSERT_EQ(statuses, std::vector<int>{0});
    EXPECT_NE(next.results[0].second, nullptr);
    h.service.DiscardRoute(first.results[0].second);
    h.service.DiscardRoute(next.results[0].second);
    EXPECT_FALSE(h.service.IsBusy());
  }
}

// Locks that run a test's call once, on the next Lock after it was set.
class HookLock : public Lockable {
 public:
  int Lock() override {
    const int r = inner_.Lock();
    if (hook) {
      const std::function<void()> call = std::move(hook);
      hook = nullptr;
      call();
    }
    return r;
  }
  int Unlock() override { return inner_.Unlock(); }
  std::function<void()> hook;

 private:
  TestLock inner_;
};

class HookLocks : public LockFactory {
 public:
  Lockable* CreateLock() override { return new HookLock; }
  RwLock* CreateRwLock() override { return new TestRwLock; }
};

class HookedGridCalc : public GridCalc {
 protected:
  void SetUp() override {
    h.lockFactory = &locks;
    GridCalc::SetUp();
  }
  HookLocks locks;
};

// The service hands a request to the calculator with its lock left, and the calculator reads the
// requester's options and waypoint links. A requester cancelled silently meanwhile (a leg of a
// retired route job) is deleted once the service is seen delivering nothing: the hand-over counts.
TEST_F(HookedGridCalc, AHandOverToTheCalculatorCountsAsDelivering) {
  const WaypointLinkEntry target = Target(h.net.GetLinkId(grid.H(4, 4)));
  const WaypointLinkEntry* list[] = {&target};
  int id = 0;
  ASSERT_TRUE(h.service.RequestRoute(5, req.start, MapPoint(4500, 4000), 4, {list, 1}, nullptr, &req, &req, &req, &id));
  bool called = false;
  bool delivering = false;
  // The calculator takes its lock while it sets the calculation up.
  static_cast<HookLock*>(h.calc.GetLock())->hook = [&] {
    called = true;
    EXPECT_TRUE(h.service.Cancel(id, true));
    delivering = h.service.IsDelivering();
  };
  ASSERT_TRUE(h.service.Step());
  ASSERT_TRUE(called);
  EXPECT_TRUE(delivering) << "the requester could go while its options and links are read";
  EXPECT_FALSE(h.service.IsDelivering());
  ASSERT_TRUE(h.RunUntilIdle());
  EXPECT_TRUE(req.results.empty());
  EXPECT_FALSE(h.service.IsBusy());
}

TEST(RouteCalculatorValues, SearchProgressIsGuardedAgainstNoBlocks) {
  EXPECT_EQ(RouteCalculator::SearchProgress(500, 0, true), 30);
  EXPECT_EQ(RouteCalculator::SearchProgress(0, 2, true), 30);
  EXPECT_EQ(RouteCalculator::SearchProgress(1024, 2, true), 50);
  EXPECT_EQ(RouteCalculator::SearchProgress(1 << 20, 2, false), 70);
}

TEST(RouteCalculatorValues, StatusesFirstErrorWinsUnlessASevereOneFollows) {
  RouteCalculator calc;
  struct Case {
    int recorded, reported, expected;
  };
  const Case cases[] = {{3, 8, 8}, {8, 3, 8}, {3, 4, 3}, {0, 4, 4}, {7, 8, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.recorded << " then " << c.reported);
    RouteCalculator fresh;
    if (c.recorded != 0) fresh.ReportStatus(c.recorded);
    EXPECT_EQ(fresh.RecordStatus(c.reported), c.recorded);
    EXPECT_EQ(fresh.GetStatus(), c.expected);
  }
}

}  // namespace
