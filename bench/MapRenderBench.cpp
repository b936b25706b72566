// Whole map frames as the map view draws them: the real engine following the route of a recorded
// drive over the compiled Neubrandenburg extract, its render engine drawing with the program's
// style through the map canvas adapter into a 480 x 272 5:6:5 surface, areas, roads and the route
// around the town centre at three zoom values (2, 5 and 12 metres per pixel), road names up to 5.
//
// BM_PreparedFrame moves the map a few pixels within the area the layers prepared, the usual frame
// while driving: no layer is asked again, the time is the drawing. BM_RebuiltFrame jumps between
// two places 6 km apart, so every frame rebuilds the layers' data from the warm block cache.
// BM_EveryLayerFrame does the same with every layer the engine has active (the request names
// none): the overlay and overview layers, roads, areas, POIs, traffic, route and map items.
// VELOMAR_BENCH_MAP names another map (a map region file or an extract) to draw instead of the
// town, such as the country map of tools/countrymap, whose first tile is the town.
// A frame is timed from the request to its completion on the render worker (real time); the
// counters split the renderer's own drawing into geometry (areas, roads, route, arrows, sky) and
// labels (placement and drawing of names, shields and icons). Each view's last frame is written
// as MapRenderBench-<view>-<zoom>.png beside the program.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "support/CompiledExtract.h"
#include "tools/SharedDataFile.h"
#include "tools/drivelog/DriveSession.h"
#include "tools/drivelog/DriveTrack.h"
#include "tools/mapframe/MapFrameDrawer.h"

namespace {

const GeoCoord kMarketPlace(53.5575, 13.2610);
const GeoCoord kWestOfTheCentre(53.5560, 13.1700);

std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return program.empty() ? std::filesystem::temp_directory_path() : program.parent_path();
}

// The engine with its route and the frame drawer, made once for all benchmarks.
struct Town {
  std::unique_ptr<DriveSession> session;
  std::unique_ptr<MapFrameDrawer> drawer;
  std::string error;

  static Town& Get() {
    static Town town;
    static const bool loaded = town.Load();
    (void)loaded;
    return town;
  }

  ~Town() {
    drawer.reset();
    if (session) session->Stop();
  }

 private:
  bool Load() {
    Town& town = *this;
    const char* other = std::getenv("VELOMAR_BENCH_MAP");
    const std::string extract = other != nullptr ? std::string(other) : ExtractPath("neubrandenburg-2016.osm.bz2");
    const std::string drive = FindSharedDataFile(VELOMAR_SOURCE_DIR, "nmea/drives/neubrandenburg-sim-car38.nmea");
    DriveTrack track;
    if (extract.empty() || drive.empty() || !track.Read(drive)) {
      town.error = "the extract or the drive is missing";
      return false;
    }
    town.session = std::make_unique<DriveSession>();
    const std::string cache =
        other != nullptr ? std::string() : (ProgramFolder() / "MapRenderBench-neubrandenburg.psf").string();
    if (!town.session->OpenMap(extract, cache) ||
        !town.session->Start() || !town.session->RequestRoute(track.fixes.back().position)) {
      town.error = town.session->Error();
      return false;
    }
    // The car drives in from the north-east to just east of the town ring; the route ahead
    // crosses the centre.
    for (std::size_t i = 0; i < 800 && i < track.fixes.size(); ++i) {
      if (track.fixes[i].speedKmh < 10.0 && i + 1 < 800) continue;
      if (!town.session->Feed(track.fixes[i], i)) {
        town.error = "the engine did not take the drive";
        return false;
      }
    }
    town.drawer = std::make_unique<MapFrameDrawer>();
    if (!town.drawer->Start(town.session->GetEngine(), 480, 272, &town.error)) town.drawer.reset();
    return town.drawer != nullptr;
  }
};

// Moves a coordinate by pixels at the zoom value (metres per pixel), east and north.
GeoCoord Moved(const GeoCoord& at, int zoom, int east, int north) {
  constexpr double kMetresPerDegree = 111320.0;
  const double metresPerLongitude = kMetresPerDegree * std::cos(at.latitude * 3.14159265358979 / 180.0);
  return GeoCoord(at.latitude + north * zoom / kMetresPerDegree, at.longitude + east * zoom / metresPerLongitude);
}

// Draws the benchmark's frames, each centred where centreOf(frame number) says, and reports the
// renderer's drawing per frame split into geometry and labels (milliseconds); false after a
// frame that did not finish.
template <typename CentreOf>
bool TimeFrames(benchmark::State& state, MapFrameDrawer& drawer, MapFrameView& view, CentreOf centreOf) {
  int frames = 0;
  double drawing = 0, labels = 0;
  for (auto _ : state) {
    view.centre = centreOf(frames++);
    if (!drawer.Draw(view)) {
      state.SkipWithError("a frame did not finish");
      return false;
    }
    drawing += drawer.DrawingMs();
    labels += drawer.LabelMs();
  }
  if (frames > 0) {
    state.counters["geometry_ms"] = (drawing - labels) / frames;
    state.counters["labels_ms"] = labels / frames;
  }
  return true;
}

void WriteLastFrame(MapFrameDrawer& drawer, const std::string& view, int zoom) {
  drawer.WritePng((ProgramFolder() / ("MapRenderBench-" + view + "-" + std::to_string(zoom) + ".png")).string());
}

// The town and the view of a benchmark's arguments (zoom value, tilted); null after reporting why
// there is no town.
Town* TownAndView(benchmark::State& state, MapFrameView& view) {
  Town& town = Town::Get();
  if (!town.drawer) {
    state.SkipWithError(town.error.c_str());
    return nullptr;
  }
  view.zoom = static_cast<int>(state.range(0));
  view.perspective = state.range(1) != 0;
  return &town;
}

void BM_PreparedFrame(benchmark::State& state) {
  MapFrameView view;
  Town* town = TownAndView(state, view);
  if (town == nullptr) return;
  view.centre = kMarketPlace;
  town->drawer->Draw(view);  // prepares the layers' data around the centre
  // A few pixels to and fro: well within the prepared area.
  if (!TimeFrames(state, *town->drawer, view, [&](int step) {
        return Moved(kMarketPlace, view.zoom, (step % 4) * 3, (step % 3) * 2);
      })) {
    return;
  }
  WriteLastFrame(*town->drawer, view.perspective ? "prepared-3d" : "prepared-2d", view.zoom);
}

// Frames jumping between two places 6 km apart; `name` names the last frame's picture.
void RebuiltFrames(benchmark::State& state, bool everyActiveLayer, const std::string& name) {
  MapFrameView view;
  Town* town = TownAndView(state, view);
  if (town == nullptr) return;
  view.everyActiveLayer = everyActiveLayer;
  // Both places once, so that their blocks are in the cache.
  for (const GeoCoord& at : {kWestOfTheCentre, kMarketPlace}) {
    view.centre = at;
    town->drawer->Draw(view);
  }
  if (!TimeFrames(state, *town->drawer, view, [&](int step) { return step % 2 == 0 ? kWestOfTheCentre : kMarketPlace; })) {
    return;
  }
  WriteLastFrame(*town->drawer, name + (view.perspective ? "-3d" : "-2d"), view.zoom);
}

void BM_RebuiltFrame(benchmark::State& state) { RebuiltFrames(state, false, "rebuilt"); }

void BM_EveryLayerFrame(benchmark::State& state) { RebuiltFrames(state, true, "every-layer"); }

void Views(benchmark::internal::Benchmark* b) {
  for (const int perspective : {0, 1}) {
    for (const int zoom : {2, 5, 12}) b->Args({zoom, perspective});
  }
  b->ArgNames({"zoom", "3d"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_PreparedFrame)->Apply(Views);
BENCHMARK(BM_RebuiltFrame)->Apply(Views);
BENCHMARK(BM_EveryLayerFrame)->Apply(Views);

}  // namespace

BENCHMARK_MAIN();
