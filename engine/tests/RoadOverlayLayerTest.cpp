// The road overlay layer on hand-built overlay sets: its levels by scale, the element kinds each
// level draws, continuation points, both coordinate modes, the road class as line attribute and
// full lists.
#include <gtest/gtest.h>

#include "engine/GeoCoord.h"
#include "engine/layers/MapQueryProvider1.h"
#include "engine/layers/RoadOverlaySet.h"
#include "support/LayerTestKit.h"

using namespace layerkit;

namespace {

// Road class 2 is the default, which is why the lines expected below carry attribute 2 wherever an
// element names no class of its own.
RoadOverlayElement Element(std::uint8_t kind, std::vector<RoadOverlayOffset> points, std::uint8_t roadClass = 2) {
  RoadOverlayElement e;
  e.kind = kind;
  e.points = std::move(points);
  e.roadClass = roadClass;
  return e;
}

// Metric offsets from an origin on the equator (one offset step is 10 map units there):
//   block 0 (in view), elements 0-3:
//     0  kind 5, element flag          (0,0)   -> (10,0)
//     1  kind 0, road class 20         (0,10)  -> (10,10) -> (20,10)
//     2  kind 1, joined to element 3   (0,20)  -> (10,20)   then element 3's first point
//     3  kind 3                        (30,30) -> (40,30)
//   block 1 (far away), element 4: kind 3.
RoadOverlaySet MetricSet() {
  RoadOverlaySet set;
  set.mode = RoadOverlaySet::kMetric;
  RoadOverlayElement flagged = Element(5, {{0, 0}, {10, 0}});
  flagged.flagsA = RoadOverlayElement::kFlagAFeature;
  set.elements.push_back(flagged);
  set.elements.push_back(Element(0, {{0, 10}, {10, 10}, {20, 10}}, 20));
  RoadOverlayElement joined = Element(1, {{0, 20}, {10, 20}});
  joined.flagsB = 0;
  joined.continuation = 3;
  set.elements.push_back(joined);
  set.elements.push_back(Element(3, {{30, 30}, {40, 30}}));
  set.elements.push_back(Element(3, {{0, 0}, {10, 0}}));
  RoadOverlayBlock near;
  near.firstElement = 0;
  near.lastElement = 3;
  near.origin = MapPoint(1000, 0);
  // Left, top, right, bottom, with y growing upwards. The block's points reach from 1000 to 1400
  // in x and from 0 to 300 in y, so these bounds hold them all.
  near.bounds = IntRect(1000, 400, 1500, 0);
  RoadOverlayBlock far = near;
  // Element numbers count through the whole set, not within a block, and the last one is included,
  // so a block with one element has both numbers equal.
  far.firstElement = far.lastElement = 4;
  far.origin = MapPoint(900000, 0);
  far.bounds = IntRect(900000, 400, 900500, 0);
  set.blocks = {near, far};
  return set;
}

struct Line {
  int kind;
  int attribute;
  int flags;
  std::vector<MapListPoint> points;
  friend bool operator==(const Line&, const Line&) = default;
};

std::ostream& operator<<(std::ostream& os, const Line& l) {
  os << "{kind " << l.kind << " attr " << l.attribute << " flags " << l.flags;
  for (const MapListPoint& p : l.points) os << " " << p;
  return os << "}";
}

// The layer is given the addresses of the lock and the set, so both are declared before it and
// outlive it: members are destroyed in reverse order.
class RoadOverlayLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    layer.Bind(&setLock, nullptr);
    layer.SetOverlaySet(&set);
    layer.Activate();
  }
  // Clears the output first, so that a test can query one level after another and see just the
  // last answer. The default view holds the near block and leaves out the far one at x 900000.
  int Query(std::uint16_t level, std::uint16_t scale = 30, const IntRect& rect = IntRect(0, 10000, 10000, 0)) {
    out.Clear();
    return layer.QueryType1(rect, LayerViewParams{1, scale}, level, &out.lists);
  }
  std::vector<Line> Lines() const {
    std::vector<Line> lines;
    for (std::uint32_t i = 0; i < out.lists.features.GetCount(); ++i) {
      const MapFeature& f = out.lists.features[i];
      lines.push_back({f.kind, f.lineAttribute, f.flags, RunPoints(out.lists, f)});
    }
    return lines;
  }

  RoadOverlaySet set = MetricSet();
  RecursiveLock setLock;
  MapQueryProvider1 layer;
  Output out;
};

TEST_F(RoadOverlayLayerTest, LevelsByScale) {
  struct Case {
    std::uint16_t scale;
    LevelList levels;
    std::uint16_t minScale, maxScale;
  };
  // In each row the lower limit reported is the scale asked for. The list shortens as the scale
  // number grows: four levels at 30, three at 99, two at 250, one at 499.
  const Case cases[] = {
      {0, {}, 0, 0},
      {250, {0, 1}, 250, 299},
      {30, {0, 1, 2, 3}, 30, 39},
      {99, {0, 1, 2}, 99, 99},
      {499, {0}, 499, 9999},
      {500, {99}, 500, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "scale " << c.scale);
    LevelList levels;
    // Both start at 1, a value no row expects, so the zeros of the scale 0 row prove that the call
    // writes them.
    std::uint16_t minScale = 1, maxScale = 1;
    layer.GetLevels(1, LayerViewParams{1, c.scale}, minScale, maxScale, levels);
    EXPECT_EQ(levels, c.levels);
    EXPECT_EQ(minScale, c.minScale);
    EXPECT_EQ(maxScale, c.maxScale);
  }
  LevelList levels;
  std::uint16_t minScale = 0, maxScale = 0;
  layer.GetLevels(8, LayerViewParams{1, 30}, minScale, maxScale, levels);
  EXPECT_TRUE(levels.empty());
}

TEST_F(RoadOverlayLayerTest, EachLevelDrawsItsKinds) {
  // A point is the block's origin plus ten times the offset: (10,10) from (1000,0) gives
  // (1100,100).
  ASSERT_EQ(Query(0), MapQueryProvider::kQueryFinished);
  // The road class becomes the line attribute, capped at 15.
  EXPECT_EQ(Lines(), (std::vector<Line>{{0, 15, 0, {{1000, 100}, {1100, 100}, {1200, 100}}}}));
  ASSERT_EQ(Query(1), MapQueryProvider::kQueryFinished);
  // A joined element ends at its continuation's first point.
  EXPECT_EQ(Lines(), (std::vector<Line>{{1, 2, 0, {{1000, 200}, {1100, 200}, {1300, 300}}}}));
  // The set has elements of the kinds 0, 1, 3 and 5, and none of them belongs to level 2: the
  // query finishes with nothing drawn.
  ASSERT_EQ(Query(2), MapQueryProvider::kQueryFinished);
  EXPECT_TRUE(Lines().empty());
  // Level 3 draws kinds 3 to 7 in kind order; element 4 lies in a block outside the view.
  ASSERT_EQ(Query(3), MapQueryProvider::kQueryFinished);
  // Element 0 is stored before element 3 but comes second because its kind is higher. Element 3 is
  // drawn as a line of its own although its first point also ended element 2.
  EXPECT_EQ(Lines(), (std::vector<Line>{{3, 2, 0, {{1300, 300}, {1400, 300}}},
                                        {5, 2, MapFeature::kElementFlag, {{1000, 0}, {1100, 0}}}}));
}

TEST_F(RoadOverlayLayerTest, WhatIsNotDrawn) {
  struct Case {
    const char* what;
    std::uint16_t level;
    std::uint16_t scale;
    IntRect rect;
  };
  // All three rows still answer kQueryFinished; the empty feature list shows that nothing was
  // drawn. The third view starts at x 5000, between the near block, which ends at 1500, and the
  // far one.
  const Case cases[] = {
      {"level code above 3", 4, 30, IntRect(0, 10000, 10000, 0)},
      {"scale 500", 0, 500, IntRect(0, 10000, 10000, 0)},
      {"a view beside the blocks", 0, 30, IntRect(5000, 10000, 10000, 5000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Query(c.level, c.scale, c.rect), MapQueryProvider::kQueryFinished);
    EXPECT_EQ(out.lists.features.GetCount(), 0u);
  }
  layer.SetOverlaySet(nullptr);
  EXPECT_EQ(layer.HasChanged(1), 1);
  EXPECT_EQ(Query(0), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(out.lists.features.GetCount(), 0u);
  EXPECT_EQ(layer.HasChanged(1), 0);
  // The set is put back first, so that the empty answer below comes from the deactivation and not
  // from a missing set.
  layer.SetOverlaySet(&set);
  layer.Deactivate();
  EXPECT_EQ(Query(0), MapQueryProvider::kQueryFinished);
  EXPECT_EQ(out.lists.features.GetCount(), 0u);
}

TEST_F(RoadOverlayLayerTest, FullListsAnswerTwo) {
  // The one line of level 0 has three points. Room for two turns the answer into kQueryOff, while
  // lists that are filled exactly, three points and one feature, still finish.
  Output small(2, 10, 10);
  EXPECT_EQ(layer.QueryType1(IntRect(0, 10000, 10000, 0), LayerViewParams{1, 30}, 0, &small.lists),
            MapQueryProvider::kQueryOff);
  Output enough(3, 1, 10);
  EXPECT_EQ(layer.QueryType1(IntRect(0, 10000, 10000, 0), LayerViewParams{1, 30}, 0, &enough.lists),
            MapQueryProvider::kQueryFinished);
}

// The expected end lies 0.01 degrees east and 0.005 north for the offset (100,50), so one step is
// a ten-thousandth of a degree, and the first offset number goes with the longitude.
TEST(RoadOverlayGeographicTest, OffsetsInHundredThousandthsOfADegree) {
  RoadOverlaySet set;
  set.mode = RoadOverlaySet::kGeographic;
  set.elements.push_back(Element(0, {{0, 0}, {100, 50}}));
  RoadOverlayBlock block;
  block.firstElement = block.lastElement = 0;
  block.originLatitude = 53.55;
  block.originLongitude = 13.25;
  MapPoint origin, end;
  origin.SetFromGeoCoord(GeoCoord(53.55, 13.25));
  end.SetFromGeoCoord(GeoCoord(53.55 + 0.005, 13.25 + 0.01));
  block.bounds = IntRect(origin.x, end.y, end.x, origin.y);
  set.blocks.push_back(block);
  RecursiveLock lock;
  MapQueryProvider1 layer;
  layer.Bind(&lock, nullptr);
  layer.SetOverlaySet(&set);
  layer.Activate();
  Output out;
  ASSERT_EQ(layer.QueryType1(IntRect(origin.x - 100, end.y + 100, end.x + 100, origin.y - 100),
                             LayerViewParams{1, 30}, 0, &out.lists),
            MapQueryProvider::kQueryFinished);
  ASSERT_EQ(out.lists.features.GetCount(), 1u);
  const std::vector<MapListPoint> points = RunPoints(out.lists, out.lists.features[0]);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0], (MapListPoint{origin.x, origin.y}));
  EXPECT_NEAR(points[1].x, end.x, 1);
  EXPECT_NEAR(points[1].y, end.y, 1);
}

}  // namespace
