// The route search: settled links per second of each variant, seeded in the middle of a
// generated town grid (a fixture map written by the routing network writer and read through the
// engine's block cache), the whole network searched.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "routing/search/RouteSearch.h"
#include "support/SearchNetwork.h"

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

void BM_RouteSearch(benchmark::State& state) {
  BenchGrid& net = Grid();
  const int type = static_cast<int>(state.range(0));
  const std::uint32_t seed = net.Id(net.center);
  const std::vector<SearchTarget> seeds{{50, 0, seed}, {50, 0, seed ^ 0x8000000u}};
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
  state.counters["links"] = static_cast<double>(2 * net.links.size());
}

BENCHMARK(BM_RouteSearch)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
