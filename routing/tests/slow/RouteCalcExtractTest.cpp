// Routes on the compiled Neubrandenburg extract, through the route calculation service and the
// calculator: start and target matched to their nearest roads by the map data server; every route
// is found, is at least as long as the straight line, takes a plausible time, and the fastest
// and the shortest route differ where they should.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GeoCoord.h"
#include "engine/LinkId.h"
#include "engine/mapserver/MapDataServer.h"
#include "support/CalcHarness.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

struct Pair {
  const char* name;
  double fromLat, fromLon, toLat, toLon;
};

// Across the town and the country around it.
const Pair kPairs[] = {
    {"south-west to north-west", 53.4371346, 13.1700568, 53.6058967, 13.1087246},
    {"centre to Datzeberg", 53.5575, 13.2610, 53.5700, 13.2900},
    {"Oststadt to Reitbahnviertel", 53.5530, 13.2930, 53.5450, 13.2400},
    {"Broda to Weitin", 53.5700, 13.2300, 53.5250, 13.2900},
    {"Monckeshof to Lindenberg", 53.5850, 13.2700, 53.5380, 13.2850},
    {"Fritscheshof to Oststadt", 53.5680, 13.2360, 53.5530, 13.2930},
    {"centre to Burg Stargard", 53.5575, 13.2610, 53.4950, 13.3100},
    {"Carlshoehe to Monckeshof", 53.5400, 13.2200, 53.5850, 13.2700},
    {"Weitin to Broda", 53.5250, 13.2900, 53.5700, 13.2300},
    {"Tollensesee west shore to centre", 53.5100, 13.2050, 53.5575, 13.2610},
    {"Neuendorf to Tollensesee south", 53.5900, 13.3300, 53.4700, 13.1800},
};

struct Result {
  int status = -1;
  std::int64_t metres = 0;
  double seconds = 0;
};

class RouteCalcExtractTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { map_ = new CompiledExtract(CompileExtract("neubrandenburg-2016.osm.bz2")); }
  static void TearDownTestSuite() {
    delete map_;
    map_ = nullptr;
  }
  void SetUp() override {
    ASSERT_FALSE(map_->bytes.empty()) << map_->error;
    ASSERT_TRUE(h.map.Open(map_->bytes)) << h.map.Error();
    ASSERT_TRUE(h.Start(false));
    server.SetMapFiles(h.map.Info());
    server.SetBlockCache(h.map.Cache());
    ASSERT_TRUE(server.CreateServices(&locks, &workers));
    ASSERT_TRUE(server.Connect());
  }
  void TearDown() override {
    server.Disconnect();
    server.CancelAll();
  }

  MapPoint At(double lat, double lon) {
    MapPoint p;
    p.SetFromGeoCoord(GeoCoord(lat, lon));
    return p;
  }
  std::uint32_t NearestLink(const MapPoint& p) {
    struct NoCallback : NavJobCallback {
      void OnDataReady(std::uintptr_t, std::uintptr_t, std::uintptr_t) override {}
    } callback;
    int flag = 0, id = 0;
    NearestRoadResultArray* results = nullptr;
    int r = server.SubmitNearestRoad(p, MapDataServer::kNoHeading, 0, &flag, &results, &callback, &id, 0, 0);
    for (int guard = 0; r != 0 && guard < 1000 && h.map.PendingReads() != 0; ++guard) h.map.Drive();
    const std::uint32_t link = results != nullptr && !results->empty() ? results->front().linkId : 0;
    MapDataServer::FreeResultArray(results);
    return link;
  }

  Result Route(const MapPoint& from, std::uint32_t fromLink, const MapPoint& to, std::uint32_t toLink, std::int32_t optimisation) {
    CalcRequester req;
    req.start = from;
    req.startLink = fromLink;
    const WaypointLinkEntry target{50, 2, toLink};
    const WaypointLinkEntry* list[] = {&target};
    RouteOptions options;
    options.optimisation = optimisation;
    int id = 0;
    Result out;
    if (!h.service.RequestRoute(5, from, to, 4, {list, 1}, &options, &req, &req, &req, &id) || !h.RunUntilIdle()) return out;
    if (req.results.size() != 1) return out;
    out.status = req.results[0].first;
    RouteTraceRegistry* route = req.results[0].second;
    if (route != nullptr) {
      const TraceLinkEntry* e = route->FindLinkEntry(route->startLink);
      if (e != nullptr) {
        out.metres = static_cast<std::int64_t>(e->Cost()) * route->minimumCost;
        // Travel times are counted in seconds (3 x metres / speed in thirds of a metre per second).
        out.seconds = static_cast<double>(e->time) * route->minimumTime;
      }
      h.service.DiscardRoute(route);
    }
    return out;
  }

  static CompiledExtract* map_;
  CalcHarness h;
  TestLockFactory locks;
  TestWorkerFactory workers;
  MapDataServer server;
};

CompiledExtract* RouteCalcExtractTest::map_ = nullptr;

TEST_F(RouteCalcExtractTest, RoutesAcrossTownArePlausible) {
  int differ = 0;
  for (const Pair& pair : kPairs) {
    SCOPED_TRACE(pair.name);
    MapPoint from = At(pair.fromLat, pair.fromLon), to = At(pair.toLat, pair.toLon);
    const std::uint32_t fromLink = NearestLink(from), toLink = NearestLink(to);
    ASSERT_NE(fromLink, 0u);
    ASSERT_NE(toLink, 0u);
    const double straight = from.DistanceCm(to) / 100.0;
    const Result fastest = Route(from, fromLink, to, toLink, RouteOptions::kFastest);
    const Result shortest = Route(from, fromLink, to, toLink, RouteOptions::kShortest);
    ASSERT_EQ(fastest.status, 0);
    ASSERT_EQ(shortest.status, 0);
    // Start and target lie on their roads up to a few hundred metres from the points asked for.
    EXPECT_GE(static_cast<double>(fastest.metres) + 400, straight);
    EXPECT_GE(static_cast<double>(shortest.metres) + 400, straight);
    EXPECT_LE(shortest.metres, fastest.metres + 50);
    EXPECT_LE(fastest.seconds, shortest.seconds * 1.02 + 10);
    // Town streets, country roads and the odd trunk road, with the turn time penalties that the
    // compiled map's junctions add: 8 to 100 km/h on average.
    const double kmh = fastest.metres / fastest.seconds * 3.6;
    EXPECT_GT(kmh, 8.0) << fastest.metres << " m in " << fastest.seconds << " s";
    EXPECT_LT(kmh, 100.0) << fastest.metres << " m in " << fastest.seconds << " s";
    if (fastest.metres > shortest.metres + 100 && fastest.seconds + 10 < shortest.seconds) ++differ;
    std::printf("%-36s straight %6.0f m  fastest %6lld m %5.0f s  shortest %6lld m %5.0f s\n", pair.name, straight,
                static_cast<long long>(fastest.metres), fastest.seconds, static_cast<long long>(shortest.metres),
                shortest.seconds);
  }
  // The long routes across the country have a faster way that is not the shortest.
  EXPECT_GE(differ, 2);
}

}  // namespace
