// The follower on the compiled Neubrandenburg map: the map compiler turns the OpenStreetMap extract
// into a map region file (kept in the build folder between runs), the map data server finds the
// road links under a recorded car drive through the town and reads their shapes, those links in
// driving order make the route, and the drive is replayed along it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/mapserver/MapDataServer.h"
#include "engine/tests/support/MemoryMapStack.h"
#include "routing/follow/RouteFollower.h"
#include "routing/tests/support/NmeaTrack.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

class NoCallback : public NavJobCallback {
 public:
  void OnDataReady(std::uintptr_t, std::uintptr_t, std::uintptr_t) override { ++calls; }
  int calls = 0;
};

// The engine's map stack over the compiled map; reads from memory end within the call, and the
// test steps the server itself when a request waits.
struct MapStack : memorymap::MapServerStack {
  using MapServerStack::MapServerStack;
  // Steps the server until the request's callback came.
  void Finish(int submitted, const NoCallback& callback, int before) {
    for (int i = 0; submitted != 0 && callback.calls == before && i < 10000; ++i) server.Step();
  }
};

constexpr std::uint32_t kAgainstDrawing = 1u << 27;

TEST(CompiledMapDriveTest, FollowsARecordedDriveAlongTheLinksOfTheCompiledMap) {
  const std::string extract = ExtractPath("neubrandenburg-2016.osm.bz2");
  const std::string drive = SharedDataFile("nmea/drives/neubrandenburg-sim-car38.nmea");
  if (extract.empty() || drive.empty()) GTEST_SKIP() << "shared data not found";
  CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  ASSERT_FALSE(map.bytes.empty()) << map.error;
  MapStack stack(std::move(map.bytes));
  ASSERT_TRUE(stack.set.GetInfo()->IsUsable());

  // The link under the car at each fix, in driving order.
  const std::vector<TrackFix> fixes = ReadRmcTrack(drive);
  ASSERT_GT(fixes.size(), 2000u);
  NoCallback callback;
  std::vector<std::uint32_t> links;
  std::vector<int> fixesOnLink;
  for (const TrackFix& fix : fixes) {
    if (fix.speedKmh < 3.0) continue;
    int flag = 0;
    NearestRoadResultArray* results = nullptr;
    const int before = callback.calls;
    const int submitted = stack.server.SubmitNearestRoad(ToMap(fix.position), static_cast<std::int16_t>(fix.course), 0,
                                                         &flag, &results, &callback, nullptr, 0, 0);
    stack.Finish(submitted, callback, before);
    if (flag == 0 && results != nullptr && !results->empty()) {
      const std::uint32_t link = results->front().linkId;
      if (links.empty() || links.back() != link) {
        links.push_back(link);
        fixesOnLink.push_back(0);
      }
      ++fixesOnLink.back();
    }
    MapDataServer::FreeResultArray(results);
  }
  ASSERT_GT(links.size(), 50u);

  // Their shapes in the direction of travel make the route; a link met at a single fix only is a
  // cross street the car passed.
  std::vector<Seg> segs;
  for (std::size_t i = 0; i < links.size(); ++i) {
    if (fixesOnLink[i] < 2) continue;
    const std::uint32_t element = links[i] & ~kAgainstDrawing;
    const std::uint8_t reverse = (links[i] & kAgainstDrawing) != 0 ? 1 : 0;
    int flag = 0;
    MapPointList* points = nullptr;
    std::uint16_t count = 0;
    std::uint32_t polylines = 0;
    const int before = callback.calls;
    const int submitted = stack.server.SubmitElementPath(element, nullptr, nullptr, reverse, 0, 1, &flag, &points,
                                                         &count, &polylines, 0, &callback, nullptr, 0, 0);
    stack.Finish(submitted, callback, before);
    if (flag == 0 && points != nullptr && points->size() >= 2 && points->size() <= 255) {
      Seg s;
      s.shape = *points;
      s.roadClass = 3;
      s.linkId = links[i];
      s.country = static_cast<std::uint16_t>(49 + segs.size() / 20);
      segs.push_back(s);
    }
    MapDataServer::FreeElementLists(points);
  }
  ASSERT_GT(segs.size(), 50u);
  segs.back().flags |= RouteSegmentFlags::kDestination;

  CountingLockFactory factory;
  FakeLeg leg;
  FakeJob job;
  FakeJobAccess access;
  FakeManager manager(&access);
  auto route = MakeFollowRoute(&leg, segs, segs.back().shape.back(), 1);
  job.jobNumber = 1;
  job.routes = {route.get()};
  job.legEnds = {route->targetPoint};
  access.job = &job;
  RouteFollower follower;
  follower.Init(&factory);
  follower.AttachRoutingManager(&manager);
  follower.OnRouteAvailable(1, 1);

  int updates = 0;
  int onRoute = 0;
  int requests = 0;
  bool reached = false;
  for (const TrackFix& fix : fixes) {
    if (fix.speedKmh < 3.0) continue;
    onRoute += follower.Update(TrackSample(fix)) == RouteFollower::kStateOnRoute ? 1 : 0;
    ++updates;
    if (leg.Count("RequestRecalculation") > requests) {
      // The leg finds no better route: following goes on along this one.
      requests = leg.Count("RequestRecalculation");
      follower.OnRerouteResult(0);
    }
    bool near = false;
    follower.CheckWaypointReached(&near, &reached);
    if (reached) break;
  }
  RecordProperty("updates", updates);
  RecordProperty("onRoute", onRoute);
  RecordProperty("requests", requests);
  RecordProperty("links", static_cast<int>(segs.size()));
  // The car drove the route's roads: on the route from the second fix to the arrival.
  EXPECT_GE(onRoute, updates - 1) << onRoute << " of " << updates;
  EXPECT_EQ(requests, 0);
  EXPECT_TRUE(reached);
  EXPECT_EQ(leg.callsUnderRouteLock, 0);
  follower.Shutdown();
}

}  // namespace
