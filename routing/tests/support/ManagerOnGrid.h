// The routing manager brought up by its own Init on a drawn grid map, with the host's threads and
// locks and the route map layers in the component registry; and a route job listener that
// records what it hears and lets the test wait for it.
//
// The town: 6 x 6 nodes 1000 apart (two-way roads at speed 50), blocks of 2 x 2 nodes; around it
// a ring of level-2 roads through its corners (the levels that say map data is there).
//
//   y=5000  +====+----+----+----+====+
//           ...                         = level-2 ring (0,0) (5000,0) (5000,5000) (0,5000)
//   y=0     +====+----+----+----+====+
//          x=0                     x=5000
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/ComponentRegistry.h"
#include "engine/layers/MapQueryProvider2.h"
#include "engine/layers/MapQueryProvider3.h"
#include "engine/layers/MapQueryProvider5.h"
#include "routing/job/RouteJobListener.h"
#include "routing/job/RoutingManager.h"
#include "support/RoutingGrid.h"
#include "support/TestHost.h"

struct ManagerOnGrid {
  // Draws the town and opens it; false with the map's error when that fails.
  bool Build() {
    net.SetCellSize(0, 2000);
    grid = AddGrid(net, {.cols = 6, .rows = 6, .spacing = 1000});
    const int corners[] = {grid.Node(0, 0), grid.Node(5, 0), grid.Node(5, 5), grid.Node(0, 5)};
    for (int i = 0; i < 4; ++i) net.AddLink(corners[i], corners[(i + 1) % 4], 2, RoadSpec{});
    return map.Build(net);
  }
  // Hands the manager its services (all of them, as the engine does).
  void Wire(RoutingManager& manager) {
    manager.SetLockFactory(&locks);
    manager.SetComponentRegistry(&registry);
    manager.SetBlockCache(map.Cache());
    manager.SetMapFiles(map.Info());
    manager.SetMemoryPool(map.Pool());
  }
  // Registers the three route map layers.
  void RegisterLayers() {
    registry.SetAt(layer3.GetId(), &layer3);
    registry.SetAt(layer4.GetId(), &layer4);
    registry.SetAt(layer5.GetId(), &layer5);
  }
  std::uint32_t Link(int index) const { return net.GetLinkId(index); }

  RoutingNetworkWriter net;
  Grid grid;
  RoutingMap map;
  TestLockFactory locks;
  TestWorkerFactory workers;
  ComponentRegistry registry{&locks};
  MapQueryProvider3 layer3;
  MapQueryProvider2 layer4{0};
  MapQueryProvider5 layer5{nullptr};
};

// What a route job told its listener, in order, from any thread.
class JobRecorder : public RouteJobListener {
 public:
  struct Progress {
    std::uint32_t overall;
    std::uint32_t leg;
  };
  void OnProgress(RouteJob*, std::uint32_t overall, std::uint32_t leg, const MapPoint&) override {
    std::lock_guard<std::mutex> guard(mutex);
    progress.push_back({overall, leg});
  }
  void OnLegCalculated(RouteJob*, const MapPoint& end, int result) override {
    std::lock_guard<std::mutex> guard(mutex);
    legEnds.push_back(end);
    legResults.push_back(result);
  }
  void OnJobFinished(RouteJob*, int result) override {
    std::lock_guard<std::mutex> guard(mutex);
    finished.push_back(result);
    cv.notify_all();
  }
  void OnLegEvent(RouteJob*, const MapPoint&, bool, std::int32_t) override {}
  void OnLegEventPair(RouteJob*, const MapPoint&, bool, std::int32_t, std::int32_t) override {}
  void OnRouteAvailable(RouteJob*) override {
    std::lock_guard<std::mutex> guard(mutex);
    ++routesAvailable;
  }
  void OnLegFinished(RouteJob*, int, bool) override {}

  // Waits for the job's end; false on time-out.
  bool WaitFinished(unsigned milliseconds = 20000) {
    std::unique_lock<std::mutex> lock(mutex);
    return cv.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return !finished.empty(); });
  }

  std::mutex mutex;
  std::condition_variable cv;
  std::vector<Progress> progress;
  std::vector<MapPoint> legEnds;
  std::vector<int> legResults;
  std::vector<int> finished;
  int routesAvailable = 0;
};
