// The route point resolver on the fixture town map (see support/MapServerFixture.h): coordinate
// destinations anchored on the nearest link, at their percentage along it in its direction of
// travel.
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/GeoMath.h"
#include "engine/LinkId.h"
#include "engine/RoutePoint.h"
#include "routing/DestinationRecord.h"
#include "routing/resolver/RoutePointResolver.h"
#include "support/MapServerFixture.h"

namespace {

using Town = TownMap;

// Latitude and longitude that convert back to the map point (half a unit inside, as the
// conversion truncates).
DestinationRecord DestinationAt(int x, int y) {
  DestinationRecord destination;
  const double mx = x + (x >= 0 ? 0.5 : -0.5);
  const double my = y + (y >= 0 ? 0.5 : -0.5);
  destination.longitude = mx / (geo::kEarthRadius * geo::kDegToRad);
  destination.latitude = (2.0 * std::atan(std::exp(my / geo::kEarthRadius)) - geo::kQuarterPi * 2.0) /
                         (geo::kHalfDegToRad * 2.0);
  destination.geocodeType = 0;
  return destination;
}

class WaitingListener : public ResolutionListener {
 public:
  void OnResolution(int event, int value) override {
    std::lock_guard<std::mutex> guard(mutex);
    events.push_back({event, value});
    cv.notify_all();
  }
  bool WaitForEvent(unsigned milliseconds = 60000) {  // the minute guards against a hang
    std::unique_lock<std::mutex> lock(mutex);
    return cv.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return !events.empty(); });
  }
  std::mutex mutex;
  std::condition_variable cv;
  std::vector<std::pair<int, int>> events;
};

// The host's workers, the resolver's own stepping through a gate that a test may close: while it is
// closed no step of the resolver runs (one under way is finished first), so a state set for the
// test is not moved on by the worker.
class GatedWorkers : public WorkerFactory {
 public:
  explicit GatedWorkers(WorkerFactory* base) : base_(base) {}
  void SetGated(WorkerTask* task) { gate_.task = task; }
  WorkerHandle* CreateWorker(WorkerTask* task) override {
    return base_->CreateWorker(task == gate_.task ? &gate_ : task);
  }
  std::unique_lock<std::mutex> Close() { return std::unique_lock<std::mutex>(gate_.mutex); }

 private:
  struct Gate : WorkerTask {
    bool Step() override {
      std::lock_guard<std::mutex> guard(mutex);
      return task->Step();
    }
    WorkerTask* task = nullptr;
    std::mutex mutex;
  };
  WorkerFactory* base_;
  Gate gate_;
};

class RoutePointResolverTest : public ::testing::Test {
 protected:
  RoutePointResolverTest() : harness({Town::Build()}) {
    resolver.SetMapFiles(harness.h.set.GetInfo());
    resolver.SetBlockCache(&harness.cache);
    workers.SetGated(&resolver);
    EXPECT_TRUE(resolver.Init(&workers, &harness.locks));
  }
  ~RoutePointResolverTest() override {
    resolver.Shutdown();
    for (RoutePoint* point : output) delete point;
  }

  // Resolves and waits for the one final event; false when Resolve refused.
  bool ResolveAt(int x, int y) {
    listener.events.clear();
    for (RoutePoint* point : output) delete point;
    output.clear();
    if (!resolver.Resolve(DestinationAt(x, y), &output, &listener)) return false;
    EXPECT_TRUE(harness.DriveUntil([&] {
      std::lock_guard<std::mutex> guard(listener.mutex);
      return !listener.events.empty();
    }));
    return true;
  }

  ServerHarness harness;
  GatedWorkers workers{&harness.workers};
  RoutePointResolver resolver;
  WaitingListener listener;
  std::vector<RoutePoint*> output;
};

TEST_F(RoutePointResolverTest, ADestinationOnARoadsShapeIsAnchoredOnItsLinkAndPercentage) {
  // Main Street a(100,500) -> (200,520) -> b(300,500): two segments of length 101 each.
  struct Case {
    const char* what;
    int x, y;
    std::int32_t percent, kind;
  } cases[] = {
      {"on the middle shape point", 200, 520, 50, 2},
      {"on the first shape point", 100, 500, 0, 2},
      {"beside the second segment", 250, 505, 74, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(ResolveAt(c.x, c.y));
    EXPECT_EQ(listener.events, (std::vector<std::pair<int, int>>{{ResolutionListener::kResolved, 0}}));
    ASSERT_EQ(output.size(), 1u);
    const std::vector<MapReference>& references = output[0]->GetMapReferences();
    ASSERT_EQ(references.size(), 1u);
    EXPECT_EQ(static_cast<std::uint32_t>(references[0].c) & ~link_id::kDirectionBit, Town::Link(Town::kP, 0));
    // The percentage counts in the link's direction of travel: from its last point when the
    // anchor runs against the drawing.
    const bool reversed = (static_cast<std::uint32_t>(references[0].c) & link_id::kDirectionBit) != 0;
    EXPECT_EQ(references[0].a, reversed ? 100 - c.percent : c.percent);
    EXPECT_EQ(references[0].b, c.kind);
    EXPECT_EQ(resolver.GetState(), RoutePointResolver::kIdle);
  }
}

TEST_F(RoutePointResolverTest, ADestinationFarFromEveryBlockAnchorsNothing) {
  if (ResolveAt(900000, 900000)) {
    EXPECT_EQ(listener.events, (std::vector<std::pair<int, int>>{{ResolutionListener::kNothingFound, 0}}));
  } else {
    EXPECT_TRUE(listener.events.empty());
  }
  EXPECT_TRUE(output.empty());
  EXPECT_EQ(resolver.GetState(), RoutePointResolver::kIdle);
  // Idle again: the next request is taken.
  EXPECT_TRUE(ResolveAt(200, 520));
}

TEST_F(RoutePointResolverTest, RequestsAreRefusedWhileBusyAndForUnsupportedDestinations) {
  DestinationRecord destination = DestinationAt(200, 520);
  // The worker would take the states below back to idle (there is no job behind them).
  const std::unique_lock<std::mutex> parked = workers.Close();
  for (int state : {RoutePointResolver::kInputJob, RoutePointResolver::kBlockSearch, RoutePointResolver::kAddressJob}) {
    SCOPED_TRACE(state);
    resolver.SetStateForTest(state);
    EXPECT_FALSE(resolver.Resolve(destination, &output, &listener));
    EXPECT_TRUE(output.empty());
  }
  resolver.SetStateForTest(RoutePointResolver::kIdle);
  destination.geocodeType = DestinationRecord::kNoCoordinates;
  EXPECT_FALSE(resolver.Resolve(destination, &output, &listener));
  EXPECT_FALSE(resolver.Resolve(DestinationAt(200, 520), nullptr, &listener));
  EXPECT_TRUE(listener.events.empty());
}

// The listener is told with the resolver's lock released: it may start the next resolution from
// inside the call.
TEST_F(RoutePointResolverTest, TheListenerMayResolveAgainFromItsCall) {
  struct Chaining : ResolutionListener {
    void OnResolution(int event, int) override {
      events.push_back(event);
      if (events.size() == 1) again = resolver->Resolve(next, output, this);
    }
    RoutePointResolver* resolver = nullptr;
    DestinationRecord next;
    std::vector<RoutePoint*>* output = nullptr;
    std::vector<int> events;
    bool again = false;
  } chaining;
  std::vector<RoutePoint*> second;
  chaining.resolver = &resolver;
  chaining.next = DestinationAt(100, 500);
  chaining.output = &second;
  ASSERT_TRUE(resolver.Resolve(DestinationAt(200, 520), &output, &chaining));
  EXPECT_TRUE(harness.DriveUntil([&] { return resolver.GetState() == RoutePointResolver::kIdle && chaining.events.size() == 2; }));
  EXPECT_TRUE(chaining.again);
  for (RoutePoint* point : second) delete point;
}

TEST_F(RoutePointResolverTest, CancelDropsThePointsAndGoesIdle) {
  ASSERT_TRUE(resolver.Resolve(DestinationAt(200, 520), &output, &listener));
  resolver.Cancel();
  EXPECT_TRUE(output.empty());
  EXPECT_EQ(resolver.GetState(), RoutePointResolver::kIdle);
}

// A new destination while the old one resolves: the cancel comes while the server's worker writes
// the nearest link into the resolver's result list. The list may go only once the server has let
// go of it. The worker's write is held until the cancel either waits for the server or has freed
// the list, so a free that does not wait is seen every time, in any build.
TEST_F(RoutePointResolverTest, ACancelWhileTheServerWritesTheNearestLinkWaitsForTheWrite) {
  // Map data read in the background: the requests are carried on by the server's worker.
  harness.h.files.SetBackgroundReads(true);
  std::mutex mutex;
  std::condition_variable changed;
  bool writing = false;
  bool cancelWaits = false;
  bool freed = false;
  bool written = false;
  bool freedBeforeWritten = false;
  const std::thread::id testThread = std::this_thread::get_id();
  resolver.GetMapDataServer().SetResultWriteHookForTest([&](int type, bool done) {
    if (type != MapDataServer::kNearestRoad || std::this_thread::get_id() == testThread) return;
    std::unique_lock<std::mutex> lock(mutex);
    if (done) {
      if (!writing || written) return;
      written = true;
      freedBeforeWritten = freed;
      changed.notify_all();
      return;
    }
    if (writing) return;
    writing = true;
    changed.notify_all();
    changed.wait(lock, [&] { return cancelWaits || freed; });
  });
  resolver.SetCancelHookForTest([&](RoutePointResolver::CancelStage stage) {
    std::lock_guard<std::mutex> lock(mutex);
    (stage == RoutePointResolver::kCancelWaitsForServer ? cancelWaits : freed) = true;
    changed.notify_all();
  });
  ASSERT_TRUE(resolver.Resolve(DestinationAt(200, 520), &output, &listener));
  ASSERT_TRUE(harness.DriveUntil([&] {
    std::lock_guard<std::mutex> guard(mutex);
    return writing;
  }));
  resolver.Cancel();
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return written; });
    EXPECT_FALSE(freedBeforeWritten) << "the result list went while the server wrote into it";
  }
  EXPECT_TRUE(output.empty());
  EXPECT_EQ(resolver.GetState(), RoutePointResolver::kIdle);
  // The answer that was being written arrives late and is dropped; the next resolution works.
  EXPECT_TRUE(ResolveAt(200, 520));
  EXPECT_EQ(listener.events, (std::vector<std::pair<int, int>>{{ResolutionListener::kResolved, 0}}));
}

TEST(NameCostTableTest, FirstRowAndColumnInTheStoredLayout) {
  NameCostTable table;
  EXPECT_EQ(table.At(0, 0), 0);
  EXPECT_EQ(table.At(0, 39), 195);
  EXPECT_EQ(table.At(39, 0), 4992);
  EXPECT_EQ(table.At(5, 5), 0);
  const std::vector<std::uint8_t> bytes = table.ToBytes();
  ASSERT_EQ(bytes.size(), 16u + 40 * 40 * 2);
  const auto cell = [&](int row, int column) {
    const std::size_t at = 16 + 2 * (row * 40 + column);
    return bytes[at] | (bytes[at + 1] << 8);
  };
  EXPECT_EQ(cell(0, 39), 195);
  EXPECT_EQ(cell(39, 0), 4992);
}

TEST(DirectedLinkIndexTest, LowByteAndDirection) {
  EXPECT_EQ(GetDirectedLinkIndex(0x00012345u), 0x45u);
  EXPECT_EQ(GetDirectedLinkIndex(0x08012345u), 0x145u);
  EXPECT_EQ(GetDirectedLinkIndex(0xF80123FFu), 0x1FFu);
}

}  // namespace
