// A radio message on the compiled Neubrandenburg map slows a route across its stretch: the test
// receiver delivers stationary traffic on a derived location, the radio source has it located by
// the real resolver into the store, and the route calculator given that store takes longer for the
// same way than without it.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "app/EngineWorker.h"
#include "engine/LinkId.h"
#include "engine/mapserver/MapDataServer.h"
#include "engine/tests/support/MemoryMapStack.h"
#include "routing/calc/RouteTrafficAccess.h"
#include "support/CalcHarness.h"
#include "tools/mapc/MapCompiler.h"
#include "tools/tests/support/CompiledExtract.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/sources/TmcTrafficSource.h"
#include "traffic/tests/support/MessageSourceTestSupport.h"
#include "traffic/tests/support/TmcTestReceiver.h"

namespace {

struct Outcome {
  int status = -1;
  std::uint32_t time = 0;
  std::uint32_t metres = 0;
};

Outcome Route(CalcHarness& h, const MapPoint& from, std::uint32_t fromLink, const MapPoint& to, std::uint32_t toLink) {
  CalcRequester req;
  req.start = from;
  req.startLink = fromLink;
  const WaypointLinkEntry target{50, 2, toLink};
  const WaypointLinkEntry* list[] = {&target};
  RouteOptions options;
  int id = 0;
  Outcome out;
  if (!h.service.RequestRoute(5, from, to, 4, {list, 1}, &options, &req, &req, &req, &id) || !h.RunUntilIdle()) {
    return out;
  }
  if (req.results.size() != 1) return out;
  out.status = req.results[0].first;
  RouteTraceRegistry* route = req.results[0].second;
  if (route != nullptr) {
    const TraceLinkEntry* e = route->FindLinkEntry(route->startLink);
    if (e != nullptr) {
      out.time = e->time * static_cast<std::uint32_t>(route->minimumTime);
      out.metres = e->Cost() * static_cast<std::uint32_t>(route->minimumCost);
    }
    h.service.DiscardRoute(route);
  }
  return out;
}

TEST(RouteTrafficExtractTest, StationaryTrafficFromTheRadioSlowsTheRoute) {
  if (ExtractPath("neubrandenburg-2016.osm.bz2").empty()) GTEST_SKIP() << "extract not found";
  MapCompilerOptions options;
  options.inputs = {ExtractPath("neubrandenburg-2016.osm.bz2")};
  std::unique_ptr<MapCompilation> compilation;
  MapCompiler compiler;
  ASSERT_TRUE(compiler.Run(options, compilation)) << compiler.Error();
  ASSERT_EQ(compilation->tmcTables.size(), 1u);
  const TmcDerivedTable& table = compilation->tmcTables[0];
  const std::vector<std::uint8_t> bytes = compilation->writer.Build();

  // The radio side: the resolver on its own map stack of the same file.
  memorymap::MapStack stack(memorymap::OneFile(bytes));
  memorymap::Locks locks;
  WorkerFactoryAdapter workers;
  ttidouble::TtiCatalog catalog;
  FillTrafficCatalog(catalog);
  TrafficStack traffic;
  TmcLocationResolver resolver(stack.Info(), &locks, &stack.cache);
  resolver.SetWorker(workers.CreateWorker(&resolver));
  ASSERT_TRUE(resolver.Start());
  TmcTrafficSource source(32, 96, &traffic.manager, &resolver, &catalog, &locks, &traffic.clock);
  StatusLog status;
  source.statusListener = &status;
  TmcTestReceiver receiver(&source);

  // A location with a stretch of several links behind it.
  const TmcDerivedLocation* picked = nullptr;
  for (const TmcDerivedLocation& l : table.locations) {
    if (l.links[0].size() >= 3 && l.neighbour[0] != 0) {
      picked = &l;
      break;
    }
  }
  ASSERT_NE(picked, nullptr);
  TmcBroadcast jam;
  jam.loc = picked->code;
  jam.le = 1;
  jam.ld = 0;
  jam.events = {{101, 2}};
  ASSERT_EQ(receiver.Deliver({jam}), 1);
  for (int i = 0; i < 60000 && status.Count(0) < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  source.Stop();
  resolver.Stop();
  std::vector<TrafficMessage*> messages = traffic.StoreMessages();
  ASSERT_EQ(messages.size(), 1u);
  const TrafficMessageDetail& d = *messages[0]->detail;
  ASSERT_GE(d.links.GetSize(), 2);
  ASSERT_GE(d.shapePoints.size(), 2u);
  EXPECT_TRUE(messages[0]->IsRouteRelevant());

  // The calculator drives along the stretch in the direction of its traffic, from the road nearest
  // to the detail's last shape point to the one nearest to its first.
  CalcHarness h;
  ASSERT_TRUE(h.map.Open(bytes)) << h.map.Error();
  ASSERT_TRUE(h.Start(false));
  // Start and target on the roads nearest to the stretch's ends, as a route request finds them.
  TestLockFactory serverLocks;
  TestWorkerFactory serverWorkers;
  MapDataServer server;
  server.SetMapFiles(h.map.Info());
  server.SetBlockCache(h.map.Cache());
  ASSERT_TRUE(server.CreateServices(&serverLocks, &serverWorkers));
  ASSERT_TRUE(server.Connect());
  auto nearest = [&](const MapPoint& p) {
    struct NoCallback : NavJobCallback {
      void OnDataReady(std::uintptr_t, std::uintptr_t, std::uintptr_t) override {}
    } callback;
    int flag = 0, id = 0;
    NearestRoadResultArray* results = nullptr;
    int r = server.SubmitNearestRoad(p, MapDataServer::kNoHeading, 0, &flag, &results, &callback, &id, 0, 0);
    for (int guard = 0; r != 0 && guard < 1000 && h.map.PendingReads() != 0; ++guard) h.map.Drive();
    const std::uint32_t link = results != nullptr && !results->empty() ? results->front().linkId : 0;
    MapDataServer::FreeResultArray(results);
    return link;
  };
  const MapPoint from = d.shapePoints.back();
  const MapPoint to = d.shapePoints.front();
  const std::uint32_t first = nearest(from);
  const std::uint32_t last = nearest(to);
  server.Disconnect();
  server.CancelAll();
  ASSERT_NE(first, 0u);
  ASSERT_NE(last, 0u);
  const Outcome free = Route(h, from, first, to, last);
  ASSERT_EQ(free.status, 0);
  RouteTrafficAccess access;
  access.SetStore(&traffic.hub.store);
  h.calc.SetTrafficAccess(&access);
  const Outcome jammed = Route(h, from, first, to, last);
  ASSERT_EQ(jammed.status, 0);
  EXPECT_EQ(jammed.metres, free.metres) << "the same way";
  EXPECT_GT(jammed.time, free.time) << "the stationary traffic costs time";
  traffic.manager.RemoveSource(&source);
}

}  // namespace
