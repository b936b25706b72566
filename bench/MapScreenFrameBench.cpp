// The moving map's latency: from a fix handed to the engine to the map view state's swapped frame,
// while the Neubrandenburg drive runs along its route on the compiled extract. Each iteration
// feeds the next fix of the car's log (the guidance update, the map view controller's new view and
// the render it asks for) and waits until the state has swapped in a frame rendered after it, at
// 480 x 272 with the roads and the areas. Goal: under 50 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/ComponentRegistry.h"
#include "engine/MapQueryProvider.h"
#include "mapview/DefaultMapStyle.h"
#include "mapview/MapViewController.h"
#include "mapview/MapViewState.h"
#include "mapview/tests/support/FakeMapViewElement.h"
#include "navengine/NavEngine.h"
#include "render/MapRenderApi.h"
#include "search/SearchServiceHolder.h"
#include "support/CompiledExtract.h"
#include "tools/SharedDataFile.h"
#include "tools/drivelog/DriveSession.h"
#include "tools/drivelog/DriveTrack.h"
#include "tools/mapframe/MapFonts.h"
#include "tools/mapframe/MapFrameDrawer.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 272;

// Waits (real time) until the element was told to repaint more often than `seen`; false after
// five seconds.
bool WaitForSwap(const FakeMapViewElement& element, int seen) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (element.repaints.load() <= seen) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

void BM_FixToSwappedFrame(benchmark::State& run) {
  const std::string drive = FindSharedDataFile(VELOMAR_SOURCE_DIR, "nmea/drives/neubrandenburg-sim-car38.nmea");
  DriveTrack track;
  if (drive.empty() || !track.Read(drive)) {
    run.SkipWithError("the drive is missing");
    return;
  }
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  if (map.path.empty()) {
    run.SkipWithError(map.error.c_str());
    return;
  }
  DriveSession session;
  if (!session.OpenMap(map.path) || !session.Start() || !session.RequestRoute(track.fixes.back().position)) {
    run.SkipWithError(session.Error().c_str());
    return;
  }
  NavEngine* engine = session.GetEngine();
  for (const int layer : {MapFrameDrawer::kRoadLayer, MapFrameDrawer::kAreaLayer}) {
    if (MapQueryProvider* provider = engine->GetComponentRegistry()->Find(layer)) provider->Activate();
  }
  DefaultMapStyle style;
  MapRenderApi* renderer = engine->CreateMapRenderer(1, &style);
  MapFonts fonts;
  std::string error;
  if (renderer == nullptr || !fonts.Make(&error)) {
    run.SkipWithError("no renderer or no fonts");
    return;
  }
  {
    FakeMapViewElement element(kWidth, kHeight);
    MapViewState state;
    state.SetRenderEngine(renderer);
    state.SetFontSource(&fonts);
    state.SetMapElement(&element);
    state.SetViewOptions(true, false);
    state.Attach();
    MapViewController controller(&state);
    controller.SetGuidanceInfo(engine->GetGuidanceInfo());
    controller.SetExtentSource(engine->GetSearchService());
    controller.SetRotationMode(MapViewController::kHeadingUp);
    controller.Start();
    std::size_t next = 0;
    for (auto _ : run) {
      if (next >= track.fixes.size()) next = 0;
      const int seen = element.repaints.load();
      state.SetForceRender();
      if (!session.Feed(track.fixes[next], next) || !WaitForSwap(element, seen)) {
        run.SkipWithError("no frame after the fix");
        break;
      }
      ++next;
    }
    controller.Stop();
    state.Detach();
    state.AbortRender();
  }
  engine->DestroyMapRenderer(renderer);
  run.SetLabel("480 x 272, roads and areas");
}

BENCHMARK(BM_FixToSwappedFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
