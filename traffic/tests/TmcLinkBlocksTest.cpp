// What the location matcher reads of a located link's element: its end points with their
// neighbouring shape points, and its names, from a block drawn with the map block writer.
#include <gtest/gtest.h>

#include <string>

#include "engine/map/MapBlock.h"
#include "tools/mapwriter/MapBlockWriter.h"
#include "traffic/tmc/TmcLinkBlocks.h"

namespace {

class TmcLinkBlocksTest : public ::testing::Test {
 protected:
  TmcLinkBlocksTest() {
    MapBlockWriter writer;
    writer.SetNameCategory(49);
    const int a = writer.AddNode(1000, 1000);
    const int c = writer.AddNode(1200, 1000);  // points within a byte delta of each other
    RoadSpec road;
    road.name = "LANGE STRASSE";
    road.numbers = {{2, 255, "B96"}};
    writer.AddRoad(a, c, road, {{1100, 1050}});
    RoadSpec onward;
    onward.name = std::string(70, 'X');
    writer.AddRoadToExternal(c, 0x123401, {1300, 1000}, onward);  // ends at a node of another block
    writer.AddRoad(c, a, RoadSpec{}, {{1100, 990}});               // no name at all
    EXPECT_TRUE(writer.Build(parts));
    blocks.SetAttributes(parts.attributes.data(), static_cast<std::uint32_t>(parts.attributes.size()));
    blocks.SetGeometry(parts.geometry.data(), static_cast<std::uint32_t>(parts.geometry.size()));
    blocks.SetNames(parts.names.data(), static_cast<std::uint32_t>(parts.names.size()));
  }

  MapBlockParts parts;
  TmcLinkBlocks blocks;
};

TEST_F(TmcLinkBlocksTest, PointsAtEitherEnd) {
  struct Case {
    std::uint32_t element;
    bool atStart;
    bool ok;
    MapPoint point, neighbour;
  };
  const Case cases[] = {
      {0, true, true, {1000, 1000}, {1100, 1050}},
      {0, false, true, {1200, 1000}, {1100, 1050}},
      {1, true, true, {1200, 1000}, {1300, 1000}},
      {1, false, true, {1300, 1000}, {1200, 1000}},  // its end is a node of another block
      {2, true, true, {1200, 1000}, {1100, 990}},
      {2, false, true, {1000, 1000}, {1100, 990}},
      {3, true, false, {}, {}},   // no such element
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.element) + (c.atStart ? " start" : " end"));
    MapPoint point, neighbour;
    ASSERT_EQ(blocks.LinkPoints(c.element, c.atStart, point, neighbour), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(point, c.point);
    EXPECT_EQ(neighbour, c.neighbour);
  }
  // Parts cut short or missing: nothing is read past them.
  MapPoint point, neighbour;
  TmcLinkBlocks cut = blocks;
  cut.SetAttributes(parts.attributes.data(), 3);
  EXPECT_FALSE(cut.LinkPoints(0, true, point, neighbour));
  cut = blocks;
  cut.SetGeometry(parts.geometry.data(), 8);
  EXPECT_FALSE(cut.LinkPoints(0, true, point, neighbour));
  cut.SetGeometry(nullptr, 0);
  EXPECT_FALSE(cut.LinkPoints(0, true, point, neighbour));
}

TEST_F(TmcLinkBlocksTest, ExternalEndClaimedAsLocalNodeIsRefused) {
  // Element 1's last node is in another block: its node byte indexes the word table. A polyline
  // flagged to take that end from this block's node table must not be read with that byte.
  const MapPolyline polyline = MapBlock(parts.geometry.data(), static_cast<std::uint32_t>(parts.geometry.size()))
                                   .GetElementView(1)
                                   .GetPayload(nullptr);
  ASSERT_TRUE(polyline.IsValid());
  ASSERT_FALSE(polyline.LastIsNode());
  parts.geometry[static_cast<std::size_t>(polyline.Data() - parts.geometry.data())] |= MapPolyline::kLastIsNode;
  MapPoint point, neighbour;
  EXPECT_FALSE(blocks.LinkPoints(1, true, point, neighbour));
  EXPECT_FALSE(blocks.LinkPoints(1, false, point, neighbour));
  EXPECT_TRUE(blocks.LinkPoints(0, true, point, neighbour));
}

TEST_F(TmcLinkBlocksTest, Names) {
  const char* preferred = nullptr;
  char primary[TmcLinkBlocks::kNameSize];
  ASSERT_TRUE(blocks.ReadElementNames(0, preferred, primary));
  ASSERT_NE(preferred, nullptr);
  EXPECT_STREQ(preferred, "B96");
  EXPECT_STREQ(primary, "Lange Strasse");
  ASSERT_TRUE(blocks.ReadElementNames(1, preferred, primary));
  EXPECT_EQ(preferred, nullptr);
  EXPECT_EQ(std::string(primary), "X" + std::string(62, 'x')) << "cut to 63 characters";
  ASSERT_TRUE(blocks.ReadElementNames(2, preferred, primary));
  EXPECT_EQ(preferred, nullptr);
  EXPECT_STREQ(primary, "");
  EXPECT_FALSE(blocks.ReadElementNames(40, preferred, primary));
  TmcLinkBlocks none;
  EXPECT_FALSE(none.ReadElementNames(0, preferred, primary));
}

}  // namespace
