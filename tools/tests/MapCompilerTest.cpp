// The map compiler end to end on small OpenStreetMap files written by the tests: the compiled file
// is read back block by block (support/CompiledMap) and compared with what was drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "engine/map/MapIndexPage.h"
#include "support/CompiledMap.h"
#include "support/OsmFixture.h"
#include "tools/mapc/MapCompiler.h"
#include "tools/mapc/MapCompilerStages.h"

namespace {

bool MapCompilerNear(const MapPoint& a, const MapPoint& b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; }

class MapCompilerTest : public ::testing::Test {
 protected:
  // Compiles the fixture's file and reads the result back.
  void Compile(const std::vector<std::string>& inputs, MapCompilerOptions options = {}) {
    options.inputs = inputs;
    options.output = osm.Folder() + "/out.psf";
    MapCompiler compiler;
    ASSERT_TRUE(compiler.Compile(options, summary)) << compiler.Error();
    ASSERT_TRUE(map.Load(options.output));
    for (const std::string& p : map.problems) ADD_FAILURE() << p;
  }

  const CompiledRoad* RoadFrom(const MapPoint& first, const MapPoint& last) const {
    for (const CompiledRoad& r : map.roads) {
      if (MapCompilerNear(r.points.front(), first) && MapCompilerNear(r.points.back(), last)) return &r;
    }
    return nullptr;
  }

  OsmFixture osm;
  CompileSummary summary;
  CompiledMap map;
};

// Row 0:   A(1)---B(2)---C(3)     way 10: residential "Hauptstraße", A-B-C
//                  |
// Row -80:         D(4)            way 11: primary, one-way against its drawing B->D, refs "B 96;B 104"
TEST_F(MapCompilerTest, RoadsAreSplitAtJunctionsAndKeepTheirAttributesAndNames) {
  osm.Node(1, 0, 0);
  osm.Node(2, 0, 1);
  osm.Node(3, 0, 2);
  osm.Node(4, -80, 1);  // about 9 km: long enough for the coarsest overview level
  osm.Way(10, {1, 2, 3}, {{"highway", "residential"}, {"name", "Hauptstra\u00dfe"}});
  osm.Way(11, {2, 4}, {{"highway", "primary"}, {"oneway", "-1"}, {"ref", "B 96;B 104"}, {"maxspeed", "70"}});
  Compile({osm.Write("roads.osm")});

  EXPECT_EQ(summary.roads, 2u);
  EXPECT_EQ(summary.links, 3u);
  ASSERT_EQ(map.roads.size(), 3u);
  const MapPoint a = OsmFixture::Point(0, 0), b = OsmFixture::Point(0, 1), c = OsmFixture::Point(0, 2),
                 d = OsmFixture::Point(-80, 1);
  const CompiledRoad* ab = RoadFrom(a, b);
  const CompiledRoad* bc = RoadFrom(b, c);
  const CompiledRoad* db = RoadFrom(d, b);  // turned round: drawn in its direction of travel
  ASSERT_NE(ab, nullptr);
  ASSERT_NE(bc, nullptr);
  ASSERT_NE(db, nullptr);
  for (const CompiledRoad* r : {ab, bc}) {
    EXPECT_EQ(r->name, "HAUPTSTRA\xdf" "E");
    EXPECT_EQ(r->level, 3);
    EXPECT_EQ(r->kind, 5);
    EXPECT_EQ(r->entry.SpeedOwn(), 25);  // 30 km/h in thirds of a metre per second
    EXPECT_EQ(r->entry.SpeedAgainst(), 25);
    // About 66 m on the ground between grid columns at 53.5 N.
    EXPECT_NEAR(r->entry.Length(), 66, 2);
    // Heading sectors from each end node along the link: east (2) at the start, west (6) at the end.
    EXPECT_EQ(r->entry.StartSector(), 2);
    EXPECT_EQ(r->entry.EndSector(), 6);
  }
  EXPECT_EQ(db->level, 0);
  EXPECT_EQ(db->entry.SpeedOwn(), 58);
  EXPECT_EQ(db->entry.SpeedAgainst(), 0);
  EXPECT_EQ(db->entry.StartSector(), 0);  // north
  EXPECT_EQ(db->name, "");
  EXPECT_EQ(db->numbers, (std::vector<std::string>{"B96", "B104"}));
  EXPECT_EQ(db->numberKinds, (std::vector<std::uint8_t>{2, 2}));
  EXPECT_NE(ab->blockId, db->blockId);  // another level, another block

  // Where the road layer does not draw, the level-0 road is an overview line with its number.
  std::set<std::uint32_t> lineLevels;
  for (const CompiledLine& line : map.lines) {
    lineLevels.insert(line.level);
    EXPECT_EQ(line.lineCode, 2 << 3);  // kind 2
    EXPECT_EQ(line.name, "B96");  // the file's country shows the whole number
    EXPECT_EQ(line.nameKind, 2);
    // From D to B (in steps no longer than a delta byte holds), its ends within the coordinate
    // step of the line's level.
    ASSERT_GE(line.points.size(), 2u);
    const int step = kOverviewLevels[line.level].step;
    EXPECT_LE(std::abs(line.points.front().y - d.y), step);
    EXPECT_LE(std::abs(line.points.back().y - b.y), step);
    for (const MapPoint& p : line.points) EXPECT_LE(std::abs(p.x - b.x), step);
  }
  EXPECT_EQ(lineLevels, (std::set<std::uint32_t>{0, 1, 2, 3, 4}));
}

// A numbered road split into links by its side streets is one overview line on each level, from
// its first to its last point; a stretch too short for a level's scale is left out there.
TEST_F(MapCompilerTest, OverviewLinesJoinTheLinksOfARoadAndLeaveOutShortStretches) {
  std::vector<std::int64_t> main;  // about 18 km
  for (int i = 0; i <= 8; ++i) {
    osm.Node(1 + i, 0, i * 20);
    main.push_back(1 + i);
    if (i == 0 || i == 8) continue;
    osm.Node(100 + i, 1, i * 20);
    osm.Way(100 + i, {1 + i, 100 + i}, {{"highway", "residential"}});
  }
  // Drawn in two ways, the second against the first's direction.
  osm.Way(10, {main.begin(), main.begin() + 5}, {{"highway", "primary"}, {"ref", "B 96"}});
  osm.Way(11, {main.rbegin(), main.rbegin() + 5}, {{"highway", "primary"}, {"ref", "B 96"}});
  osm.Node(50, 20, 0);
  osm.Node(51, 20, 2);
  osm.Way(12, {50, 51}, {{"highway", "primary"}, {"ref", "B 104"}});
  Compile({osm.Write("joined.osm")});
  const MapPoint west = OsmFixture::Point(0, 0), east = OsmFixture::Point(0, 160);
  std::map<std::uint32_t, int> lines;  // per level
  for (const CompiledLine& line : map.lines) {
    SCOPED_TRACE(line.level);
    EXPECT_EQ(line.name, "B96");
    ++lines[line.level];
    ASSERT_GE(line.points.size(), 2u);
    const MapPoint& a = line.points.front();
    const MapPoint& b = line.points.back();
    const int step = kOverviewLevels[line.level].step;
    EXPECT_LE(std::min(std::abs(a.x - west.x) + std::abs(b.x - east.x), std::abs(a.x - east.x) + std::abs(b.x - west.x)),
              2 * step);
  }
  EXPECT_EQ(lines, (std::map<std::uint32_t, int>{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}));
}

// The route calculation takes a link's time as 3 x length / speed seconds: each road's links must
// give the time its speed takes over their length, on town roads and on the fastest a link holds.
TEST_F(MapCompilerTest, LinkTimesAreWhatTheRoadSpeedTakes) {
  const struct Case {
    const char* maxspeed;
    double kmh;
  } cases[] = {{"30", 30}, {"50", 50}, {"70", 70}, {"100", 100}, {"130", 130}, {"30 mph", 48}, {"none", 152}};
  // Each road a row of its own, ten grid columns (about 660 m) long, with its own name.
  std::int64_t node = 1;
  for (std::size_t row = 0; row < std::size(cases); ++row) {
    std::vector<std::int64_t> nodes;
    for (int column = 0; column <= 10; ++column, ++node) {
      osm.Node(node, static_cast<int>(row) * 3, column);
      nodes.push_back(node);
    }
    osm.Way(static_cast<std::int64_t>(100 + row), nodes,
            {{"highway", "tertiary"}, {"maxspeed", cases[row].maxspeed}, {"name", "ROAD " + std::to_string(row)}});
  }
  Compile({osm.Write("speeds.osm")});
  for (std::size_t row = 0; row < std::size(cases); ++row) {
    const Case& c = cases[row];
    SCOPED_TRACE(c.maxspeed);
    double metres = 0, seconds = 0;
    for (const CompiledRoad& r : map.roads) {
      if (r.name != "ROAD " + std::to_string(row)) continue;
      ASSERT_GT(r.entry.SpeedOwn(), 0);
      EXPECT_EQ(r.entry.SpeedAgainst(), r.entry.SpeedOwn());
      metres += r.entry.Length();
      seconds += 3.0 * r.entry.Length() / r.entry.SpeedOwn();
    }
    ASSERT_GT(metres, 600);
    // Speeds are held to 1.2 km/h: the time may be off by half of that.
    EXPECT_NEAR(seconds, metres * 3.6 / c.kmh, metres * 3.6 / c.kmh * 0.6 / c.kmh);
  }
}

TEST_F(MapCompilerTest, HeaderBoundsComeFromTheDataAndLevelsFollowTheReaders) {
  osm.Bounds(50, 10, 56, 16);  // far larger than the data
  osm.Node(1, 0, 0);
  osm.Node(2, 3, 4);
  osm.Node(3, -2, 7, {{"amenity", "fuel"}});
  osm.Way(10, {1, 2}, {{"highway", "service"}});
  MapCompilerOptions options;
  options.region = 7;
  options.vehicle = 2;
  Compile({osm.Write("bounds.osm")}, options);
  const MapPoint low = OsmFixture::Point(-2, 0), high = OsmFixture::Point(3, 7);
  EXPECT_NEAR(map.header.bounds.left, low.x, 1);
  EXPECT_NEAR(map.header.bounds.bottom, low.y, 1);
  EXPECT_NEAR(map.header.bounds.right, high.x, 1);
  EXPECT_NEAR(map.header.bounds.top, high.y, 1);
  EXPECT_EQ(map.header.worldRegion, 7);
  EXPECT_EQ(map.header.vehicleType, 2);
  EXPECT_EQ(map.header.levelCount, 6u);  // the routing readers take at most 6
  ASSERT_EQ(map.levelTable.size(), 8u);
  for (std::size_t level = 0; level < 8; ++level) {
    EXPECT_EQ(map.levelTable[level],
              level < std::size(kOverviewLevels) ? kOverviewLevels[level].threshold : kMapLevelUnused);
  }
  EXPECT_EQ(map.levelTable[std::size(kOverviewLevels) - 1], 0u);  // the finest level under the roads
  EXPECT_EQ(map.header.flags & 3u, 3u);  // overview and POI blocks compressed
}

TEST_F(MapCompilerTest, BlockIdsCarryTheLevelAndComeFromTheIdBase) {
  // One road per level 0-5.
  const char* highways[] = {"primary", "secondary", "tertiary", "residential", "service", "footway"};
  for (int i = 0; i < 6; ++i) {
    osm.Node(1 + 2 * i, i, 0);
    osm.Node(2 + 2 * i, i, 1);
    osm.Way(100 + i, {1 + 2 * i, 2 + 2 * i}, {{"highway", highways[i]}});
  }
  MapCompilerOptions options;
  options.idBase = 5000;
  Compile({osm.Write("levels.osm")}, options);
  ASSERT_EQ(map.roads.size(), 6u);
  std::set<std::uint32_t> ids;
  for (const CompiledRoad& r : map.roads) {
    SCOPED_TRACE(r.blockId);
    EXPECT_EQ(MapBlockId::Level(r.blockId), r.level);
    EXPECT_EQ(r.blockId & (3u << 19), 0u);  // bits 19-20 clear
    EXPECT_GE(r.blockId & MapBlockId::kFileIdMask, 5000u);
    ids.insert(r.blockId);
  }
  EXPECT_EQ(ids.size(), 6u);
  EXPECT_EQ(map.lowestId, 5000u);
  EXPECT_EQ(map.highestId, 5005u);
  std::set<std::uint8_t> levels;
  for (const CompiledRoad& r : map.roads) levels.insert(r.level);
  EXPECT_EQ(levels, (std::set<std::uint8_t>{0, 1, 2, 3, 4, 5}));
}

// A 24 x 24 grid of streets: far more links than one block holds.
TEST_F(MapCompilerTest, DenseNetworksAreTiledIntoBlocksThatHoldEveryLinkOnce) {
  constexpr int kSize = 24;
  auto id = [](int r, int c) { return std::int64_t{1 + r * kSize + c}; };
  for (int r = 0; r < kSize; ++r) {
    for (int c = 0; c < kSize; ++c) osm.Node(id(r, c), r * 0.5, c);
  }
  for (int r = 0; r < kSize; ++r) {
    std::vector<std::int64_t> row, column;
    for (int c = 0; c < kSize; ++c) {
      row.push_back(id(r, c));
      column.push_back(id(c, r));
    }
    osm.Way(10000 + r, row, {{"highway", "residential"}, {"name", "Row " + std::to_string(r)}});
    osm.Way(20000 + r, column, {{"highway", "residential"}, {"name", "Column " + std::to_string(r)}});
  }
  Compile({osm.Write("grid.osm")});
  const std::size_t links = 2 * kSize * (kSize - 1);
  EXPECT_EQ(summary.links, links);
  ASSERT_EQ(map.roads.size(), links);
  EXPECT_GT(summary.roadBlocks, 2u);
  std::map<std::uint32_t, int> perBlock;
  std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> seen;
  for (const CompiledRoad& r : map.roads) {
    ++perBlock[r.blockId];
    ASSERT_EQ(r.points.size(), 2u);
    EXPECT_TRUE(seen.insert({{r.points[0].x, r.points[0].y}, {r.points[1].x, r.points[1].y}}).second);
  }
  for (const auto& [block, count] : perBlock) EXPECT_LE(count, 240) << block;
}

TEST_F(MapCompilerTest, PoisKeepCategoryNameAddressAndPhone) {
  osm.Node(1, 0, 0, {{"amenity", "fuel"}, {"name", "Tankstelle Nord"}, {"addr:housenumber", "12"},
                     {"addr:street", "Ihlenfelder Stra\u00dfe"}, {"addr:city", "Neubrandenburg"},
                     {"addr:postcode", "17034"},
                     {"phone", "+49 395 555/1234"}});
  osm.Node(2, 1, 1, {{"amenity", "bench"}});
  osm.Node(3, 2, 2, {{"shop", "bakery"}, {"addr:housenumber", "7a"}, {"addr:postcode", "D-17033"}});
  osm.Node(4, 2, 4);
  osm.Node(5, 3, 4);
  osm.Node(6, 3, 5);
  osm.Way(10, {4, 5, 6, 4}, {{"tourism", "hotel"}, {"name", "Hotel am See"}, {"addr:housenumber", "300"},
                             {"addr:postcode", "1703x"}});
  Compile({osm.Write("pois.osm")});
  ASSERT_EQ(map.pois.size(), 3u);
  std::map<std::uint16_t, CompiledPoi> byCategory;
  for (const CompiledPoi& p : map.pois) byCategory[p.category] = p;
  ASSERT_EQ(byCategory.count(1), 1u);
  const CompiledPoi& fuel = byCategory[1];
  EXPECT_EQ(fuel.name, "TANKSTELLE NORD");
  EXPECT_EQ(fuel.houseNumber, "12");
  EXPECT_EQ(fuel.street, "IHLENFELDER STRA\xdf" "E");
  EXPECT_EQ(fuel.zip, "17034");
  // Its addr:city names no place of the extract: the address makes a place of that name, and the
  // POI names it in its block's city table.
  EXPECT_EQ(fuel.city, "");
  EXPECT_NE(fuel.cityRecord, 0);
  EXPECT_EQ(fuel.phone, "+49 395 555 1234");
  EXPECT_TRUE(MapCompilerNear(MapPoint(fuel.x, fuel.y), OsmFixture::Point(0, 0)));
  EXPECT_EQ(byCategory[25].houseNumber, "7a");
  // The ZIP without its country prefix; a junk postcode gives none.
  EXPECT_EQ(byCategory[25].zip, "17033");
  EXPECT_EQ(byCategory[7].zip, "");
  // A way's POI lies at the mean of its nodes (the closing node counted once).
  const CompiledPoi& hotel = byCategory[7];
  EXPECT_EQ(hotel.name, "HOTEL AM SEE");
  EXPECT_EQ(hotel.houseNumber, "300");
  const MapPoint p4 = OsmFixture::Point(2, 4), p5 = OsmFixture::Point(3, 4), p6 = OsmFixture::Point(3, 5);
  EXPECT_NEAR(hotel.x, (p4.x + p5.x + p6.x) / 3.0, 1);
  EXPECT_NEAR(hotel.y, (p4.y + p5.y + p6.y) / 3.0, 1);
}

// Two countries: a boundary square (admin_level 2, LI) around the left road; the extract's
// addresses say CH, so everything outside the square is 41.
//
//   5-------6
//   | A---B |  C---D
//   8-------7
TEST_F(MapCompilerTest, BordersSplitBlocksByCountry) {
  osm.Node(1, 0, 1);
  osm.Node(2, 0, 2);
  osm.Node(3, 0, 5);
  osm.Node(4, 0, 6);
  osm.Node(5, 2, 0);
  osm.Node(6, 2, 3);
  osm.Node(7, -2, 3);
  osm.Node(8, -2, 0);
  osm.Node(9, 0, 8, {{"amenity", "cafe"}, {"addr:country", "CH"}});
  osm.Node(11, 1, 1, {{"amenity", "cafe"}, {"addr:country", "CH"}});
  osm.Way(10, {1, 2}, {{"highway", "residential"}, {"name", "Inside"}});
  osm.Way(20, {3, 4}, {{"highway", "residential"}, {"name", "Outside"}});
  osm.Way(30, {5, 6, 7, 8, 5},
          {{"boundary", "administrative"}, {"admin_level", "2"}, {"ISO3166-1", "LI"}});
  Compile({osm.Write("border.osm")});
  EXPECT_EQ(map.countries, (std::vector<std::uint8_t>{41, 75}));
  ASSERT_EQ(map.roads.size(), 2u);
  for (const CompiledRoad& r : map.roads) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.category, r.name == "INSIDE" ? 75 : 41);
    EXPECT_EQ(r.blockCountry, r.category);
  }
  EXPECT_NE(map.roads[0].blockId, map.roads[1].blockId);
}

TEST_F(MapCompilerTest, WaterForestAndBuiltUpAreasGoToTheOverviewLevels) {
  // A lake of 80 x 80 grid steps (about 5.3 km by 8.9 km) and a tiny wood of half a step.
  osm.Node(1, 0, 0);
  osm.Node(2, 0, 80);
  osm.Node(3, 80, 80);
  osm.Node(4, 80, 0);
  osm.Node(5, 90, 0);
  osm.Node(6, 90, 0.5);
  osm.Node(7, 90.5, 0.5);
  osm.Way(10, {1, 2, 3, 4, 1}, {{"natural", "water"}});
  osm.Way(11, {5, 6, 7, 5}, {{"natural", "wood"}});
  Compile({osm.Write("areas.osm")});
  std::map<std::pair<std::uint32_t, std::uint8_t>, int> counts;  // (level, style)
  for (const CompiledArea& a : map.areas) ++counts[{a.level, a.style}];
  // Water has style code 3, woods 8.
  const std::uint32_t detail = std::size(kOverviewLevels) - 1;
  for (std::uint32_t level = 0; level <= detail; ++level) {
    EXPECT_EQ(counts[std::make_pair(level, std::uint8_t{3})], 1) << level;  // the lake on every level
  }
  EXPECT_EQ(counts[std::make_pair(detail, std::uint8_t{8})], 1);  // the wood only in detail
  EXPECT_EQ(counts[std::make_pair(detail - 1, std::uint8_t{8})], 0);
  for (const CompiledArea& a : map.areas) {
    if (a.style != 3 || a.level != detail) continue;
    ASSERT_GE(a.points.size(), 4u);
    // Step 2 at the detail level: corners within a step and a rounding of the stored values.
    EXPECT_LE(std::abs(a.points[0].x - OsmFixture::Point(0, 0).x), 2);
    EXPECT_LE(std::abs(a.points[0].y - OsmFixture::Point(0, 0).y), 2);
  }
}

TEST_F(MapCompilerTest, AnAreaTooLargeForOneBlockIsCoarsenedNotLost) {
  // A forest edge of 6000 teeth, each about 280 map units high: at the detail level (step 2) every
  // tooth edge needs three byte deltas, more than one record holds.
  std::vector<std::int64_t> ring;
  for (int i = 0; i < 12000; ++i) {
    osm.Node(1 + i, (i % 2) * 1.5, (i / 2) * 0.05);
    ring.push_back(1 + i);
  }
  osm.Node(50001, 5, 300);
  osm.Node(50002, 5, -1);
  osm.Node(50003, 0, -1);
  for (std::int64_t id : {50001, 50002, 50003, 1}) ring.push_back(id);
  osm.Way(10, ring, {{"landuse", "forest"}});
  Compile({osm.Write("comb.osm")});
  EXPECT_EQ(summary.overviewLeftOut, 0u);
  std::map<std::uint32_t, std::size_t> points;  // per level
  for (const CompiledArea& a : map.areas) points[a.level] += a.points.size();
  const std::uint32_t detail = std::size(kOverviewLevels) - 1;
  EXPECT_EQ(points.count(0), 0u);     // the forest is thinner than the coarsest level's tolerance
  EXPECT_GT(points[detail - 1], 10000u);  // a level finer than the teeth holds them in one record
  EXPECT_LT(points[detail], 6000u);   // the detail level's record was coarsened until it fit
  EXPECT_GE(points[detail], 3u);
}

TEST_F(MapCompilerTest, LongAndLoopedWaysStillDecode) {
  // A straight road of 60 km without intermediate nodes, and a closed ring road.
  osm.Node(1, 0, 0);
  osm.Node(2, 0, 600);
  osm.Node(3, 5, 0);
  osm.Node(4, 5, 2);
  osm.Node(5, 7, 2);
  osm.Node(6, 7, 0);
  osm.Way(10, {1, 2}, {{"highway", "trunk"}});
  osm.Way(11, {3, 4, 5, 6, 3}, {{"highway", "residential"}, {"junction", "roundabout"}});
  Compile({osm.Write("long.osm")});
  std::size_t ring = 0;
  std::vector<const CompiledRoad*> trunk;
  for (const CompiledRoad& r : map.roads) {
    if (r.level == 0) {
      trunk.push_back(&r);
    } else {
      ++ring;
      EXPECT_NE(r.points.front(), r.points.back());  // no link starts and ends at one node
      EXPECT_EQ(r.entry.SpeedAgainst(), 0);          // roundabouts are one-way
    }
  }
  // The 60 km road is cut into links that chain from one end to the other.
  ASSERT_GT(trunk.size(), 1u);
  std::sort(trunk.begin(), trunk.end(),
            [](const CompiledRoad* a, const CompiledRoad* b) { return a->points[0].x < b->points[0].x; });
  EXPECT_TRUE(MapCompilerNear(trunk.front()->points.front(), OsmFixture::Point(0, 0)));
  EXPECT_TRUE(MapCompilerNear(trunk.back()->points.back(), OsmFixture::Point(0, 600)));
  std::uint32_t length = 0;
  for (std::size_t i = 0; i < trunk.size(); ++i) {
    if (i > 0) {
      EXPECT_EQ(trunk[i]->points.front(), trunk[i - 1]->points.back());
    }
    for (std::size_t k = 1; k < trunk[i]->points.size(); ++k) {
      EXPECT_LE(std::abs(trunk[i]->points[k].x - trunk[i]->points[k - 1].x), 8000);
    }
    length += trunk[i]->entry.Length();
  }
  EXPECT_NEAR(length, 39700, 400);  // 0.6 degrees of longitude at 53.5 N
  EXPECT_EQ(ring, 2u);
}

TEST_F(MapCompilerTest, SeveralInputsShareTheirObjectsOnce) {
  osm.Node(1, 0, 0);
  osm.Node(2, 0, 1);
  osm.Node(3, 0, 2, {{"amenity", "pharmacy"}});
  osm.Node(5, 3, 0);
  osm.Node(6, 3, 1);
  osm.Node(7, 4, 1);
  osm.Way(10, {1, 2}, {{"highway", "residential"}});
  osm.Way(12, {5, 6, 7, 5}, {{"natural", "water"}});
  const std::string first = osm.Write("a.osm");
  osm.Node(4, 1, 1);
  osm.Way(11, {2, 4}, {{"highway", "residential"}});
  const std::string second = osm.Write("b.osm");
  Compile({first, second});
  EXPECT_EQ(map.roads.size(), 2u);
  EXPECT_EQ(map.pois.size(), 1u);
  EXPECT_EQ(summary.areas, 1u);
  // A third input repeats what the second one brought: the second input's objects are remembered
  // too, not only the first's.
  osm.Node(8, 2, 2, {{"amenity", "cafe"}});
  map = CompiledMap();
  Compile({first, second, osm.Write("c.osm")});
  EXPECT_EQ(map.roads.size(), 2u);
  EXPECT_EQ(map.pois.size(), 2u);
  EXPECT_EQ(summary.areas, 1u);
}

TEST_F(MapCompilerTest, EachInputKeepsItsOwnCountryOutsideEveryBoundary) {
  // a.osm: German addresses (three), b.osm: Liechtenstein addresses (one), no boundaries.
  osm.Node(1, 0, 0);
  osm.Node(2, 0, 1);
  for (int i = 0; i < 3; ++i) osm.Node(10 + i, 1, i, {{"amenity", "cafe"}, {"addr:country", "DE"}});
  osm.Way(100, {1, 2}, {{"highway", "residential"}, {"name", "Deutsche Stra\u00dfe"}});
  const std::string first = osm.Write("a.osm");
  OsmFixture other;
  other.Node(21, 50, 0);
  other.Node(22, 50, 1);
  other.Node(23, 51, 0, {{"amenity", "cafe"}, {"addr:country", "LI"}});
  other.Way(200, {21, 22}, {{"highway", "residential"}, {"name", "Landstrasse"}});
  Compile({first, other.Write("b.osm")});
  EXPECT_EQ(map.countries, (std::vector<std::uint8_t>{49, 75}));
  ASSERT_EQ(map.roads.size(), 2u);
  for (const CompiledRoad& r : map.roads) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.category, r.name == "LANDSTRASSE" ? 75 : 49);
  }
}

struct ErrorCase {
  const char* what;
  const char* file;  // null: no file
  const char* content;  // null: the first 20000 bytes of the bundled extract
  const char* message;
};

TEST_F(MapCompilerTest, UnreadableOrEmptyInputFailsWithAClearMessage) {
  const ErrorCase cases[] = {
      {"missing file", nullptr, nullptr, "read: cannot read %s: no such file"},
      {"not XML", "garbage.osm", "this is not a map", "read: cannot read %s: XML parsing error"},
      {"no objects", "empty.osm", "<?xml version='1.0'?>\n<osm version=\"0.6\"></osm>\n",
       "read: cannot read %s: no OpenStreetMap data"},
      {"nothing to map", "bare.osm",
       "<?xml version='1.0'?>\n<osm version=\"0.6\"><node id=\"1\" lat=\"1\" lon=\"1\"/></osm>\n",
       "read: the input holds no roads, points of interest or areas"},
      {"unknown format", "map.txt", "x", "read: cannot read %s: "},
      {"empty PBF file", "empty.osm.pbf", "", "read: cannot read %s: PBF error"},
      {"cut compressed extract", "cut.osm.bz2", nullptr, "read: cannot read %s: "},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = osm.Folder() + "/" + (c.file != nullptr ? c.file : "missing.osm");
    if (c.file != nullptr && c.content != nullptr) {
      std::ofstream(path) << c.content;
    } else if (c.file != nullptr) {
      std::ifstream whole(std::string(VELOMAR_SOURCE_DIR) + "/data/neubrandenburg-2016.osm.bz2", std::ios::binary);
      std::vector<char> head(20000);
      ASSERT_TRUE(whole.read(head.data(), static_cast<std::streamsize>(head.size())));
      std::ofstream(path, std::ios::binary).write(head.data(), static_cast<std::streamsize>(head.size()));
    }
    MapCompiler compiler;
    CompileSummary s;
    MapCompilerOptions options;
    options.inputs = {path};
    options.output = osm.Folder() + "/never.psf";
    EXPECT_FALSE(compiler.Compile(options, s));
    std::string expected = c.message;
    if (const std::size_t at = expected.find("%s"); at != std::string::npos) expected.replace(at, 2, path);
    EXPECT_EQ(compiler.Error().substr(0, expected.size()), expected) << compiler.Error();
    EXPECT_FALSE(std::filesystem::exists(options.output));
  }
}

TEST_F(MapCompilerTest, AnOutputThatCannotBeWrittenFails) {
  osm.Node(1, 0, 0, {{"amenity", "fuel"}});
  MapCompiler compiler;
  CompileSummary s;
  MapCompilerOptions options;
  options.inputs = {osm.Write("one.osm")};
  options.output = osm.Folder() + "/no/such/folder/out.psf";
  EXPECT_FALSE(compiler.Compile(options, s));
  EXPECT_EQ(compiler.Error(), "cannot write " + options.output);
}

TEST_F(MapCompilerTest, StagesCanBeAddedByName) {
  struct Marker : MapCompilerStage {
    std::vector<std::string>* log;
    explicit Marker(std::vector<std::string>* l) : log(l) {}
    const char* Name() const override { return "connect"; }
    bool Run(MapCompilation& c, std::string&) override {
      log->push_back("plans " + std::to_string(c.roadBlocks.size()));
      // A connection stage may change the plans before the blocks are written.
      for (RoadBlockPlan& p : c.roadBlocks) p.neighbours.push_back(p.id);
      return true;
    }
  };
  MapCompiler compiler;
  std::vector<std::string> log;
  ASSERT_TRUE(compiler.InsertAfter("tile", std::make_unique<Marker>(&log)));
  EXPECT_FALSE(compiler.InsertBefore("nonsense", std::make_unique<Marker>(&log)));
  EXPECT_EQ(compiler.StageNames(),
            (std::vector<std::string>{"read", "links", "tile", "connect", "places", "routing", "housenumbers", "junctions", "roads", "pois",
                                      "overview", "tables", "tmc", "search"}));
  osm.Node(1, 0, 0);
  osm.Node(2, 0, 1);
  osm.Way(10, {1, 2}, {{"highway", "residential"}});
  MapCompilerOptions options;
  options.inputs = {osm.Write("stage.osm")};
  std::unique_ptr<MapCompilation> compilation;
  ASSERT_TRUE(compiler.Run(options, compilation)) << compiler.Error();
  EXPECT_EQ(log, (std::vector<std::string>{"plans 1"}));
  ASSERT_EQ(compilation->writer.Blocks().size(), 1u);
}

}  // namespace
