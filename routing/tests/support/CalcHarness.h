// The route calculator and its service on a fixture grid map, with workers that the test steps
// by hand: RunUntilIdle steps both workers and finishes the map's reads until nothing is left.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "routing/RouteCalcRequester.h"
#include "routing/blocks/RouteTraceRegistry.h"
#include "routing/calc/RouteCalculationService.h"
#include "routing/calc/RouteCalculator.h"
#include "support/RoutingGrid.h"
#include "support/TestHost.h"

class ManualWorker : public WorkerHandle {
 public:
  bool Start() override { return started = true; }
  bool Stop() override {
    started = false;
    return true;
  }
  void Pause() override {}
  // Requesters may wake it from several threads.
  void Wake() override { ++wakes; }
  void WaitForWake(unsigned int) override {}
  void SetPriority(int) override {}
  std::atomic<bool> started{false};
  std::atomic<int> wakes{0};
};

// A requester: start position and link, and what it heard.
class CalcRequester : public RouteCalcPointSource, public RouteCalcProgressListener, public RouteCalcResultListener {
 public:
  bool GetStartPoints(RoutePointsHolder* holder) override {
    holder->positions = {start};
    return true;
  }
  bool GetStartLink(std::uint32_t* link) override {
    if (!startLinkKnown) return false;
    *link = startLink;
    return true;
  }
  int GetStartPercent() override { return startPercent; }
  void OnProgress(int percent) override { progress.push_back(percent); }
  void OnRouteCalculated(int status, RouteTraceRegistry* route) override { results.emplace_back(status, route); }

  MapPoint start;
  std::uint32_t startLink = 0;
  int startPercent = -1;  // unknown
  bool startLinkKnown = true;
  std::vector<int> progress;
  std::vector<std::pair<int, RouteTraceRegistry*>> results;
};

class CalcHarness {
 public:
  ~CalcHarness() {
    service.Shutdown();
    calc.Shutdown();
  }
  // Writes and opens the drawn map (or takes the map as opened already) and brings calculator and
  // service up.
  bool Start(bool build = true) {
    if (build && !map.Build(net)) return false;
    calc.SetAllocator(map.Pool());
    calc.SetBlockCache(map.Cache());
    calc.SetMapFilesInfo(map.Info());
    calc.SetWorker(&calcWorker);
    calc.SetLockFactory(lockFactory);
    if (!calc.Init()) return false;
    service.SetCalculator(&calc);
    service.SetLockFactory(lockFactory);
    service.SetWorker(&serviceWorker);
    service.Init();
    return true;
  }
  // Steps both workers until neither has work, neither was woken meanwhile (a result handed over
  // in the calculator's step wakes the service for its next request) and no map read is pending;
  // false when the step budget runs out.
  bool RunUntilIdle(int budget = 2000000) {
    for (int i = 0; i < budget; ++i) {
      const int wakes = calcWorker.wakes + serviceWorker.wakes;
      const bool s = service.Step();
      const bool c = calc.Step();
      if (!s && !c && wakes == calcWorker.wakes + serviceWorker.wakes) {
        if (map.PendingReads() == 0) return true;
        map.Drive();
      }
    }
    return false;
  }

  RoutingNetworkWriter net;
  RoutingMap map;
  TestLockFactory locks;
  LockFactory* lockFactory = &locks;  // the calculator's and the service's; set before Start
  ManualWorker calcWorker, serviceWorker;
  RouteCalculator calc;
  RouteCalculationService service;
};
