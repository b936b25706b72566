#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "engine/ComponentRegistry.h"
#include "engine/tests/support/MemoryMapStack.h"
#include "engine/tests/support/TestHost.h"
#include "render/MapRenderEngine.h"
#include "render/MapRenderHost.h"
#include "render/RenderScratchBuffers.h"
#include "support/FakeRenderLayers.h"

using namespace rendertest;

namespace {

class MapRenderEngineTest : public ::testing::Test {
 protected:
  MapRenderEngineTest() : registry(&locks) {}

  // An engine over the registry's layers with the renderer double.
  std::unique_ptr<MapRenderEngine> MakeEngine() {
    auto engine = std::make_unique<MapRenderEngine>(&workers, &locks, nullptr);
    engine->SetServices(&registry, &pool, nullptr);
    engine->SetDrawer(&drawer);
    return engine;
  }
  void Register(FakeLayer& layer) {
    registry.SetAt(layer.GetId(), &layer);
    registry.activeIds.Add(layer.GetId());
  }
  // A road layer with one level whose data arrives only when it is told to report.
  void WaitingRoads(FakeLayer& roads) {
    roads.SetLevels(1, {0}, 1, 100);
    roads.SetWaits(1, true);
    Register(roads);
  }

  TestLockFactory locks;
  TestWorkerFactory workers;
  memorymap::HeapPool pool;
  ComponentRegistry registry;
  FakeDrawer drawer;
  RecordingRenderListener listener;
  FakeCanvas canvas;
  FakeCanvas other;
};

}  // namespace

TEST(MapRenderEngineGeometryTest, BufferRectangleAndViewArea) {
  EXPECT_EQ(MapRenderEngine::NeededBufferRect(480, 272), IntRect(0, 755, 755, 0));
  EXPECT_EQ(MapRenderEngine::NeededBufferRect(-480, 272), IntRect(0, 755, 755, 0));
  EXPECT_EQ(MapRenderEngine::NeededBufferRect(272, 480), IntRect(0, 755, 755, 0));
  // 480 x 272 at scale 2 around (1000, 2000): 960 x 544 units, M = 480, m = 720.
  EXPECT_EQ(MapRenderEngine::ViewArea(480, 272, 1000, 2000, 2), IntRect(280, 2720, 1720, 1280));
}

TEST_F(MapRenderEngineTest, SubmitResults) {
  FakeLayer roads(3);
  roads.SetLevels(1, {0}, 1, 100);
  Register(roads);
  auto engine = MakeEngine();
  ASSERT_TRUE(engine->Usable());
  const MapViewSettings view = View();
  EXPECT_EQ(engine->SubmitRequest(nullptr, &view, &listener, nullptr), MapRenderApi::kSubmitRefused);
  const MapViewSettings empty = View(0, 272);
  EXPECT_EQ(engine->SubmitRequest(&canvas, &empty, &listener, nullptr), MapRenderApi::kSubmitEmptyView);
  EXPECT_EQ(engine->GetScratchBuffers(), nullptr);

  // Two submits of one key are worked in order, each told once.
  MapViewSettings first = View(480, 272, 10), second = View(480, 272, 20);
  EXPECT_EQ(engine->SubmitRequest(&canvas, &first, &listener, nullptr), MapRenderApi::kSubmitQueued);
  EXPECT_EQ(engine->SubmitRequest(&canvas, &second, &listener, nullptr), MapRenderApi::kSubmitQueued);
  ASSERT_TRUE(WaitFor([&] { return listener.Done() == 2; }));
  EXPECT_EQ(listener.headings, (std::vector<int>{10, 20}));
  EXPECT_EQ(listener.done, (std::vector<MapCanvas*>{&canvas, &canvas}));
  EXPECT_EQ(listener.Cancelled(), 0);
  EXPECT_EQ(drawer.lastPercent, 20);
  ASSERT_NE(engine->GetScratchBuffers(), nullptr);
  EXPECT_EQ(engine->GetScratchBuffers()->GetRect(), IntRect(0, 755, 755, 0));
  // The camera was set: a view wider than high is tilted by 45 degrees.
  EXPECT_TRUE(canvas.geometry.IsValid());
  EXPECT_EQ(canvas.geometry.Tilt(), 45);
  EXPECT_EQ(canvas.geometry.Heading(), 20);
  EXPECT_GT(canvas.prepared.load(), 0);
  // The engine's listener was given to the layer before its calls.
  EXPECT_EQ(roads.GetListener(), static_cast<LayerReadyListener*>(engine.get()));
}

TEST_F(MapRenderEngineTest, RequestWithoutLayersCompletesAtOnce) {
  auto engine = MakeEngine();
  IdList unknown;
  unknown.Add(77);
  const MapViewSettings view = View(200, 300);
  ASSERT_EQ(engine->SubmitRequest(&canvas, &view, &listener, &unknown), MapRenderApi::kSubmitQueued);
  ASSERT_TRUE(WaitFor([&] { return listener.Done() == 1; }));
  EXPECT_EQ(drawer.calls.load(), 0);
  EXPECT_EQ(canvas.geometry.Tilt(), 35);  // higher than wide
}

TEST_F(MapRenderEngineTest, CancelsOfQueuedAndRunningRequests) {
  FakeLayer roads(3);
  WaitingRoads(roads);
  auto engine = MakeEngine();
  const MapViewSettings view = View();
  RecordingRenderListener cancels;
  ASSERT_EQ(engine->SubmitRequest(&canvas, &view, &listener, nullptr), 1);
  ASSERT_TRUE(WaitFor([&] { return engine->IsWaiting(); }));  // running, its layer waits
  ASSERT_EQ(engine->SubmitRequest(&canvas, &view, &listener, nullptr), 1);
  ASSERT_EQ(engine->SubmitRequest(&other, &view, &listener, nullptr), 1);
  EXPECT_EQ(engine->QueuedCount(), 2);

  // Not running: only the queued requests of the key go.
  EXPECT_EQ(engine->CancelRequest(&canvas, nullptr, false, false), 0);
  EXPECT_EQ(engine->QueuedCount(), 1);
  // Running, another key: nothing.
  EXPECT_EQ(engine->CancelRequest(&other, &cancels, true, false), 0);
  // Running, asynchronous: 1, and the next step tells the cancel listener once.
  EXPECT_EQ(engine->CancelRequest(&canvas, &cancels, true, false), 1);
  ASSERT_TRUE(WaitFor([&] { return cancels.Cancelled() == 1; }));
  EXPECT_EQ(roads.cancels.load(), 1);  // the prepared data was discarded
  // The other key's request runs next; its layer waits again, and a synchronous cancel ends it
  // silently.
  ASSERT_TRUE(WaitFor([&] { return engine->IsWaiting() && engine->QueuedCount() == 0; }));
  EXPECT_EQ(engine->CancelRequest(&other, &cancels, true, true), 0);
  EXPECT_EQ(roads.cancels.load(), 2);
  EXPECT_FALSE(engine->IsWaiting());
  // A cancelled request without a cancel listener is completed silently.
  ASSERT_EQ(engine->SubmitRequest(&canvas, &view, &listener, nullptr), 1);
  ASSERT_TRUE(WaitFor([&] { return engine->IsWaiting(); }));
  EXPECT_EQ(engine->CancelRequest(&canvas, nullptr, true, false), 1);
  ASSERT_TRUE(WaitFor([&] { return engine->QueuedCount() == 0 && !engine->IsWaiting(); }));
  engine.reset();
  EXPECT_EQ(listener.Done(), 0);
  EXPECT_EQ(listener.Cancelled(), 0);
  EXPECT_EQ(cancels.Cancelled(), 1);
}

TEST_F(MapRenderEngineTest, BuffersGrowOnlyWhileIdle) {
  FakeLayer roads(3);
  WaitingRoads(roads);
  auto engine = MakeEngine();
  const MapViewSettings small = View(100, 100), large = View(480, 272);
  ASSERT_EQ(engine->SubmitRequest(&canvas, &small, &listener, nullptr), 1);
  ASSERT_TRUE(WaitFor([&] { return engine->IsWaiting(); }));
  const IntRect smallRect = engine->GetScratchBuffers()->GetRect();
  EXPECT_EQ(smallRect, IntRect(0, 157, 157, 0));
  EXPECT_EQ(engine->SubmitRequest(&other, &large, &listener, nullptr), MapRenderApi::kSubmitRefused);
  EXPECT_EQ(engine->QueuedCount(), 0);
  EXPECT_EQ(engine->CancelRequest(&canvas, nullptr, true, true), 0);
  roads.SetWaits(1, false);
  EXPECT_EQ(engine->SubmitRequest(&other, &large, &listener, nullptr), MapRenderApi::kSubmitQueued);
  EXPECT_EQ(engine->GetScratchBuffers()->GetRect(), IntRect(0, 755, 755, 0));
  ASSERT_TRUE(WaitFor([&] { return listener.Done() == 1; }));
  // A smaller view fits the larger buffers.
  EXPECT_EQ(engine->SubmitRequest(&canvas, &small, &listener, nullptr), MapRenderApi::kSubmitQueued);
  EXPECT_EQ(engine->GetScratchBuffers()->GetRect(), IntRect(0, 755, 755, 0));
  ASSERT_TRUE(WaitFor([&] { return listener.Done() == 2; }));
}

TEST_F(MapRenderEngineTest, WorkerSleepsWhileLayersWaitAndResumesOnTheirReport) {
  FakeLayer roads(3);
  roads.SetLevels(1, {0, 2}, 1, 100);
  roads.SetWaits(1, true);
  Register(roads);
  auto engine = MakeEngine();
  const MapViewSettings view = View();
  ASSERT_EQ(engine->SubmitRequest(&canvas, &view, &listener, nullptr), 1);
  ASSERT_TRUE(WaitFor([&] { return engine->IsWaiting(); }));
  const int callsWhileWaiting = static_cast<int>(roads.Calls().size());
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(static_cast<int>(roads.Calls().size()), callsWhileWaiting);  // nothing asked meanwhile
  EXPECT_EQ(drawer.calls.load(), 0);
  // Each report lets the worker go on: level 0 finishes, level 2 waits, reports, finishes.
  std::thread([&] { roads.Report(); }).join();
  ASSERT_TRUE(WaitFor([&] { return roads.CallsOf(1).size() >= 3u && engine->IsWaiting(); }));
  std::thread([&] { roads.Report(); }).join();
  ASSERT_TRUE(WaitFor([&] { return listener.Done() == 1; }));
  const std::vector<LayerCall> calls = roads.CallsOf(1);
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].level, 0);
  EXPECT_EQ(calls[1].level, 0);
  EXPECT_EQ(calls[2].level, 2);
  EXPECT_EQ(calls[3].level, 2);
  // Level steps ask with the group's lower zoom bound as zoom value.
  EXPECT_EQ(calls[0].word.scale, 1);
}

TEST_F(MapRenderEngineTest, LevelRangesOfSeveralLayers) {
  FakeLayer a(3), b(5), silent(6);
  a.SetLevels(4, {1, 3}, 10, 100);
  b.SetLevels(4, {2, 3}, 20, 200);
  silent.SetLevels(4, {7}, 0, 0);  // a range of 0..0: no levels
  a.SetLevels(2, {4}, 10, 100);
  for (FakeLayer* l : {&a, &b, &silent}) Register(*l);
  auto engine = MakeEngine();
  MapViewSettings view = View();
  view.scale = 50;
  ASSERT_EQ(engine->SubmitRequest(&canvas, &view, &listener, nullptr), 1);
  ASSERT_TRUE(WaitFor([&] { return listener.Done() == 1; }));
  const RenderScratchBuffers& buffers = *engine->GetScratchBuffers();
  EXPECT_EQ(buffers.Group(RenderScratchBuffers::kGroupArea).lowerZoom, 20);
  EXPECT_EQ(buffers.Group(RenderScratchBuffers::kGroupArea).upperZoom, 100);
  // Areas at 1, 2 and 3; the road kind steps through the area levels too; the route at 4.
  std::vector<int> areaLevels, roadLevels, routeLevels;
  for (const LayerCall& c : a.CallsOf(4)) areaLevels.push_back(c.level);
  for (const LayerCall& c : a.CallsOf(1)) roadLevels.push_back(c.level);
  for (const LayerCall& c : a.CallsOf(2)) routeLevels.push_back(c.level);
  EXPECT_EQ(areaLevels, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(roadLevels, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(routeLevels, (std::vector<int>{4}));
  EXPECT_TRUE(silent.CallsOf(4).size() == 3u);  // asked at the others' levels, never at 7
  for (const LayerCall& c : silent.Calls()) EXPECT_NE(c.level, 7);

  // The same view again reuses everything: no level is asked for again.
  for (FakeLayer* l : {&a, &b, &silent}) l->ClearCalls();
  ASSERT_EQ(engine->SubmitRequest(&canvas, &view, &listener, nullptr), 1);
  ASSERT_TRUE(WaitFor([&] { return listener.Done() == 2; }));
  EXPECT_TRUE(a.Calls().empty());
  EXPECT_EQ(a.LevelQueries(4), 0);
  // A zoom of 150 lies outside 20..100: the area kind (and with it the road kind) is rebuilt.
  view.scale = 150;
  ASSERT_EQ(engine->SubmitRequest(&canvas, &view, &listener, nullptr), 1);
  ASSERT_TRUE(WaitFor([&] { return listener.Done() == 3; }));
  EXPECT_EQ(a.LevelQueries(4), 1);
  EXPECT_EQ(a.LevelQueries(1), 1);
  EXPECT_EQ(a.LevelQueries(2), 1);  // the route's range 10..100 does not hold 150 either
  // Layers whose ranges still leave the zoom out are not asked again and again: the request
  // was drawn.
  EXPECT_EQ(a.CallsOf(4).size(), 3u);
}

TEST_F(MapRenderEngineTest, ChangedLayersAndLevelSetsRebuild) {
  FakeLayer a(3), b(5);
  for (FakeLayer* l : {&a, &b}) {
    l->SetLevels(1, {0, 1}, 1, 1000);
    l->SetLevels(2, {0, 1}, 1, 1000);
    l->SetLevels(4, {1}, 1, 1000);
    l->SetLevels(8, {2}, 1, 1000);
    l->SetLevels(16, {3}, 1, 1000);
    Register(*l);
  }
  auto engine = MakeEngine();
  const MapViewSettings view = View();
  ASSERT_EQ(engine->SubmitRequest(&canvas, &view, &listener, nullptr), 1);
  ASSERT_TRUE(WaitFor([&] { return listener.Done() == 1; }));

  // Another layer list: road, route, item and traffic, and with the road the area kind.
  a.ClearCalls();
  IdList onlyA;
  onlyA.Add(3);
  ASSERT_EQ(engine->SubmitRequest(&canvas, &view, &listener, &onlyA), 1);
  ASSERT_TRUE(WaitFor([&] { return listener.Done() == 2; }));
  for (const int kind : {1, 2, 4, 8, 16}) EXPECT_EQ(a.LevelQueries(kind), 1) << kind;
  EXPECT_TRUE(b.CallsOf(1).size() == 2u);  // b was asked only in the first request

  // A layer reporting changes of one kind rebuilds that kind alone.
  a.ClearCalls();
  a.MarkChanged(16);
  ASSERT_EQ(engine->SubmitRequest(&canvas, &view, &listener, &onlyA), 1);
  ASSERT_TRUE(WaitFor([&] { return listener.Done() == 3; }));
  EXPECT_EQ(a.LevelQueries(16), 1);
  EXPECT_EQ(a.LevelQueries(1), 0);

  // A level set keeps only the levels whose bits are set, for every kind.
  a.ClearCalls();
  MapViewSettings filtered = view;
  filtered.extraLayers.Set(1, true);
  ASSERT_EQ(engine->SubmitRequest(&canvas, &filtered, &listener, &onlyA), 1);
  ASSERT_TRUE(WaitFor([&] { return listener.Done() == 4; }));
  for (const LayerCall& c : a.Calls()) EXPECT_EQ(c.level, 1) << "type " << c.type;
  EXPECT_EQ(a.CallsOf(2).size(), 1u);  // the route at level 1 only
  EXPECT_TRUE(a.CallsOf(16).empty());
}

TEST_F(MapRenderEngineTest, AChangeOfALevelTheLevelSetLeavesOutDoesNotHoldTheFrame) {
  // The route layer's items are at level 0; a level set without level 0 never asks for them, so
  // the layer's item change stays set.
  FakeLayer roads(1), route(7);
  roads.SetLevels(1, {1}, 1, 1000);
  route.SetLevels(8, {0}, 1, 1000);
  for (FakeLayer* l : {&roads, &route}) Register(*l);
  auto engine = MakeEngine();
  MapViewSettings view = View();
  view.extraLayers.Set(1, true);
  ASSERT_EQ(engine->SubmitRequest(&canvas, &view, &listener, nullptr), 1);
  ASSERT_TRUE(WaitFor([&] { return listener.Done() == 1; }));
  route.MarkChanged(8);
  for (int done = 2; done <= 3; ++done) {
    ASSERT_EQ(engine->SubmitRequest(&canvas, &view, &listener, nullptr), 1);
    ASSERT_TRUE(WaitFor([&] { return listener.Done() == done; })) << "request " << done << " was never drawn";
  }
}

TEST_F(MapRenderEngineTest, WaitingRoadOperationIsResumedEvenWhenItemsFinish) {
  // The road operation waits, the item operation that follows it finishes: the layer is kept in
  // the road list and asked again for the roads once it reports.
  FakeLayer layer(3);
  layer.SetLevels(1, {0}, 1, 100);
  layer.SetWaits(1, true);
  Register(layer);
  auto engine = MakeEngine();
  const MapViewSettings view = View();
  ASSERT_EQ(engine->SubmitRequest(&canvas, &view, &listener, nullptr), 1);
  ASSERT_TRUE(WaitFor([&] { return engine->IsWaiting(); }));
  EXPECT_EQ(layer.CallsOf(8).size(), 1u);
  layer.Report();
  ASSERT_TRUE(WaitFor([&] { return listener.Done() == 1; }));
  EXPECT_EQ(layer.CallsOf(1).size(), 2u);
  EXPECT_EQ(layer.CallsOf(8).size(), 1u);
}

TEST_F(MapRenderEngineTest, DeferMovesTheKeysRequestsBack) {
  FakeLayer roads(3);
  WaitingRoads(roads);
  auto engine = MakeEngine();
  MapViewSettings view = View();
  ASSERT_EQ(engine->SubmitRequest(&other, &view, &listener, nullptr), 1);
  ASSERT_TRUE(WaitFor([&] { return engine->IsWaiting(); }));
  for (const int heading : {1, 2, 3}) {
    view.heading = static_cast<std::int16_t>(heading);
    ASSERT_EQ(engine->SubmitRequest(heading == 2 ? &other : &canvas, &view, &listener, nullptr), 1);
  }
  EXPECT_EQ(engine->DeferRequestsOfKey(&canvas), 0);
  EXPECT_EQ(engine->CancelRequest(&other, nullptr, true, true), 0);
  // The next request may already have asked the layer, which then waits for its report: a wake
  // alone would leave it waiting for ever.
  roads.SetWaits(1, false);
  roads.Report();
  ASSERT_TRUE(WaitFor([&] { return listener.Done() == 3; }));
  EXPECT_EQ(listener.headings, (std::vector<int>{2, 1, 3}));
}

TEST_F(MapRenderEngineTest, DestroyingAnEngineWithRequestsTellsNobody) {
  FakeLayer roads(3);
  WaitingRoads(roads);
  auto engine = MakeEngine();
  const MapViewSettings view = View();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(engine->SubmitRequest(&canvas, &view, &listener, nullptr), 1);
  ASSERT_TRUE(WaitFor([&] { return engine->IsWaiting(); }));
  engine.reset();
  EXPECT_EQ(listener.Done(), 0);
  EXPECT_EQ(listener.Cancelled(), 0);
  EXPECT_EQ(roads.cancels.load(), 1);
}

TEST_F(MapRenderEngineTest, HostMakesAndDestroysEngines) {
  FakeLayer roads(3);  // outlives the host and its engines
  Register(roads);
  MapRenderHost host;
  EXPECT_EQ(host.CreateEngine(1, nullptr), nullptr);  // no services yet
  host.SetServices(&workers, &locks, &pool, nullptr, nullptr, nullptr, nullptr, nullptr, &registry);
  EXPECT_EQ(host.CreateEngine(3, nullptr), nullptr);
  MapRenderApi* one = host.CreateEngine(1, nullptr);
  MapRenderApi* two = host.CreateEngine(2, nullptr);
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(host.GetEngineCount(), 2);
  EXPECT_EQ(host.DestroyEngine(one), 1);
  EXPECT_EQ(host.DestroyEngine(one), 0);
  EXPECT_EQ(host.DestroyEngine(nullptr), 0);
  EXPECT_EQ(host.GetEngineCount(), 1);
  // The second engine, with a request queued, goes with the host.
  const MapViewSettings view = View();
  EXPECT_EQ(two->SubmitRequest(&canvas, &view, &listener, nullptr), 1);
}

TEST_F(MapRenderEngineTest, SubmitsAndCancelsUnderLayerReportsFromOtherThreads) {
  FakeLayer a(3), b(5);
  a.SetLevels(1, {0, 1}, 1, 100);
  b.SetLevels(4, {0, 2}, 1, 100);
  a.SetWaits(1, true);
  b.SetWaits(4, true);
  Register(a);
  Register(b);
  auto engine = MakeEngine();
  std::atomic<bool> stop{false};
  std::atomic<int> queued{0};
  std::vector<std::thread> reporters;
  for (FakeLayer* layer : {&a, &b}) {
    reporters.emplace_back([&, layer] {
      while (!stop.load()) {
        if (layer->GetState() == MapQueryProvider::kStateLoading) layer->Report();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });
  }
  RecordingRenderListener cancels;
  std::thread client([&] {
    for (int i = 0; i < 300; ++i) {
      MapViewSettings view = View(480, 272, static_cast<std::int16_t>(i % 360));
      view.centreX += (i % 7) * 5000;
      if (engine->SubmitRequest(&canvas, &view, &listener, nullptr) == 1) ++queued;
      if (i % 3 == 0) {
        engine->CancelRequest(&canvas, nullptr, false, false);
        engine->CancelRequest(&canvas, &cancels, true, i % 2 == 0);
      }
      std::this_thread::sleep_for(std::chrono::microseconds(100 + (i % 5) * 200));
    }
  });
  client.join();
  // Once the client stops, every request left ends.
  ASSERT_TRUE(WaitFor([&] { return engine->QueuedCount() == 0 && !engine->IsWaiting(); }, 20000));
  stop = true;
  for (std::thread& t : reporters) t.join();
  engine.reset();
  EXPECT_LE(listener.Done() + cancels.Cancelled(), queued.load());
  EXPECT_GT(listener.Done(), 0);
}
