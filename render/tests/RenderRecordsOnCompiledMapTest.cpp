// The road layer on the map compiled from the Neubrandenburg extract, delivering into a render
// engine's scratch buffers: the renderer's reading of each line record (start, shape points, end)
// walks the same points as the layer's run.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "engine/layers/MapQueryProvider3.h"
#include "engine/tests/support/LayerTestKit.h"
#include "render/RenderRecords.h"
#include "render/RenderScratchBuffers.h"
#include "tools/tests/support/CompiledExtract.h"

TEST(RenderRecordsOnCompiledMapTest, RoadRecordsWalkTheLayersRuns) {
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  if (map.bytes.empty()) GTEST_SKIP() << map.error;
  layerkit::MapStack stack({map.bytes});
  ASSERT_TRUE(stack.Usable());
  MapQueryProvider3 roads;
  roads.Bind(&stack.cache, stack.Info(), &stack.locks);
  roads.Activate();

  // The town centre in 480 x 272 views at 2, 8 and 40 map units per pixel, each delivered into
  // the buffers of such a view.
  MapPoint centre;
  centre.SetFromGeoCoord(GeoCoord(53.5570, 13.2610));
  layerkit::HeapPool pool;
  RenderScratchBuffers set(&pool, IntRect(0, 755, 755, 0));
  std::map<int, int> byShapeCount;
  struct Zoom {
    std::uint16_t unitsPerPixel, scale;
  };
  for (const Zoom zoom : {Zoom{2, 15}, Zoom{8, 30}, Zoom{40, 39}}) {
    SCOPED_TRACE(zoom.scale);
    const int w = 240 * zoom.unitsPerPixel, h = 136 * zoom.unitsPerPixel;
    const IntRect view(centre.x - w, centre.y + h, centre.x + w, centre.y - h);
    const LayerViewParams params{zoom.unitsPerPixel, zoom.scale};
    set.ClearGroup(RenderScratchBuffers::kGroupRoad);
    LevelList levels;
    std::uint16_t minScale = 0, maxScale = 0;
    roads.GetLevels(1, params, minScale, maxScale, levels);
    ASSERT_FALSE(levels.empty());
    for (const std::uint8_t level : levels) {
      ASSERT_EQ(roads.QueryType1(view, params, level, set.GetOutput()), MapQueryProvider::kQueryFinished);
    }
    const FixedList<MapFeature>& records = *set.GetLineRecords();
    const FixedList<MapListPoint>& points = *set.GetLinePoints();
    ASSERT_GT(records.GetCount(), 20u);
    ASSERT_LT(records.GetCount(), records.GetCapacity());
    int named = 0;
    for (std::uint32_t i = 0; i < records.GetCount(); ++i) {
      const MapFeature& record = records[i];
      SCOPED_TRACE(testing::Message() << "record " << i << " " << record);
      LineShape shape;
      ASSERT_TRUE(ReadLineShape(record, points.GetCount(), shape));
      const std::vector<MapListPoint> run = layerkit::RunPoints(*set.GetOutput(), record);
      ASSERT_EQ(static_cast<std::size_t>(shape.PointCount()), run.size());
      for (int k = 0; k < shape.PointCount(); ++k) {
        EXPECT_EQ(points[static_cast<std::uint32_t>(shape.IndexAt(k))], run[static_cast<std::size_t>(k)]) << k;
      }
      ++byShapeCount[shape.shapeCount];
      if (RoadText(*set.GetBlockSet(), record) != nullptr) ++named;
    }
    EXPECT_GT(named, 5);
  }
  for (const int count : {0, 1, 3}) EXPECT_GT(byShapeCount[count], 0) << count << " shape points";
}
