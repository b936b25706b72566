// Nearest-road matching: how many nearest-road requests the map data server answers per second,
// on a grid town written by the map file writer and on real maps (random points inside their
// bounds): two OpenStreetMap extracts compiled by the map compiler (kept in the build folder
// between runs), or the map region file that VELOMAR_BENCH_MAP names. The blocks come from
// memory and stay in the block cache after the first queries, so this measures the index search,
// the element scan and the choice, not the disk.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/mapserver/MapDataServer.h"
#include "engine/tests/support/MemoryMapStack.h"
#include "tools/mapwriter/MapFileWriter.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using memorymap::MapServerStack;

// Bytes of blocks that nobody holds the budget cache keeps parked.
constexpr std::uint32_t kBudget = 4000000;

constexpr int kBlocksPerSide = 12;
constexpr int kBlockSize = 2000;  // map units
constexpr int kStreetsPerBlock = 6;

// A town of kBlocksPerSide x kBlocksPerSide blocks on level 0, each a grid of streets with a bend
// in every street, and one arterial block per four on level 2.
Bytes GridTown() {
  MapFileWriter w;
  w.SetRegion(3, 0);
  w.AddCountry(49);
  w.SetLevelCount(3);
  w.SetBlockIdBase(1);
  const int spacing = kBlockSize / kStreetsPerBlock;
  for (int bx = 0; bx < kBlocksPerSide; ++bx) {
    for (int by = 0; by < kBlocksPerSide; ++by) {
      MapBlockWriter b;
      const int x0 = bx * kBlockSize, y0 = by * kBlockSize;
      int node[kStreetsPerBlock][kStreetsPerBlock];
      for (int i = 0; i < kStreetsPerBlock; ++i) {
        for (int j = 0; j < kStreetsPerBlock; ++j) node[i][j] = b.AddNode(x0 + i * spacing + 20, y0 + j * spacing + 20);
      }
      for (int i = 0; i < kStreetsPerBlock; ++i) {
        for (int j = 0; j + 1 < kStreetsPerBlock; ++j) {
          const int bend = (i + j) % 3 * 10;
          b.AddRoad(node[i][j], node[i][j + 1], {.kind = 4, .name = "Street"},
                    {{x0 + i * spacing + 20 + bend, y0 + j * spacing + 20 + spacing / 2}});
          b.AddRoad(node[j][i], node[j + 1][i], {.kind = 4, .speedAgainst = 0, .name = "Lane"});
        }
      }
      MapBlockParts parts;
      if (!b.Build(parts)) std::abort();
      w.AddMapBlock(0, parts, {.compressAttributes = true, .compressGeometry = true});
    }
  }
  for (int bx = 0; bx < kBlocksPerSide; bx += 2) {
    for (int by = 0; by < kBlocksPerSide; by += 2) {
      MapBlockWriter b(10);
      const int x0 = bx * kBlockSize, y0 = by * kBlockSize + 1000;
      const int a = b.AddNode(x0, y0), c = b.AddNode(x0 + 2 * kBlockSize, y0);
      b.AddRoad(a, c, {.kind = 1, .name = "Arterial"});
      MapBlockParts parts;
      if (!b.Build(parts)) std::abort();
      w.AddMapBlock(2, parts);
    }
  }
  return w.Build();
}

class NoCallback : public NavJobCallback {
 public:
  void OnDataReady(std::uintptr_t, std::uintptr_t, std::uintptr_t) override {}
};

void RunQueries(benchmark::State& state, MapServerStack& stack, const IntRect& bounds, std::int16_t heading) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> xs(bounds.left, bounds.right), ys(bounds.bottom, bounds.top);
  std::vector<MapPoint> points;
  for (int i = 0; i < 4096; ++i) points.emplace_back(xs(random), ys(random));
  NoCallback callback;
  std::size_t next = 0, found = 0, pending = 0;
  for (auto _ : state) {
    int flag = 0;
    NearestRoadResultArray* results = nullptr;
    const MapPoint& p = points[next++ % points.size()];
    if (stack.server.SubmitNearestRoad(p, heading, 0, &flag, &results, &callback, nullptr, 0, 0) != 0) ++pending;
    if (flag == 0) ++found;
    MapDataServer::FreeResultArray(results);
  }
  if (pending != 0) state.SkipWithError("a request waited although every read finishes at once");
  state.counters["queries/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["found"] = static_cast<double>(found) / static_cast<double>(std::max<std::size_t>(1, state.iterations()));
}

void BM_NearestRoadGridTown(benchmark::State& state) {
  static const Bytes town = GridTown();
  MapServerStack stack(town, kBudget);
  const IntRect bounds(0, kBlocksPerSide * kBlockSize - 1, kBlocksPerSide * kBlockSize - 1, 0);
  RunQueries(state, stack, bounds, static_cast<std::int16_t>(state.range(0)));
}
BENCHMARK(BM_NearestRoadGridTown)->Arg(MapDataServer::kNoHeading)->Arg(90);

// The bytes of a compiled extract, or of the file VELOMAR_BENCH_MAP names.
Bytes RealMap(const char* extract, std::string& error) {
  const char* named = std::getenv("VELOMAR_BENCH_MAP");
  if (named == nullptr) {
    CompiledExtract map = CompileExtract(extract);
    error = map.error;
    return std::move(map.bytes);
  }
  std::ifstream in(named, std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) error = std::string("cannot read ") + named;
  return bytes;
}

void BM_NearestRoadRealMap(benchmark::State& state, const char* extract) {
  std::string error;
  Bytes bytes = RealMap(extract, error);
  if (bytes.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  MapServerStack stack(std::move(bytes), kBudget);
  const MapFileEntry* file = stack.set.GetInfo()->GetEntries().GetAt(0);
  if (!stack.Usable() || file == nullptr || file->GetHeader() == nullptr) {
    state.SkipWithError("the map file is not usable");
    return;
  }
  RunQueries(state, stack, file->GetHeader()->bounds, static_cast<std::int16_t>(state.range(0)));
}
BENCHMARK_CAPTURE(BM_NearestRoadRealMap, Neubrandenburg, "neubrandenburg-2016.osm.bz2")
    ->Arg(MapDataServer::kNoHeading)
    ->Arg(90);
BENCHMARK_CAPTURE(BM_NearestRoadRealMap, Liechtenstein, "liechtenstein-2013-08-03.osm.pbf")
    ->Arg(MapDataServer::kNoHeading)
    ->Arg(90);

}  // namespace

BENCHMARK_MAIN();
