// The road layer: how many line runs (features) per second it cuts for a 480 x 272 view at three
// scales (30, 250 and 5000 at 2, 8 and 40 map units per pixel), on the Neubrandenburg extract
// compiled by the map compiler when the benchmark starts. Views are centred on random points of
// the town; every level code the layer serves at the scale is queried, as the render engine does.
// The blocks come from memory and stay cached after the first views, so this measures the block
// index search, the decoding, the clipping and the labels.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <random>

#include "engine/GeoCoord.h"
#include "engine/layers/MapQueryProvider3.h"
#include "support/LayerTestKit.h"
#include "tools/mapc/MapCompiler.h"

using namespace layerkit;

namespace {

struct Town {
  std::unique_ptr<MapStack> stack;
  MapPoint centre;

  static Town& Get() {
    static Town town = Load();
    return town;
  }

 private:
  static Town Load() {
    Town town;
    MapCompiler compiler;
    MapCompilerOptions options;
    options.inputs = {(std::filesystem::path(VELOMAR_SOURCE_DIR) / "data" / "neubrandenburg-2016.osm.bz2").string()};
    std::unique_ptr<MapCompilation> compilation;
    if (!compiler.Run(options, compilation)) return town;
    town.stack = std::make_unique<MapStack>(std::vector<std::vector<std::uint8_t>>{compilation->writer.Build()});
    town.centre.SetFromGeoCoord(GeoCoord(53.5570, 13.2610));
    return town;
  }
};

void BM_RoadLayerView(benchmark::State& state) {
  Town& town = Town::Get();
  if (!town.stack || !town.stack->Usable()) {
    state.SkipWithError("the extract could not be compiled");
    return;
  }
  const auto scale = static_cast<std::uint16_t>(state.range(0));
  const auto unitsPerPixel = static_cast<std::uint16_t>(state.range(1));
  MapQueryProvider3 layer;
  layer.Bind(&town.stack->cache, town.stack->Info(), &town.stack->locks);
  layer.Activate();
  LevelList levels;
  std::uint16_t minScale = 0, maxScale = 0;
  layer.GetLevels(1, LayerViewParams{unitsPerPixel, scale}, minScale, maxScale, levels);
  Output out(30000, 8000, 100, 4000);
  // Views within 3 km of the town centre.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> offset(-5000, 5000);
  const int w = 240 * unitsPerPixel, h = 136 * unitsPerPixel;
  std::int64_t features = 0, points = 0;
  for (auto _ : state) {
    const int x = town.centre.x + offset(random), y = town.centre.y + offset(random);
    const IntRect view(x - w, y + h, x + w, y - h);
    out.Clear();
    out.pool.numberLabels.Clear();
    out.pool.nameLabels.Clear();
    for (std::uint8_t level : levels) {
      benchmark::DoNotOptimize(layer.QueryType1(view, LayerViewParams{unitsPerPixel, scale}, level, &out.lists));
    }
    features += out.lists.features.GetCount();
    points += out.lists.points.GetCount();
  }
  state.SetItemsProcessed(features);
  state.counters["features/view"] = benchmark::Counter(static_cast<double>(features), benchmark::Counter::kAvgIterations);
  state.counters["points/view"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_RoadLayerView)->Args({30, 2})->Args({250, 8})->Args({5000, 40})->ArgNames({"scale", "unitsPerPixel"});

}  // namespace

BENCHMARK_MAIN();
