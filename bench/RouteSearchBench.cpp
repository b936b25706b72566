// The route search: settled links per second of each variant, the whole network searched from a
// seed in its middle, on the Neubrandenburg extract compiled by the map compiler (data/) and on a
// generated town grid (written by the routing network writer). Both are read through the
// engine's block cache from memory.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/LinkId.h"
#include "routing/search/RouteSearch.h"
#include "support/SearchNetwork.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

// n x n nodes 1000 apart, two-way roads of mixed speeds; every 7th row and column a faster road.
class BenchGrid : public SearchNetwork {
 public:
  explicit BenchGrid(int n) : SearchNetwork(4000, 16000) {
    std::vector<int> nodes;
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) nodes.push_back(AddNode(c * 1000, r * 1000));
    auto at = [&](int c, int r) { return nodes[static_cast<std::size_t>(r * n + c)]; };
    for (int r = 0; r < n; ++r) {
      for (int c = 0; c < n; ++c) {
        const std::uint8_t speed = static_cast<std::uint8_t>(r % 7 == 0 || c % 7 == 0 ? 90 : 20 + (c * 11 + r * 5) % 50);
        const RoadSpec road{.speedOwn = speed, .speedAgainst = speed};
        if (c + 1 < n) {
          const int l = AddLink(at(c, r), at(c + 1, r), 0, road);
          if (r == n / 2) center = l;
        }
        if (r + 1 < n) AddLink(at(c, r), at(c, r + 1), 0, road);
      }
    }
  }
  int center = 0;
};

BenchGrid& Grid() {
  static BenchGrid* grid = [] {
    auto* g = new BenchGrid(64);
    if (!g->Build()) std::abort();
    return g;
  }();
  return *grid;
}

// The extract compiled once; the seed is a two-way link near the middle of the map.
struct CompiledTown {
  SearchNetwork net;
  std::uint32_t seed = 0;
  std::string error;
};

CompiledTown* Compile() {
  auto* town = new CompiledTown;
  CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  if (map.bytes.empty()) {
    town->error = map.error;
    return town;
  }
  if (!town->net.Open(std::move(map.bytes))) {
    town->error = town->net.error;
    return town;
  }
  town->seed = town->net.TwoWayLinkNearTheMiddle();
  if (town->seed == 0) town->error = "no two-way link in the middle of the map";
  return town;
}

void RunSearches(benchmark::State& state, SearchNetwork& net, std::uint32_t seed) {
  const int type = static_cast<int>(state.range(0));
  const std::vector<SearchTarget> seeds{{50, 0, seed}, {50, 0, seed ^ link_id::kDirectionBit}};
  std::uint64_t settled = 0;
  for (auto _ : state) {
    auto search = net.MakeSearch(type);
    if (net.Run(*search, seeds) != RouteSearch::kComplete) {
      state.SkipWithError("search failed");
      return;
    }
    settled += search->GetExpansionCount();
  }
  state.counters["settled_links/s"] = benchmark::Counter(static_cast<double>(settled), benchmark::Counter::kIsRate);
  state.counters["settled_per_search"] =
      benchmark::Counter(static_cast<double>(settled), benchmark::Counter::kAvgIterations);
  state.counters["reached"] = static_cast<double>(net.Labels().size());
}

void BM_RouteSearchNeubrandenburg(benchmark::State& state) {
  static CompiledTown* town = Compile();
  if (!town->error.empty()) {
    state.SkipWithError(town->error.c_str());
    return;
  }
  RunSearches(state, town->net, town->seed);
}

void BM_RouteSearchGrid(benchmark::State& state) {
  BenchGrid& net = Grid();
  RunSearches(state, net, net.Id(net.center));
}

BENCHMARK(BM_RouteSearchNeubrandenburg)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteSearchGrid)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
