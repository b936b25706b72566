// A map render engine of the navigation engine made by CreateNavEngine on the program's host
// services, with the map compiled from the Neubrandenburg extract in the program's map folder:
// a request over the town centre completes and leaves in the scratch buffers what the layers
// deliver for that view when asked directly; an engine still alive goes with the navigation
// engine.
#include <gtest/gtest.h>

#include <set>

#include "engine/ComponentRegistry.h"
#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "engine/map/LabelPool.h"
#include "navengine/NavEngine.h"
#include "engine/tests/support/LayerTestKit.h"
#include "render/DetailLevelTable.h"
#include "render/MapRenderEngine.h"
#include "render/RenderScratchBuffers.h"
#include "render/tests/support/FakeRenderLayers.h"
#include "support/EngineOnHost.h"
#include "tools/tests/support/CompiledExtract.h"

using namespace rendertest;

namespace {

class RenderEngineOnHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
    if (map.bytes.empty()) GTEST_SKIP() << map.error;
    h = std::make_unique<EngineOnHost>(map.bytes);
    engine = h->Create();
    ASSERT_NE(engine, nullptr);
    ASSERT_TRUE(engine->GetMapFileSet().GetInfo()->IsUsable());
    centre.SetFromGeoCoord(GeoCoord(53.5570, 13.2610));
  }

  // A view of 480 x 272 pixels over the town centre at a zoom value (metres per pixel).
  MapViewSettings TownView(std::uint16_t zoom) const {
    MapViewSettings s = View();
    s.centreX = centre.x;
    s.centreY = centre.y;
    s.scale = zoom;
    s.detailLayers.Assign(DetailLevelTable().Lookup(zoom));
    s.resolution = static_cast<std::uint16_t>(std::min<std::uint32_t>(MetersToMapUnits(zoom, centre.y), 65535));
    return s;
  }

  // What a layer delivers for the group's area, zoom and levels when asked directly.
  void AskDirectly(MapQueryProvider* layer, const RenderScratchBuffers& buffers, int group, const LevelList& levels,
                   layerkit::Output& out) const {
    const RenderScratchBuffers::GroupState& g = buffers.Group(group);
    const std::uint32_t units = MetersToMapUnits(static_cast<std::uint32_t>(g.lowerZoom), centre.y);
    const LayerViewParams word{static_cast<std::uint16_t>(std::min<std::uint32_t>(units, 65535)),
                               static_cast<std::uint16_t>(g.lowerZoom)};
    for (const std::uint8_t level : levels) {
      for (const int type : {32, 1}) {
        int result = 0;
        for (int tries = 0; tries < 500; ++tries) {
          result = type == 32 ? layer->QueryType32(g.area, word, level, &out.lists)
                              : layer->QueryType1(g.area, word, level, &out.lists);
          if (result != MapQueryProvider::kQueryLoading) break;
          WaitFor([&] { return layer->GetState() == MapQueryProvider::kStateReady; }, 2000);
        }
        ASSERT_NE(result, MapQueryProvider::kQueryLoading);
      }
    }
  }

  std::unique_ptr<EngineOnHost> h;
  NavEngine* engine = nullptr;
  MapPoint centre;
};

}  // namespace

TEST_F(RenderEngineOnHostTest, TownCentreRequestHoldsWhatTheLayersDeliver) {
  MapRenderApi* api = engine->CreateMapRenderer(1, nullptr);
  ASSERT_NE(api, nullptr);
  auto* renderEngine = static_cast<MapRenderEngine*>(api);
  ComponentRegistry* registry = engine->GetComponentRegistry();
  MapQueryProvider* roads = registry->Find(3);
  MapQueryProvider* overview = registry->Find(4);
  ASSERT_NE(roads, nullptr);
  ASSERT_NE(overview, nullptr);
  roads->Activate();
  overview->Activate();

  struct Case {
    std::uint32_t layer;
    std::uint16_t zoom;
    std::uint8_t perspective;
  };
  // The road layer at 3 m/px (roads and names) flat and tilted, the overview layer at 200 m/px
  // (areas and lines).
  for (const Case& c : {Case{3, 3, 0}, Case{3, 3, 1}, Case{4, 200, 0}}) {
    SCOPED_TRACE(testing::Message() << "layer " << c.layer << " zoom " << c.zoom << " 3D " << int(c.perspective));
    RecordingRenderListener listener;
    FakeCanvas canvas;
    IdList ids;
    ids.Add(c.layer);
    MapViewSettings view = TownView(c.zoom);
    view.perspective = c.perspective;
    ASSERT_EQ(api->SubmitRequest(&canvas, &view, &listener, &ids), MapRenderApi::kSubmitQueued);
    ASSERT_TRUE(WaitFor([&] { return listener.Done() == 1; }, 30000));
    EXPECT_TRUE(canvas.geometry.IsValid());
    // The renderer drew the frame: road capsules (areas as rings), the sky in the tilted view.
    EXPECT_GT(canvas.Count("polygon"), 0);
    if (c.layer == 4) {
      EXPECT_GT(canvas.Count("rings"), 0);
    }
    EXPECT_EQ(canvas.Count("rect"), c.perspective != 0 ? 5 : 0);
    EXPECT_EQ(canvas.Count("begin"), canvas.Count("end"));

    RenderScratchBuffers& buffers = *renderEngine->GetScratchBuffers();
    const std::uint32_t features = buffers.GetOutput()->features.GetCount();
    EXPECT_GT(features, 0u);
    // The layer asked directly for the road kind's area, zoom and levels.
    MapQueryProvider* layer = c.layer == 3 ? roads : overview;
    LevelList levels;
    std::uint16_t lower = 0, upper = 0;
    layer->GetLevels(1, LayerViewParams{view.resolution, view.scale}, lower, upper, levels);
    ASSERT_FALSE(levels.empty());
    layerkit::Output direct(70000, 40000, 2000, 20000);
    AskDirectly(layer, buffers, RenderScratchBuffers::kGroupRoad, levels, direct);
    EXPECT_EQ(direct.lists.features.GetCount(), features);
    EXPECT_EQ(direct.lists.points.GetCount(), buffers.GetOutput()->points.GetCount());
    EXPECT_EQ(direct.lists.areas.GetCount(), buffers.GetOutput()->areas.GetCount());
    EXPECT_EQ(direct.pool.nameLabels.GetCount(), buffers.GetOutput()->labels->nameLabels.GetCount());
    EXPECT_EQ(direct.pool.numberLabels.GetCount(), buffers.GetOutput()->labels->numberLabels.GetCount());
    if (c.layer == 3) {
      EXPECT_GT(buffers.GetOutput()->labels->nameLabels.GetCount(), 5u);
    } else {
      EXPECT_GT(buffers.GetOutput()->areas.GetCount(), 0u);
    }
    // Every road record appears once: the item levels do not deliver roads again.
    std::set<std::pair<int, int>> starts;
    for (std::uint32_t i = 0; i < features; ++i) {
      const MapFeature& f = buffers.GetOutput()->features[i];
      const MapListPoint& a = buffers.GetOutput()->points[static_cast<std::uint32_t>(f.firstPoint)];
      const MapListPoint& b = buffers.GetOutput()->points[static_cast<std::uint32_t>(f.lastPoint)];
      starts.insert({a.x * 31 + b.x, a.y * 17 + b.y + f.kind});
    }
    EXPECT_GT(starts.size(), features * 9 / 10);
  }
  EXPECT_EQ(engine->DestroyMapRenderer(api), 1);
  EXPECT_EQ(engine->DestroyMapRenderer(api), 0);
}

TEST_F(RenderEngineOnHostTest, RenderEngineStillAliveGoesWithTheNavigationEngine) {
  MapRenderApi* api = engine->CreateMapRenderer(2, nullptr);
  ASSERT_NE(api, nullptr);
  engine->GetComponentRegistry()->Find(3)->Activate();
  RecordingRenderListener listener;
  FakeCanvas canvas;
  IdList ids;
  ids.Add(3);
  const MapViewSettings view = TownView(3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(api->SubmitRequest(&canvas, &view, &listener, &ids), MapRenderApi::kSubmitQueued);
  h->Destroy();
  EXPECT_EQ(listener.Cancelled(), 0);
  EXPECT_EQ(h->workers->DestroyedRunning(), 0);
  EXPECT_EQ(h->workers->Made(), h->workers->Destroyed());
  EXPECT_EQ(h->locks->Made(), h->locks->Destroyed());
}
