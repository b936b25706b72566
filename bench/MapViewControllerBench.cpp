// The map view controller's cost per guidance update: one OnNaviInfo with the state's Update it
// ends with, as the engine's thread pays it at every fix, over the map view tests' fake render
// engine (its renders run on their own worker and are not counted). The vehicle drives on, turning
// a little at every fix; the followed map with autozoom and heading up, and the free map.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "guidance/GuidanceChangeSet.h"
#include "guidance/GuidanceInfo.h"
#include "mapview/MapViewController.h"
#include "mapview/MapViewState.h"
#include "support/FakeMapRenderEngine.h"
#include "support/FakeMapViewElement.h"

namespace {

void OnNaviInfoPerFix(benchmark::State& run, std::uint8_t flags) {
  FakeMapRenderEngine engine;
  FakeMapViewElement element(480, 272);
  GuidanceInfo info;
  {
    MapViewState state;
    state.SetRenderEngine(&engine);
    state.SetMapElement(&element);
    state.SetViewOptions(true, false);
    state.Attach();
    MapViewController controller(&state);
    controller.SetRotationMode(MapViewController::kHeadingUp);
    controller.SetViewFlags(flags);
    controller.Start();
    // On a route, 800 m before a turn from a secondary road onto a main road.
    info.positionValid = 1;
    info.hasRoute = 1;
    info.manoeuvreDistance = 800;
    info.manoeuvreDistanceValid = 1;
    info.roadClassCurrent = 3;
    info.roadClassNext = 2;
    info.roadClassAfter = 2;
    GpsFix fix;
    fix.fixKind = 2;
    fix.courseValid = 1;
    fix.speed = 50.0f;
    fix.speedValid = 1;
    fix.mercatorX = 1476000;
    fix.mercatorY = 7085000;
    GuidanceChangeSet changes;
    int step = 0;
    for (auto _ : run) {
      ++step;
      fix.mercatorX += 14;
      fix.mercatorY += step % 7;
      fix.course = 60.0 + step % 20;
      info.position = fix;
      info.matchedPosition = fix;
      info.manoeuvreDistance = 800 - step % 800;
      changes.manoeuvreDistanceChanged = 1;
      controller.OnNaviInfo(&info, &changes);
    }
    controller.Stop();
    state.Detach();
  }
  run.SetLabel(flags == 0 ? "free map" : "autozoom, heading up");
}

void BM_OnNaviInfoFollowing(benchmark::State& run) {
  OnNaviInfoPerFix(run, MapViewController::kIconVariant | MapViewController::kTracking | MapViewController::kAutozoom);
}
void BM_OnNaviInfoFreeMap(benchmark::State& run) { OnNaviInfoPerFix(run, 0); }

BENCHMARK(BM_OnNaviInfoFollowing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OnNaviInfoFreeMap)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
