// Route calculation on the Neubrandenburg extract compiled by the map compiler: per-route time
// and settled links per second of the calculator (through the calculation service, start and
// target matched to their nearest roads), and beside it the same queries answered by routino
// (its database built from the same extract by bench/routino.sh), in one run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/GeoCoord.h"
#include "engine/mapserver/MapDataServer.h"
#include "support/CalcHarness.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

struct Query {
  const char* name;
  double fromLat, fromLon, toLat, toLon;
};

const Query kQueries[] = {
    {"SouthWestToNorthWest", 53.4371346, 13.1700568, 53.6058967, 13.1087246},
    {"CentreToDatzeberg", 53.5575, 13.2610, 53.5700, 13.2900},
    {"OststadtToReitbahn", 53.5530, 13.2930, 53.5450, 13.2400},
    {"BrodaToWeitin", 53.5700, 13.2300, 53.5250, 13.2900},
    {"MonckeshofToLindenberg", 53.5850, 13.2700, 53.5380, 13.2850},
    {"CentreToBurgStargard", 53.5575, 13.2610, 53.4950, 13.3100},
    {"NeuendorfToTollenseSouth", 53.5900, 13.3300, 53.4700, 13.1800},
};

const char kExtract[] = "neubrandenburg-2016.osm.bz2";

std::string TempDir() { return (std::filesystem::temp_directory_path() / ("velomar_calc_bench_" + std::to_string(::getpid()))).string(); }

struct Town {
  CalcHarness h;
  TestLockFactory locks;
  TestWorkerFactory workers;
  MapDataServer server;
  std::vector<std::uint32_t> fromLinks, toLinks;
  std::vector<MapPoint> from, to;
  bool ok = false;

  ~Town() {
    server.Disconnect();
    server.CancelAll();
  }
  std::uint32_t Nearest(const MapPoint& p) {
    struct NoCallback : NavJobCallback {
      void OnDataReady(std::uintptr_t, std::uintptr_t, std::uintptr_t) override {}
    } callback;
    int flag = 0, id = 0;
    NearestRoadResultArray* results = nullptr;
    // Cars start and end on roads they may drive, not on the footway beside one.
    server.SubmitNearestRoad(p, MapDataServer::kNoHeading, MapDataServer::kDrivableRoadsOnly, &flag, &results, &callback,
                             &id, 0, 0);
    const std::uint32_t link = results != nullptr && !results->empty() ? results->front().linkId : 0;
    MapDataServer::FreeResultArray(results);
    return link;
  }
};

Town& TheTown() {
  static Town* town = [] {
    auto* t = new Town;
    const CompiledExtract map = CompileExtract(kExtract);
    if (map.bytes.empty() || !t->h.map.Open(map.bytes) || !t->h.Start(false)) return t;
    t->server.SetMapFiles(t->h.map.Info());
    t->server.SetBlockCache(t->h.map.Cache());
    if (!t->server.CreateServices(&t->locks, &t->workers) || !t->server.Connect()) return t;
    for (const Query& q : kQueries) {
      MapPoint a, b;
      a.SetFromGeoCoord(GeoCoord(q.fromLat, q.fromLon));
      b.SetFromGeoCoord(GeoCoord(q.toLat, q.toLon));
      t->from.push_back(a);
      t->to.push_back(b);
      t->fromLinks.push_back(t->Nearest(a));
      t->toLinks.push_back(t->Nearest(b));
    }
    t->ok = true;
    return t;
  }();
  return *town;
}

void BM_RouteCalculator(benchmark::State& state) {
  Town& t = TheTown();
  if (!t.ok) {
    state.SkipWithError("the extract could not be compiled or opened");
    return;
  }
  const std::size_t i = static_cast<std::size_t>(state.range(0));
  CalcRequester req;
  req.start = t.from[i];
  req.startLink = t.fromLinks[i];
  const WaypointLinkEntry target{50, 2, t.toLinks[i]};
  const WaypointLinkEntry* list[] = {&target};
  RouteOptions options;
  options.optimisation = RouteOptions::kFastest;
  std::uint64_t settled = 0;
  std::int64_t metres = 0, seconds = 0;
  for (auto _ : state) {
    int id = 0;
    t.h.service.RequestRoute(5, t.from[i], t.to[i], 4, {list, 1}, &options, &req, &req, &req, &id);
    t.h.RunUntilIdle();
    settled += t.h.calc.GetLastExpansionCount();
    for (auto& [status, route] : req.results) {
      if (status == 0 && route != nullptr) {
        if (const TraceLinkEntry* e = route->FindLinkEntry(route->startLink)) {
          metres = e->Cost();
          seconds = static_cast<std::int64_t>(e->time * route->minimumTime * 1.2);
        }
      }
      t.h.service.DiscardRoute(route);
    }
    req.results.clear();
  }
  state.counters["settled_links_per_s"] = benchmark::Counter(static_cast<double>(settled), benchmark::Counter::kIsRate);
  state.counters["metres"] = static_cast<double>(metres);
  state.counters["seconds"] = static_cast<double>(seconds);
  state.SetLabel(kQueries[i].name);
}

// routino-router for the same query (a process per route, as routino is used).
void BM_Routino(benchmark::State& state) {
  static const std::string dir = TempDir() + "/routino";
  static const bool prepared = [] {
    const std::string cmd = std::string(VELOMAR_SOURCE_DIR) + "/bench/routino.sh prepare " + dir + " " + ExtractPath(kExtract);
    return std::system(cmd.c_str()) == 0;
  }();
  if (!prepared) {
    state.SkipWithError("routino's database could not be built (is the routino package installed?)");
    return;
  }
  const Query& q = kQueries[state.range(0)];
  char cmd[512];
  std::snprintf(cmd, sizeof cmd, "%s/bench/routino.sh route %s quickest %.7f %.7f %.7f %.7f", VELOMAR_SOURCE_DIR, dir.c_str(),
                q.fromLat, q.fromLon, q.toLat, q.toLon);
  long metres = 0, seconds = 0;
  for (auto _ : state) {
    FILE* p = ::popen(cmd, "r");
    if (p == nullptr) {
      state.SkipWithError("routino-router could not be started");
      return;
    }
    if (std::fscanf(p, "%ld %ld", &metres, &seconds) != 2) metres = seconds = 0;
    ::pclose(p);
  }
  state.counters["metres"] = static_cast<double>(metres);
  state.counters["seconds"] = static_cast<double>(seconds);
  state.SetLabel(q.name);
}

void Queries(benchmark::internal::Benchmark* b) {
  for (std::size_t i = 0; i < std::size(kQueries); ++i) b->Arg(static_cast<int>(i));
}

BENCHMARK(BM_RouteCalculator)->Apply(Queries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Routino)->Apply(Queries)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
