// Route calculation on the compiled OpenStreetMap extracts (Neubrandenburg, Liechtenstein) beside
// routino for the same queries, in one run:
//   Warm     the calculator through the calculation service (calculation type 4, start and target
//            matched to their nearest drivable roads) with the map blocks already decoded;
//   WarmHostLocks  the same with the calculator's and its service's locks made by the program's
//            own host (app/LockFactoryAdapter) instead of the tests' locks;
//   Cold     the same on a freshly opened map, every block decoded when the search reaches it;
//   Routino  routino's own route search time, read from `routino-router --logtime` (the sum of its
//            timed search steps; its database prepared once by bench/routino.sh). The wall time of
//            the whole routino-router process (start, database opening, closest points, search) is
//            only an extra counter, `process_ms`.
// With VELOMAR_BENCH_COUNTRY_MAP naming a map compiled from a tools/countrymap grid of the
// Neubrandenburg extract (and VELOMAR_BENCH_COUNTRY_OSM the grid's OSM file, for routino), the
// country's queries of about 1, 10, 100 and 500 km run too (the longer ones need 6 and 19 tiles
// a side); without them they are left out. VELOMAR_BENCH_COUNTRY_ROUTINO may name routino's
// database of the grid prepared before (bench/routino.sh prepare), which takes minutes.
// Settled links per second count the links the search expanded; the warm benchmark also gives a
// route's settled links and loaded blocks (the blocks it asked of the block cache), which show how
// the work grows with the route on the country map. After the benchmarks a table gives
// each query's medians and the ratios of the project's medians to routino's. bench/quiet-table.sh
// runs the program several times on one fixed core and gives the table of the runs' medians.
//
// `RouteCalcBench --routes_once` runs no benchmark: it calculates every query once warm, once on
// the host's locks and once cold (MeasuredRouteWarm, MeasuredRouteHostLocks, MeasuredRouteCold)
// and prints what each found (metres, settled links, count and digest of the route's entries).
// `--routes_once NAME` calculates only the queries whose name contains NAME.
// Under callgrind (bench/route-calc-instructions.sh) that gives the instructions of a fixed set of
// calculations, independent of the machine's load and of how many iterations a benchmark makes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/GeoCoord.h"
#include "app/LockFactoryAdapter.h"
#include "engine/mapserver/MapDataServer.h"
#include "support/CalcHarness.h"
#include "support/NearestDrivableLink.h"
#include "support/RouteCalcQueries.h"
#include "support/RouteEntryDigest.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string TempDir() {
  return (std::filesystem::temp_directory_path() / ("velomar_calc_bench_" + std::to_string(::getpid()))).string();
}

// The country's queries: the town's centre to points about 1 and 10 km away in the first tile,
// and to the centre of the tiles 5 to the east and 18 to the east and north (a tile is the
// town's box, 0.2980 degrees of longitude by 0.1771 of latitude).
constexpr double kTileLon = 0.2980, kTileLat = 0.1771;
constexpr RouteCalcQuery kCountryQueries[] = {
    {"Centre1km", 53.5575, 13.2610, 53.5620, 13.2730},
    {"Centre10km", 53.5575, 13.2610, 53.4800, 13.3000},
    {"Centre100km", 53.5575, 13.2610, 53.5575, 13.2610 + 5 * kTileLon},
    {"Centre500km", 53.5575, 13.2610, 53.5575 + 18 * kTileLat, 13.2610 + 18 * kTileLon},
};

const char* CountryMap() { return std::getenv("VELOMAR_BENCH_COUNTRY_MAP"); }

// The extracts measured: the compiled test extracts, and the country when its map is named.
const std::vector<RouteCalcExtract>& Extracts() {
  static const std::vector<RouteCalcExtract> extracts = [] {
    std::vector<RouteCalcExtract> list(std::begin(kRouteCalcExtracts), std::end(kRouteCalcExtracts));
    const char* osm = std::getenv("VELOMAR_BENCH_COUNTRY_OSM");
    if (CountryMap() != nullptr && std::filesystem::exists(CountryMap()))
      list.push_back({"Country", osm != nullptr ? osm : "", kCountryQueries, std::size(kCountryQueries)});
    return list;
  }();
  return extracts;
}

// Out of line so that the instruction counts of --routes_once can leave it out (see
// bench/route-calc-instructions.sh).
[[gnu::noinline]] RouteEntryDigest UncountedDigest(const RouteTraceRegistry& route) { return DigestRouteEntries(route); }

// A compiled extract opened with the calculator, its service and a map data server.
struct Town {
  CalcHarness h;
  TestLockFactory locks;
  TestWorkerFactory workers;
  MapDataServer server;
  bool ok = false;

  // hostLocks: the calculator and its service on the program's own locks (else the tests' locks).
  explicit Town(const std::vector<std::uint8_t>& bytes, LockFactory* hostLocks = nullptr) {
    if (hostLocks != nullptr) h.lockFactory = hostLocks;
    // Warm means every block a route reads stays decoded between the runs: the budget holds the
    // whole map (a country's blocks would otherwise push each other out within one route).
    const std::uint64_t whole = std::uint64_t{bytes.size()} * 2;
    if (whole > 64u * 1024 * 1024) h.map.SetBlockBudget(static_cast<std::uint32_t>(std::min<std::uint64_t>(whole, 0xC0000000u)));
    if (bytes.empty() || !h.map.Open(bytes) || !h.Start(false)) return;
    server.SetMapFiles(h.map.Info());
    server.SetBlockCache(h.map.Cache());
    ok = server.CreateServices(&locks, &workers) && server.Connect();
  }
  ~Town() {
    server.Disconnect();
    server.CancelAll();
  }
  std::uint32_t Nearest(const MapPoint& p) { return NearestDrivableLink(server, p); }

  struct Outcome {
    bool ok = false;
    std::uint64_t expansions = 0;
    std::uint64_t loadedBlocks = 0;  // blocks the calculation asked of the block cache
    std::int64_t metres = 0;
    RouteEntryDigest entries;  // filled when asked for
  };
  // One fastest route of the calculation type the program uses.
  Outcome Route(const MapPoint& from, std::uint32_t fromLink, const MapPoint& to, std::uint32_t toLink, bool digest = false) {
    CalcRequester req;
    req.start = from;
    req.startLink = fromLink;
    const WaypointLinkEntry target{50, 2, toLink};
    const WaypointLinkEntry* list[] = {&target};
    RouteOptions options;
    options.optimisation = RouteOptions::kFastest;
    int id = 0;
    Outcome out;
    const std::uint64_t loadsBefore = h.calc.GetLoader().GetLoadCount();
    h.service.RequestRoute(5, from, to, 4, {list, 1}, &options, &req, &req, &req, &id);
    h.RunUntilIdle();
    out.expansions = h.calc.GetLastExpansionCount();
    out.loadedBlocks = h.calc.GetLoader().GetLoadCount() - loadsBefore;
    for (auto& [status, route] : req.results) {
      if (status == 0 && route != nullptr) {
        out.ok = true;
        if (const TraceLinkEntry* e = route->FindLinkEntry(route->startLink)) out.metres = e->Cost();
        if (digest) out.entries = UncountedDigest(*route);
      }
      h.service.DiscardRoute(route);
    }
    return out;
  }
};

// An extract's compiled bytes, its warm town and the queries' points and links.
struct Place {
  const RouteCalcExtract* extract = nullptr;
  std::vector<std::uint8_t> bytes;
  std::unique_ptr<Town> warm;
  std::unique_ptr<Town> host;  // on the program's locks
  std::vector<MapPoint> from, to;
  std::vector<std::uint32_t> fromLinks, toLinks;
  std::string routinoDir;
  bool routinoReady = false;
};

// Set by --routes_once: routino's database is not prepared.
bool g_routesOnly = false;

Place& PlaceOf(std::size_t e) {
  static std::map<std::size_t, std::unique_ptr<Place>> places;
  std::unique_ptr<Place>& place = places[e];
  if (place) return *place;
  place = std::make_unique<Place>();
  Place& p = *place;
  p.extract = &Extracts()[e];
  if (std::string(p.extract->name) == "Country") {
    std::ifstream in(CountryMap(), std::ios::binary);
    p.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else {
    p.bytes = CompileExtract(p.extract->file).bytes;
  }
  p.warm = std::make_unique<Town>(p.bytes);
  if (!p.warm->ok) return p;
  for (std::size_t i = 0; i < p.extract->count; ++i) {
    const RouteCalcQuery& q = p.extract->queries[i];
    MapPoint a, b;
    a.SetFromGeoCoord(GeoCoord(q.fromLat, q.fromLon));
    b.SetFromGeoCoord(GeoCoord(q.toLat, q.toLon));
    p.from.push_back(a);
    p.to.push_back(b);
    p.fromLinks.push_back(p.warm->Nearest(a));
    p.toLinks.push_back(p.warm->Nearest(b));
  }
  // Every block the queries reach is decoded before the warm runs.
  for (std::size_t i = 0; i < p.extract->count; ++i) p.warm->Route(p.from[i], p.fromLinks[i], p.to[i], p.toLinks[i]);
  static LockFactoryAdapter hostLocks;
  p.host = std::make_unique<Town>(p.bytes, &hostLocks);
  for (std::size_t i = 0; i < p.extract->count && p.host->ok; ++i) {
    p.host->Route(p.from[i], p.fromLinks[i], p.to[i], p.toLinks[i]);
  }
  if (g_routesOnly) return p;
  // A country's routino database takes minutes to prepare: one prepared before may be named.
  const char* prepared = std::getenv("VELOMAR_BENCH_COUNTRY_ROUTINO");
  if (std::string(p.extract->name) == "Country" && prepared != nullptr && std::filesystem::exists(prepared)) {
    p.routinoDir = prepared;
    p.routinoReady = true;
    return p;
  }
  p.routinoDir = TempDir() + "/" + p.extract->name;
  const std::string source = std::filesystem::exists(p.extract->file) ? p.extract->file : ExtractPath(p.extract->file);
  const std::string cmd = std::string(VELOMAR_SOURCE_DIR) + "/bench/routino.sh prepare " + p.routinoDir + " " + source;
  p.routinoReady = std::system(cmd.c_str()) == 0;
  return p;
}

// Per query: the milliseconds of every iteration, by kind.
std::map<std::string, std::vector<double>>& Samples() {
  static std::map<std::string, std::vector<double>> samples;
  return samples;
}

std::string Key(const char* kind, std::size_t e, std::size_t q) {
  return std::string(Extracts()[e].name) + "/" + Extracts()[e].queries[q].name + "/" + kind;
}

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void BM_Warm(benchmark::State& state) {
  const auto e = static_cast<std::size_t>(state.range(0)), q = static_cast<std::size_t>(state.range(1));
  Place& p = PlaceOf(e);
  if (!p.warm || !p.warm->ok) return state.SkipWithError("the extract could not be compiled or opened");
  std::uint64_t settled = 0, loaded = 0;
  std::int64_t metres = 0;
  std::vector<double>& samples = Samples()[Key("warm", e, q)];
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const Town::Outcome r = p.warm->Route(p.from[q], p.fromLinks[q], p.to[q], p.toLinks[q]);
    samples.push_back(Milliseconds(Clock::now() - start));
    if (!r.ok) return state.SkipWithError("no route");
    settled += r.expansions;
    loaded = r.loadedBlocks;
    metres = r.metres;
  }
  state.counters["settled_links_per_s"] = benchmark::Counter(static_cast<double>(settled), benchmark::Counter::kIsRate);
  state.counters["settled_links"] = benchmark::Counter(static_cast<double>(settled), benchmark::Counter::kAvgIterations);
  state.counters["loaded_blocks"] = static_cast<double>(loaded);
  state.counters["metres"] = static_cast<double>(metres);
  state.SetLabel(Key("warm", e, q));
}

// The warm calculation with the calculator's and its service's locks from the program's host.
void BM_WarmHostLocks(benchmark::State& state) {
  const auto e = static_cast<std::size_t>(state.range(0)), q = static_cast<std::size_t>(state.range(1));
  Place& p = PlaceOf(e);
  if (!p.host || !p.host->ok) return state.SkipWithError("the extract could not be compiled or opened");
  std::vector<double>& samples = Samples()[Key("host", e, q)];
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const Town::Outcome r = p.host->Route(p.from[q], p.fromLinks[q], p.to[q], p.toLinks[q]);
    samples.push_back(Milliseconds(Clock::now() - start));
    if (!r.ok) return state.SkipWithError("no route");
  }
  state.SetLabel(Key("host", e, q));
}

void BM_Cold(benchmark::State& state) {
  const auto e = static_cast<std::size_t>(state.range(0)), q = static_cast<std::size_t>(state.range(1));
  Place& p = PlaceOf(e);
  if (!p.warm || !p.warm->ok) return state.SkipWithError("the extract could not be compiled or opened");
  std::vector<double>& samples = Samples()[Key("cold", e, q)];
  std::uint64_t settled = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto town = std::make_unique<Town>(p.bytes);
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    const Town::Outcome r = town->Route(p.from[q], p.fromLinks[q], p.to[q], p.toLinks[q]);
    samples.push_back(Milliseconds(Clock::now() - start));
    state.PauseTiming();
    town.reset();
    state.ResumeTiming();
    if (!r.ok) return state.SkipWithError("no route");
    settled += r.expansions;
  }
  state.counters["settled_links_per_s"] = benchmark::Counter(static_cast<double>(settled), benchmark::Counter::kIsRate);
  state.SetLabel(Key("cold", e, q));
}

// routino-router's own search time for the query, as manual time; a process per route.
void BM_Routino(benchmark::State& state) {
  const auto e = static_cast<std::size_t>(state.range(0)), q = static_cast<std::size_t>(state.range(1));
  Place& p = PlaceOf(e);
  if (!p.routinoReady) return state.SkipWithError("routino's database could not be built (is routino installed?)");
  const RouteCalcQuery& query = p.extract->queries[q];
  char cmd[512];
  std::snprintf(cmd, sizeof cmd, "%s/bench/routino.sh search %s quickest %.7f %.7f %.7f %.7f", VELOMAR_SOURCE_DIR,
                p.routinoDir.c_str(), query.fromLat, query.fromLon, query.toLat, query.toLon);
  std::vector<double>& samples = Samples()[Key("routino", e, q)];
  double process = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    FILE* pipe = ::popen(cmd, "r");
    long micros = -1;
    if (pipe == nullptr || std::fscanf(pipe, "%ld", &micros) != 1) micros = -1;
    if (pipe != nullptr) ::pclose(pipe);
    process += Milliseconds(Clock::now() - start);
    if (micros < 0) return state.SkipWithError("routino found no route");
    samples.push_back(static_cast<double>(micros) / 1000.0);
    state.SetIterationTime(static_cast<double>(micros) / 1e6);
  }
  state.counters["process_ms"] = benchmark::Counter(process, benchmark::Counter::kAvgIterations);
  state.SetLabel(Key("routino", e, q));
}

// Every kind for every query, named by extract and query (so that --benchmark_filter=Country picks
// the country's queries), the extract and query indexes as the arguments.
void RegisterQueries() {
  const auto each = [](const char* kind, void (*run)(benchmark::State&), auto configure) {
    for (std::size_t e = 0; e < Extracts().size(); ++e) {
      for (std::size_t q = 0; q < Extracts()[e].count; ++q) {
        const std::string name = std::string(kind) + "/" + Extracts()[e].name + "/" + Extracts()[e].queries[q].name;
        configure(benchmark::RegisterBenchmark(name.c_str(), run)
                      ->Args({static_cast<std::int64_t>(e), static_cast<std::int64_t>(q)})
                      ->Unit(benchmark::kMillisecond));
      }
    }
  };
  each("BM_Warm", BM_Warm, [](benchmark::internal::Benchmark* b) { b->MinTime(0.5); });
  each("BM_WarmHostLocks", BM_WarmHostLocks, [](benchmark::internal::Benchmark* b) { b->MinTime(0.5); });
  each("BM_Cold", BM_Cold, [](benchmark::internal::Benchmark* b) { b->Iterations(10); });
  each("BM_Routino", BM_Routino, [](benchmark::internal::Benchmark* b) { b->UseManualTime()->Iterations(20); });
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The medians of every query and the ratios to routino's search.
void PrintTable() {
  std::printf("\n%-15s %-26s %9s %9s %9s %9s %10s %10s\n", "extract", "query", "warm ms", "host ms", "cold ms",
              "routino", "warm/rout", "cold/rout");
  for (std::size_t e = 0; e < Extracts().size(); ++e) {
    std::vector<double> warms, hosts, colds, routinos;
    for (std::size_t q = 0; q < Extracts()[e].count; ++q) {
      const double w = Median(Samples()[Key("warm", e, q)]);
      const double hl = Median(Samples()[Key("host", e, q)]);
      const double c = Median(Samples()[Key("cold", e, q)]);
      const double r = Median(Samples()[Key("routino", e, q)]);
      warms.push_back(w);
      hosts.push_back(hl);
      colds.push_back(c);
      routinos.push_back(r);
      std::printf("%-15s %-26s %9.2f %9.2f %9.2f %9.2f %10.2f %10.2f\n", Extracts()[e].name,
                  Extracts()[e].queries[q].name, w, hl, c, r, r > 0 ? w / r : 0, r > 0 ? c / r : 0);
    }
    const double w = Median(warms), hl = Median(hosts), c = Median(colds), r = Median(routinos);
    std::printf("%-15s %-26s %9.2f %9.2f %9.2f %9.2f %10.2f %10.2f\n", Extracts()[e].name,
                "median of the queries", w, hl, c, r, r > 0 ? w / r : 0, r > 0 ? c / r : 0);
  }
}

// One calculation of each kind, kept out of line and apart (each marks its kind) so that callgrind
// counts exactly its instructions, as the inclusive cost of each function.
volatile int g_measuredKind = 0;
[[gnu::noinline]] Town::Outcome MeasuredRouteWarm(Town& town, const Place& p, std::size_t q) {
  g_measuredKind = 1;
  const Town::Outcome r = town.Route(p.from[q], p.fromLinks[q], p.to[q], p.toLinks[q], true);
  g_measuredKind = 0;
  return r;
}
[[gnu::noinline]] Town::Outcome MeasuredRouteHostLocks(Town& town, const Place& p, std::size_t q) {
  g_measuredKind = 2;
  const Town::Outcome r = town.Route(p.from[q], p.fromLinks[q], p.to[q], p.toLinks[q], true);
  g_measuredKind = 0;
  return r;
}
[[gnu::noinline]] Town::Outcome MeasuredRouteCold(Town& town, const Place& p, std::size_t q) {
  g_measuredKind = 3;
  const Town::Outcome r = town.Route(p.from[q], p.fromLinks[q], p.to[q], p.toLinks[q], true);
  g_measuredKind = 0;
  return r;
}

// --routes_once: every query (whose name contains `only`) once warm, on the host's locks and cold.
int RoutesOnce(const std::string& only) {
  g_routesOnly = true;
  int failed = 0;
  for (std::size_t e = 0; e < Extracts().size(); ++e) {
    const RouteCalcExtract& extract = Extracts()[e];
    if (std::none_of(extract.queries, extract.queries + extract.count,
                     [&](const RouteCalcQuery& q) { return std::string(q.name).find(only) != std::string::npos; })) {
      continue;
    }
    Place& p = PlaceOf(e);
    if (!p.warm || !p.warm->ok || !p.host || !p.host->ok) {
      std::printf("%s: the extract could not be compiled or opened\n", Extracts()[e].name);
      ++failed;
      continue;
    }
    for (std::size_t q = 0; q < p.extract->count; ++q) {
      if (std::string(p.extract->queries[q].name).find(only) == std::string::npos) continue;
      Town cold(p.bytes);
      const Town::Outcome runs[] = {MeasuredRouteWarm(*p.warm, p, q), MeasuredRouteHostLocks(*p.host, p, q),
                                    MeasuredRouteCold(cold, p, q)};
      std::printf("%-15s %-26s", p.extract->name, p.extract->queries[q].name);
      for (const Town::Outcome& r : runs) {
        std::printf("  %s %lld m %llu settled %llu blocks %zu entries %016llx", r.ok ? "ok" : "NO ROUTE",
                    static_cast<long long>(r.metres), static_cast<unsigned long long>(r.expansions),
                    static_cast<unsigned long long>(r.loadedBlocks), r.entries.entries,
                    static_cast<unsigned long long>(r.entries.hash));
        if (!r.ok) ++failed;
      }
      std::printf("\n");
    }
  }
  return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 2 || argc == 3) && std::string(argv[1]) == "--routes_once") return RoutesOnce(argc == 3 ? argv[2] : "");
  RegisterQueries();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintTable();
  // routino's databases of this run.
  std::error_code ignored;
  std::filesystem::remove_all(TempDir(), ignored);
  return 0;
}
