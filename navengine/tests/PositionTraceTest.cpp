// The position handler's trace: points every 40 m, the ring of 32, the walk back at growing ages,
// and the file "PoTrace.trc" written, read back and refused when damaged. Positions lie on the
// equator, where one map unit is one ground metre.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/MapQueryProvider.h"
#include "engine/PositionTrace.h"
#include "engine/map/MapBytes.h"
#include "engine/layers/MapQueryProvider1.h"
#include "engine/layers/MapQueryProvider2.h"
#include "navengine/PositionHandler.h"
#include "routing/follow/RouteFollower.h"
#include "routing/tests/support/FollowRoute.h"
#include "support/MemoryStorage.h"

namespace {

PositionSample At(int x, int y = 0, int heading = 90) {
  PositionSample s;
  s.mapPosition = MapPoint(x, y);
  s.position.SetFromMapPoint(s.mapPosition);
  s.heading = static_cast<std::int16_t>(heading);
  s.headingValid = 1;
  s.speed = 50;
  s.fixValid = 1;
  s.tick = static_cast<std::uint32_t>(1000 + x);
  s.time = DateTime(2026, 12, 12, 9, 30, 15);
  return s;
}

// The distances stored, newest first.
std::vector<int> Distances(const PositionTrace& t) {
  std::vector<int> out;
  for (int age = 0; age < t.count; ++age) out.push_back(t.SlotBack(age).distance);
  return out;
}

class PositionTraceTest : public ::testing::Test {
 protected:
  std::unique_ptr<PositionHandler> MakeHandler() {
    auto h = std::make_unique<PositionHandler>();
    h->SetTraceStorage(&storage);
    return h;
  }
  // Drives the handler along x from `from` in steps of `step` metres.
  static void Drive(PositionHandler& h, int from, int step, int count) {
    for (int i = 0; i < count; ++i) h.OnPosition(At(from + step * i));
  }
  std::vector<std::uint8_t>& File() { return storage.files[PositionTrace::kFileName]; }

  MemoryStorage storage;
};

TEST_F(PositionTraceTest, PointsAreStoredAfterMoreThanThirtyNineMetres) {
  auto h = MakeHandler();
  Drive(*h, 0, 10, 9);  // 0, 10, ... 80
  // The first position is stored at once; then every fourth (accumulated 10, 20, 30, 40).
  EXPECT_EQ(h->trace.count, 3) << h->trace;
  EXPECT_EQ(Distances(h->trace), (std::vector<int>{80, 40, 0})) << h->trace;
  EXPECT_EQ(h->trace.SlotBack(0).sample.mapPosition, MapPoint(80, 0));
  EXPECT_EQ(h->trace.total, 80);
  EXPECT_EQ(h->accumulated, 0);
  h->OnPosition(At(90));
  EXPECT_EQ(h->accumulated, 10);
  EXPECT_EQ(h->trace.accumulated, 10);
  EXPECT_EQ(h->trace.last.mapPosition, MapPoint(90, 0));
  EXPECT_EQ(h->trace.lastValid, 1);
  EXPECT_EQ(h->trace.matched, 0);
}

TEST_F(PositionTraceTest, TheRingKeepsTheNewestThirtyTwo) {
  auto h = MakeHandler();
  Drive(*h, 0, 50, 33);
  EXPECT_EQ(h->trace.count, 32);
  EXPECT_EQ(h->trace.newest, 0);  // the 33rd point took the oldest slot
  EXPECT_EQ(h->trace.next, 1);
  EXPECT_EQ(h->trace.SlotBack(0).sample.mapPosition, MapPoint(1600, 0));
  EXPECT_EQ(h->trace.SlotBack(31).sample.mapPosition, MapPoint(50, 0));
}

TEST_F(PositionTraceTest, WalkBackAtGrowingAges) {
  struct Case {
    const char* what;
    int points;
    std::vector<int> expectX;      // positions met, step 0 on
    std::vector<int> expectDelta;
  } cases[] = {
      // Five points 0..200: ages 0, 1, 3; age 7 is beyond the trace.
      {"five points", 5, {200, 150, 50}, {50, 100, 0}},
      // 40 points: the ring wrapped; the walk crosses slot 0 backwards.
      {"a wrapped ring", 40, {1950, 1900, 1800, 1600, 1200, 400}, {50, 100, 200, 400, 800, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto h = MakeHandler();
    Drive(*h, 0, 50, c.points);
    int step = 0;
    std::vector<int> xs;
    std::vector<int> deltas;
    PositionSample sample;
    std::int32_t delta = -1;
    while (h->trace.GetPoint(step, delta, sample)) {
      xs.push_back(sample.mapPosition.x);
      deltas.push_back(delta);
    }
    EXPECT_EQ(xs, c.expectX);
    EXPECT_EQ(deltas, c.expectDelta);
    EXPECT_EQ(step, static_cast<int>(c.expectX.size()));
  }
}

TEST_F(PositionTraceTest, SlotsByIndexWrapBothWays) {
  PositionTrace t;
  EXPECT_EQ(t.GetSlot(0), nullptr);
  for (int i = 0; i < 5; ++i) t.StorePoint(At(i * 100), 100);
  EXPECT_EQ(t.GetSlot(5), &t.slots[0]);
  EXPECT_EQ(t.GetSlot(-1), &t.slots[4]);
  EXPECT_EQ(t.GetSlot(-6), &t.slots[4]);  // far negative indexes stay inside the ring
  EXPECT_EQ(t.GetSlot(-13), &t.slots[2]);
}

TEST_F(PositionTraceTest, TheFileIsWrittenAndReadBack) {
  {
    auto h = MakeHandler();
    Drive(*h, 0, 50, 10);  // stored at 0, 50 ... 450; total 450
    h->OnPosition(At(470));  // accumulated 20
  }
  ASSERT_EQ(File().size(), PositionTrace::kFileSize);
  const std::uint8_t* f = File().data();
  EXPECT_EQ(ReadI32Le(f + 0), 9);        // newest
  EXPECT_EQ(ReadI32Le(f + 2824), 10);    // next
  EXPECT_EQ(ReadI32Le(f + 2828), 32);    // capacity
  EXPECT_EQ(ReadI32Le(f + 2832), 10);    // count
  EXPECT_EQ(ReadI32Le(f + 2836), 450);   // total
  EXPECT_EQ(ReadI32Le(f + 2840), 20);    // accumulated
  EXPECT_EQ(f[2845], 1);                 // lastValid
  EXPECT_EQ(ReadI32Le(f + 8 + 88 * 9), 450);            // slot 9's distance
  EXPECT_EQ(ReadI32Le(f + 8 + 88 * 9 + 8 + 32), 450);   // its map x
  EXPECT_EQ(ReadI32Le(f + 2848 + 32), 470);             // last point's map x

  // The next run starts 10 m on: 20 + 10 is not yet a point; the trace goes on where it ended.
  auto h = MakeHandler();
  h->OnPosition(At(480));
  EXPECT_EQ(h->trace.count, 10) << h->trace;
  EXPECT_EQ(h->accumulated, 30);
  // Rebased to the oldest point, which was stored at distance 0.
  EXPECT_EQ(h->trace.SlotBack(0).distance, 450);
  const PositionSample& newest = h->trace.SlotBack(0).sample;
  EXPECT_EQ(newest.mapPosition, MapPoint(450, 0));
  EXPECT_EQ(newest.heading, 90);
  EXPECT_EQ(newest.speed, 50);
  EXPECT_EQ(newest.time.hour, 9);
  EXPECT_EQ(newest.time.second, 15);
  EXPECT_NEAR(newest.position.longitude, At(450).position.longitude, 1e-12);
  h->OnPosition(At(490));
  EXPECT_EQ(h->trace.count, 11);
  EXPECT_EQ(h->trace.SlotBack(0).distance, 490);
}

// A run that ends before its first position (no fix in a garage, a start and a quick stop) never
// read the stored trace: the trace of the run before is kept for the next one, byte for byte.
TEST_F(PositionTraceTest, ARunWithoutAPositionKeepsTheStoredTrace) {
  { Drive(*MakeHandler(), 0, 50, 10); }
  const std::vector<std::uint8_t> stored = File();
  ASSERT_EQ(stored.size(), PositionTrace::kFileSize);
  ASSERT_EQ(storage.writes, 1);
  {
    auto h = MakeHandler();
    h->Shutdown();
  }
  EXPECT_EQ(storage.writes, 1) << "nothing written";
  EXPECT_EQ(File(), stored);
  // The next run with a position goes on with it.
  auto h = MakeHandler();
  h->OnPosition(At(460));
  EXPECT_EQ(h->trace.count, 10) << h->trace;
}

TEST_F(PositionTraceTest, RebaseStartsAtTheOldestStoredPoint) {
  // 64 points: the newest is in the ring's last slot, the oldest (in slot 0) at 1600 m.
  {
    auto h = MakeHandler();
    Drive(*h, 0, 50, 64);
  }
  {
    auto h = MakeHandler();
    h->OnPosition(At(3150));
    ASSERT_EQ(h->trace.count, 32);
    EXPECT_EQ(h->trace.newest, 31);
    EXPECT_EQ(h->trace.SlotBack(31).distance, 0) << h->trace;
    EXPECT_EQ(h->trace.SlotBack(0).distance, 1550) << h->trace;
  }
  {
    // The next run starts 5 km away: a new trace over the old slots, which grows by four points.
    auto h = MakeHandler();
    h->OnPosition(At(8150));
    EXPECT_EQ(h->trace.count, 1);
    Drive(*h, 8200, 50, 4);
  }
  // Five points in slots 0 to 4; slot 5 still holds a point of the first drive.
  auto h = MakeHandler();
  h->OnPosition(At(8350));
  ASSERT_EQ(h->trace.count, 5);
  EXPECT_EQ(Distances(h->trace), (std::vector<int>{200, 150, 100, 50, 0})) << h->trace;
}

TEST_F(PositionTraceTest, AFirstPositionFarFromTheStoredTraceStartsAnew) {
  struct Case {
    const char* what;
    int firstX;  // the stored trace ends at x = 100 with nothing accumulated
    int count;
    std::vector<int> distances;
  } cases[] = {
      {"49 m on: appended at once", 149, 4, {149, 100, 50, 0}},
      {"50 m on: within reach", 150, 4, {150, 100, 50, 0}},
      {"51 m on: stale", 151, 1, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    storage.files.clear();
    {
      auto h = MakeHandler();
      Drive(*h, 0, 50, 3);
    }
    auto h = MakeHandler();
    h->OnPosition(At(c.firstX));
    EXPECT_EQ(h->trace.count, c.count);
    EXPECT_EQ(Distances(h->trace), c.distances) << h->trace;
    EXPECT_EQ(h->trace.SlotBack(0).sample.mapPosition, MapPoint(c.firstX, 0));
  }
}

TEST_F(PositionTraceTest, DamagedFilesAreRefused) {
  struct Case {
    const char* what;
    int offset;  // i32 field to overwrite; -1 truncates the file by one byte
    std::int32_t value;
  } cases[] = {
      {"capacity 31", 2828, 31},
      {"count above 32", 2832, 33},
      {"negative count", 2832, -1},
      {"newest beyond the ring", 0, 32},
      {"negative newest", 0, -5},
      {"next beyond the ring", 2824, 32},
      {"next not after newest", 2824, 3},
      {"a truncated file", -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    storage.files.clear();
    {
      auto h = MakeHandler();
      Drive(*h, 0, 50, 6);
    }
    if (c.offset < 0) {
      File().pop_back();
    } else {
      WriteI32Le(File().data() + c.offset, c.value);
    }
    auto h = MakeHandler();
    h->OnPosition(At(260));
    // A fresh trace: the first position is its only point.
    EXPECT_EQ(h->trace.count, 1) << h->trace;
    EXPECT_EQ(h->trace.newest, 0);
    EXPECT_EQ(h->trace.next, 1);
    EXPECT_EQ(h->trace.total, 0);
    EXPECT_EQ(Distances(h->trace), std::vector<int>{0});
  }
}

// Distances and counts of a trace file at the ends of the 32-bit range: the trace goes on with
// them held to the range, newest first never smaller, never negative (they used to wrap).
TEST_F(PositionTraceTest, DistancesAtTheEndsOfTheRangeStayInIt) {
  constexpr std::int32_t kMax = 2147483647;
  constexpr std::int32_t kMin = -kMax - 1;
  {
    auto h = MakeHandler();
    Drive(*h, 0, 50, 3);  // slots 0 to 2, the newest ending at x = 100
  }
  std::uint8_t* f = File().data();
  WriteI32Le(f + 8 + 88 * 0, kMin);        // the oldest point's distance
  WriteI32Le(f + 8 + 88 * 2, kMax - 50);   // the newest's
  WriteI32Le(f + 2836, kMax - 50);         // total
  WriteI32Le(f + 2840, kMax);              // accumulated
  auto h = MakeHandler();
  h->OnPosition(At(110));
  ASSERT_EQ(h->trace.count, 4) << h->trace;
  EXPECT_EQ(Distances(h->trace), (std::vector<int>{kMax, kMax, kMax, 0})) << h->trace;
  int step = 0;
  std::int32_t delta = -1;
  PositionSample sample;
  ASSERT_TRUE(h->trace.GetPoint(step, delta, sample));
  EXPECT_EQ(delta, 0);
}

TEST_F(PositionTraceTest, NoFileAndAFailedWriteAreNotErrors) {
  {
    auto h = MakeHandler();
    h->OnPosition(At(0));
    EXPECT_EQ(h->trace.count, 1);
    storage.failWrites = true;
  }
  EXPECT_EQ(storage.writes, 1);
  EXPECT_TRUE(storage.files.empty());
  PositionHandler withoutStorage;
  withoutStorage.OnPosition(At(0));
  EXPECT_EQ(withoutStorage.trace.count, 1);
}

TEST_F(PositionTraceTest, TheLastPointFallsBackToTheNewestSlot) {
  PositionTrace t;
  t.StorePoint(At(300), 0);
  EXPECT_EQ(t.lastValid, 0);
  EXPECT_EQ(t.GetLastPoint().mapPosition, MapPoint(300, 0));
  EXPECT_EQ(t.lastValid, 1);
  t.last.mapPosition = MapPoint(0, 0);
  t.last.position = GeoCoord(1.0, 1.0);
  const GeoCoord origin = t.GetLastGeoCoord().position;
  EXPECT_NEAR(origin.latitude, 0.0, 1e-9);
  EXPECT_NEAR(origin.longitude, 0.0, 1e-9);
}

// Layers 1 and 2 are switched on at connection and listed while the handler is active.
class StubLayer : public MapQueryProvider {
 public:
  explicit StubLayer(std::uint32_t id) : id_(id) {}
  void GetLevels(int, const LayerViewParams&, std::uint16_t& a, std::uint16_t& b, LevelList& l) override {
    a = b = 0;
    l.clear();
  }
  std::uint32_t GetId() const override { return id_; }

 private:
  std::uint32_t id_;
};

TEST_F(PositionTraceTest, TheHandlerSwitchesTheOverlayAndOverviewLayers) {
  ComponentRegistry registry(nullptr);
  StubLayer overlay(1);
  StubLayer overview(2);
  registry.SetAt(1, &overlay);
  registry.SetAt(2, &overview);
  auto h = MakeHandler();
  h->SetRegistry(&registry);
  h->ConnectProviders(nullptr);
  EXPECT_EQ(overlay.GetState(), MapQueryProvider::kStateIdle);
  EXPECT_EQ(overview.GetState(), MapQueryProvider::kStateIdle);
  h->Activate();
  EXPECT_TRUE(h->IsActive());
  ASSERT_EQ(registry.activeIds.GetSize(), 2);
  EXPECT_EQ(registry.activeIds[0], 2u);
  EXPECT_EQ(registry.activeIds[1], 1u);
  h->Shutdown();
  EXPECT_FALSE(h->IsActive());
  EXPECT_EQ(registry.activeIds.GetSize(), 0);
  EXPECT_EQ(overlay.GetState(), MapQueryProvider::kStateOff);
  EXPECT_EQ(h->GetKind(), EngineComponent::kPositionHandler);
}

// The real layers: the overlay gets the handler's reader/writer lock for its set, the overview
// layer the lock factory it takes its own locks from.
TEST_F(PositionTraceTest, TheHandlerBindsTheRealLayers) {
  ComponentRegistry registry(nullptr);
  MapQueryProvider1 overlay;
  MapQueryProvider2 overview(1);
  registry.SetAt(1, &overlay);
  registry.SetAt(2, &overview);
  CountingLockFactory factory;
  auto h = MakeHandler();
  h->SetRegistry(&registry);
  h->ConnectProviders(&factory);
  ASSERT_EQ(factory.rwLocks.size(), 1u);
  EXPECT_GE(factory.locks.size(), 1u);  // the overview layer's own
  EXPECT_EQ(overlay.GetState(), MapQueryProvider::kStateIdle);
  EXPECT_EQ(overview.GetState(), MapQueryProvider::kStateIdle);
  overlay.SetOverlaySet(nullptr);
  EXPECT_EQ(factory.rwLocks[0]->exclusiveTaken, 1);
  EXPECT_EQ(factory.rwLocks[0]->exclusive, 0);
  h->Shutdown();
  EXPECT_EQ(overview.GetState(), MapQueryProvider::kStateOff);
}

// While the follower has the vehicle on the route, the last point is its place on the road, with the
// heading and speed of the position; otherwise the position itself.
TEST_F(PositionTraceTest, TheLastPointIsTheMatchedPlaceOnTheRoute) {
  CountingLockFactory factory;
  FakeLeg leg;
  FakeJob job;
  FakeJobAccess access;
  FakeManager manager(&access);
  auto route = MakeFollowRoute(&leg, {{{Pt(0, 0), Pt(1000, 0)}}, {{Pt(1000, 0), Pt(2000, 0)}}}, Pt(2000, 0), 1);
  job.jobNumber = 1;
  job.routes = {route.get()};
  job.legEnds = {route->targetPoint};
  access.job = &job;
  RouteFollower follower;
  follower.Init(&factory);
  follower.AttachRoutingManager(&manager);
  follower.OnRouteAvailable(1, 1);
  auto h = MakeHandler();
  h->SetRouteFollower(&follower);

  h->OnPosition(At(100, 8, 80));
  EXPECT_EQ(h->trace.matched, 0);  // not yet on the route
  EXPECT_EQ(h->trace.last.mapPosition, MapPoint(100, 8));
  for (int x = 100; x < 103; ++x) follower.Update(S(x, 8, 90));
  ASSERT_EQ(follower.followState, RouteFollower::kStateOnRoute);
  h->OnPosition(At(103, 8, 80));
  EXPECT_EQ(h->trace.matched, 1);
  EXPECT_EQ(h->trace.last.mapPosition, MapPoint(102, 0));  // where the follower placed the vehicle
  EXPECT_EQ(h->trace.last.heading, 80);
  EXPECT_EQ(h->trace.last.speed, 50);
  EXPECT_NEAR(h->trace.last.position.longitude, At(102, 0).position.longitude, 1e-12);
  follower.Shutdown();
}

}  // namespace
