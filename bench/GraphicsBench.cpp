// Polygon fill and line throughput of the direct-pixel renderer on the display format: a
// 480 x 272 surface of 16-bit 5:6:5 pixels, opaque and translucent. Reports pixels per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "graphics/render/DirectRenderers.h"
#include "graphics/surface/DibSurface.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 272;

struct Scene {
  Scene() : surface(CreateDibSurface(kWidth, kHeight, PixelFormats::kRgb565)), renderer(CreateDirectRenderer(surface)) {
    renderer->Begin();
  }
  // Drawing ends before the renderer is released, and the surface goes last because the renderer
  // was created on it.
  ~Scene() {
    renderer->End();
    renderer->Release();
    surface->Release();
  }
  void Tools(std::uint8_t alpha) {
    renderer->pen.width = 1;
    renderer->pen.style = Pen::kSolid;
    renderer->pen.colour = Color4{200, 40, 90, alpha};
    renderer->pen.dirty = true;
    renderer->brush.style = Brush::kSolid;
    renderer->brush.colour = Color4{30, 160, 220, alpha};
    renderer->brush.dirty = true;
  }
  // Pixels that differ from black, after clearing and running the drawing once.
  template <class F>
  std::int64_t CountPixels(F draw) {
    // Clears by stride, not by width, so bytes at the end of a row are covered too; this relies on
    // the rows lying one after another from GetBits with a positive stride.
    std::uint8_t* bits = surface->GetBits();
    std::fill(bits, bits + surface->GetStride() * kHeight, 0);
    draw();
    std::int64_t count = 0;
    for (int y = 0; y < kHeight; ++y) {
      const std::uint8_t* row = bits + y * surface->GetStride();
      // A pixel is two bytes and counts once if either is non-zero, so the colours set in Tools
      // must not become pure black when blended over the cleared surface.
      for (int x = 0; x < kWidth; ++x) count += (row[2 * x] | row[2 * x + 1]) != 0;
    }
    return count;
  }
  // Declared before the renderer because members are initialised in this order and the renderer's
  // creation needs the finished surface.
  Surface* surface;
  Renderer* renderer;
};

// Star-shaped polygons of 12 vertices, 40 to 120 pixels across, some reaching over the edges, like
// the areas of a map.
std::vector<std::vector<Point>> Polygons() {
  // The fixed seed gives the same polygons for each alpha, so their results can be compared.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> cx(-20, kWidth + 20), cy(-20, kHeight + 20), radius(20, 60);
  std::vector<std::vector<Point>> polygons;
  for (int i = 0; i < 64; ++i) {
    const int x = cx(random), y = cy(random), r = radius(random);
    std::vector<Point> points;
    for (int k = 0; k < 12; ++k) {
      const double angle = k * 3.14159265358979 / 6;
      // Even corners lie at the full radius and odd ones at half: with r = 41, at 41 and 20.
      const int rk = (k % 2 == 0) ? r : r / 2;
      points.push_back(Point{x + static_cast<int>(rk * std::cos(angle)), y + static_cast<int>(rk * std::sin(angle))});
    }
    polygons.push_back(points);
  }
  return polygons;
}

void PolygonFill(benchmark::State& state) {
  Scene scene;
  scene.Tools(static_cast<std::uint8_t>(state.range(0)));
  const auto polygons = Polygons();
  std::int64_t pixels = 0;
  for (const auto& p : polygons) {
    // Each polygon is counted alone on a cleared surface, so one overlapping another still counts
    // in full, while parts beyond the edges add nothing.
    pixels += scene.CountPixels([&] { scene.renderer->DrawPolygonInt(p.data(), static_cast<unsigned>(p.size())); });
  }
  for (auto _ : state) {
    // No clearing here: from the first pass on, polygons are drawn over what is already there, and
    // only drawing is timed.
    for (const auto& p : polygons) scene.renderer->DrawPolygonInt(p.data(), static_cast<unsigned>(p.size()));
    benchmark::ClobberMemory();
  }
  // Pixels of one pass times the passes, which kIsRate divides by the elapsed time: 100000 pixels,
  // 50 passes and 2 s give 2.5 million per second.
  state.counters["pixels/s"] =
      benchmark::Counter(static_cast<double>(pixels) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(PolygonFill)->Arg(255)->Arg(128)->ArgName("alpha");

void Lines(benchmark::State& state) {
  Scene scene;
  scene.Tools(static_cast<std::uint8_t>(state.range(0)));
  std::mt19937 random(11);
  std::uniform_int_distribution<int> x(-50, kWidth + 50), y(-50, kHeight + 50);
  std::vector<Point> ends;
  // Braces evaluate left to right, so x is drawn before y and the sequence stays fixed.
  for (int i = 0; i < 512; ++i) ends.push_back(Point{x(random), y(random)});
  std::int64_t pixels = 0;
  // Points are taken in pairs, 512 making 256 separate lines. A line wholly outside the surface
  // adds no pixels but is still drawn in the timed loop.
  for (std::size_t i = 0; i + 1 < ends.size(); i += 2) {
    // Lines may cross themselves nowhere, so the distinct pixels are the points drawn.
    pixels += scene.CountPixels([&] { scene.renderer->DrawLine(ends[i].x, ends[i].y, ends[i + 1].x, ends[i + 1].y); });
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i + 1 < ends.size(); i += 2) {
      scene.renderer->DrawLine(ends[i].x, ends[i].y, ends[i + 1].x, ends[i + 1].y);
    }
    benchmark::ClobberMemory();
  }
  state.counters["pixels/s"] =
      benchmark::Counter(static_cast<double>(pixels) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(Lines)->Arg(255)->Arg(128)->ArgName("alpha");

}  // namespace

BENCHMARK_MAIN();
