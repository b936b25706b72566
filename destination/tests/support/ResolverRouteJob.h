// A route request on a real route point resolver over the map files of a harness, as the engine's
// only route job: what the destination input asks of the engine when it collects the countries of
// the maps.
#pragma once

#include "app/screen/tests/support/FakeEngine.h"
#include "guidance/GuidanceInfo.h"
#include "routing/request/PointResolverRequestPort.h"
#include "routing/request/RouteRequestManager.h"
#include "routing/resolver/RoutePointResolver.h"
#include "support/MapServerFixture.h"

struct ResolverRouteJob {
  explicit ResolverRouteJob(ServerHarness& harness) {
    resolver.SetMapFiles(harness.h.set.GetInfo());
    guidance.lock = nullptr;
    request.Wire(&guidance, nullptr, &port, nullptr, nullptr, nullptr);
    engine.jobs.push_back(&request);
  }
  ~ResolverRouteJob() { request.Stop(); }
  ResolverRouteJob(const ResolverRouteJob&) = delete;
  ResolverRouteJob& operator=(const ResolverRouteJob&) = delete;

  RoutePointResolver resolver;
  PointResolverRequestPort port{&resolver};
  GuidanceInfo guidance;
  RouteRequestManager request;
  FakeEngine engine;
};
