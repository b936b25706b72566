// The routing data of the compiled real extracts: every link and node record across block and
// level borders is consistent, and the search seeds gather blocks around both ends of a route
// across Neubrandenburg.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/GeoCoord.h"
#include "engine/LinkId.h"
#include "routing/RouteCalcRequester.h"
#include "routing/RouteOptions.h"
#include "routing/WorkerWakeTarget.h"
#include "routing/blocks/CorridorComponent.h"
#include "routing/blocks/DestinationAreaComponent.h"
#include "routing/blocks/RouterStepper.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/blocks/RoutingBlockLoader.h"
#include "routing/blocks/RoutingBlockRegistry.h"
#include "routing/blocks/SearchSeedSetup.h"
#include "support/RoutingGrid.h"
#include "support/RoutingMapCheck.h"
#include "tools/mapc/MapCompiler.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

// Builds real extracts into map bytes held in memory and checks the routing data read back from
// them. One test opens each map and compares the checker's totals with those of the compiler. The
// other wires loader, registry and stepper to one map, steps the seed components of both route
// ends until they finish, then loads each block they left in the registry. The stepper gets its
// lock, allocator, cache and wake target before Init(), and the tests call Drive() themselves to
// move pending loads along. A failed compile yields an empty vector, which the tests stop on.
std::vector<std::uint8_t> Compile(const std::string& extract, CompileSummary& summary) {
  // The process id keeps test processes running at the same time out of each other's directory:
  // process 4711 gets velomar_routing_slow_4711.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("velomar_routing_slow_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  MapCompilerOptions options;
  options.inputs = {ExtractPath(extract)};
  options.output = (dir / "map.psf").string();
  MapCompiler compiler;
  std::vector<std::uint8_t> bytes;
  if (compiler.Compile(options, summary)) {
    std::ifstream in(options.output, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else {
    ADD_FAILURE() << compiler.Error();
  }
  // Runs after success and failure alike; the stream is already closed by the end of its block.
  std::filesystem::remove_all(dir);
  return bytes;
}

MapPoint At(double lat, double lon) {
  MapPoint p;
  p.SetFromGeoCoord(GeoCoord(lat, lon));
  return p;
}

TEST(CompiledRoutingMapTest, RealExtractsAreConsistentAcrossBorders) {
  for (const char* extract : {"neubrandenburg-2016.osm.bz2", "liechtenstein-2013-08-03.osm.pbf"}) {
    SCOPED_TRACE(extract);
    CompileSummary summary;
    std::vector<std::uint8_t> bytes = Compile(extract, summary);
    ASSERT_FALSE(bytes.empty());
    RoutingMap map;
    ASSERT_TRUE(map.Open(std::move(bytes))) << map.Error();
    const RoutingCheckResult r = CheckRoutingData(map, {0, 1, 2, 3, 4, 5});
    for (const std::string& p : r.problems) ADD_FAILURE() << p;
    // The compiler's own totals are the reference, so a block or link that the check skips or
    // counts twice fails even with no problem listed.
    EXPECT_EQ(r.blocks, summary.roadBlocks);
    EXPECT_EQ(r.links, summary.links);
    EXPECT_GT(r.crossingLinks, r.blocks);
  }
}

// Ignores wake-ups, since the test's own loops do the stepping.
class CountingWake : public WorkerWakeTarget {
 public:
  void WakeWorker() override {}
};

TEST(CompiledRoutingMapTest, SeedsGatherBlocksAroundBothEndsOfARouteAcrossTown) {
  CompileSummary summary;
  std::vector<std::uint8_t> bytes = Compile("neubrandenburg-2016.osm.bz2", summary);
  ASSERT_FALSE(bytes.empty());
  RoutingMap map;
  ASSERT_TRUE(map.Open(std::move(bytes))) << map.Error();
  map.SetBackgroundReads(true);
  RoutingBlockLoader loader(map.Cache(), map.CalcLock());
  ASSERT_TRUE(loader.CreateList(map.Pool()));
  RoutingBlockRegistry registry(&loader);
  registry.SetMapFilesInfo(map.Info());
  CountingWake wake;
  RouterStepper stepper(&registry);
  stepper.SetLock(map.CalcLock());
  stepper.SetAllocator(map.Pool());
  stepper.SetBlockCache(map.Cache());
  stepper.SetWakeTarget(&wake);
  ASSERT_TRUE(stepper.Init());
  {
    // The inner scope destroys the seeds before loader.ReleaseUnused() runs.
    SearchSeedSetup seeds(&stepper, &registry);
    RoutePointsHolder start;
    start.id = 1;
    start.positions = {At(53.4371346, 13.1700568)};
    RouteOptions options;
    SearchSeedInput in;
    in.start = &start;
    in.destination = At(53.6058967, 13.1087246);
    in.options = &options;
    seeds.Setup(in);
    for (CachedRouteComponent* c : {static_cast<CachedRouteComponent*>(seeds.GetStartComponent()),
                                    static_cast<CachedRouteComponent*>(seeds.GetTargetComponent())}) {
      // Starts at 1 to enter the loop. Results 1 and 3 mean go on, 3 only after driving the map;
      // anything else ends it. A search that never finishes leaves 1 or 3 after 100000 steps and
      // fails the check for 0.
      int r = 1;
      for (int i = 0; i < 100000 && (r == 1 || r == 3); ++i) {
        r = stepper.Step(c, nullptr);
        if (r == 3) map.Drive();
      }
      ASSERT_EQ(r, 0);
      EXPECT_GT(c->GetHeldCount(), 10);
    }
    // Every registered block brings its routing data.
    MapPosition p = kMapStart;
    int loaded = 0;
    while (RoutingBlock* b = registry.GetNext(p)) {
      ASSERT_TRUE(loader.Acquire(b, nullptr, nullptr));
      map.Drive();
      ASSERT_EQ(b->dataStatus, RoutingBlock::kLoaded) << *b;
      EXPECT_GT(b->GetLinkCount(), 0u) << *b;
      loader.Release(b);
      ++loaded;
    }
    // Without this, an empty registry would pass, as the loop body would never run.
    EXPECT_GT(loaded, 20);
  }
  loader.ReleaseUnused();
}

}  // namespace
