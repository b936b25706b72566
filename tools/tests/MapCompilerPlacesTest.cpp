// Places, their parts, the areas above them and the streets of their part tables, as the map
// compiler finds them in small OpenStreetMap files: boundary relations with missing ways, keys of
// areas without any way, place nodes, addresses and named roads.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/CompiledMap.h"
#include "support/OsmFixture.h"
#include "tools/mapc/BoundaryRings.h"
#include "tools/mapc/MapCompiler.h"
#include "tools/mapc/SearchDataStage.h"

namespace {

NetworkPoint P(int x, int y) { return NetworkPoint(x, y); }

TEST(BoundaryRingsTest, WaysAreJoinedAndCutRingsClosedOrDropped) {
  struct Case {
    const char* what;
    std::vector<std::vector<NetworkPoint>> ways;
    std::size_t rings;
    std::size_t points;  // of the first ring
  };
  const Case cases[] = {
      {"a closed way", {{P(0, 0), P(10, 0), P(10, 10), P(0, 0)}}, 1, 3},
      {"ways in mixed directions",
       {{P(0, 0), P(10, 0)}, {P(10, 10), P(10, 0)}, {P(0, 10), P(10, 10)}, {P(0, 10), P(0, 0)}},
       1,
       4},
      {"one side of a square missing: closed straight", {{P(0, 0), P(10, 0), P(10, 10), P(0, 10)}}, 1, 4},
      {"two pieces with a gap between", {{P(0, 0), P(10, 0), P(10, 4)}, {P(10, 6), P(10, 10), P(0, 10)}}, 1, 6},
      {"half a square: the closing line is too long", {{P(0, 0), P(10, 0), P(10, 10)}}, 0, 0},
      {"two closed rings", {{P(0, 0), P(1, 0), P(1, 1), P(0, 0)}, {P(5, 5), P(6, 5), P(6, 6), P(5, 5)}}, 2, 3},
      {"a single point", {{P(3, 3)}}, 0, 0},
      {"nothing", {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto rings = AssembleBoundaryRings(c.ways);
    ASSERT_EQ(rings.size(), c.rings);
    if (c.rings > 0) {
      EXPECT_EQ(rings[0].size(), c.points);
    }
  }
}

// A municipality (admin_level 8, key 13071107) drawn by three of its four ways, below a district
// (admin_level 6, key 13071) of which the extract holds no way; a suburb node and the town's own
// node inside; a named road with an address inside, one outside; a second municipality that keeps
// only one of its four ways (dropped: its town node becomes a place of its own).
//
//   100 -------- 101                 110  111
//    |  6 Altstadt |                   (only 110-111 present)
//    |  1---7---2  |   4---5  Feldweg
//    |      3      |     (7-9 an unnamed service road)
//    |      9      |
//   103 ........ 102 (way 203 missing)
class MapCompilerPlacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    osm.Node(100, 0, 0);
    osm.Node(101, 0, 10);
    osm.Node(102, -10, 10);
    osm.Node(103, -10, 0);
    osm.Way(200, {100, 101}, {{"boundary", "administrative"}});
    osm.Way(201, {101, 102}, {{"boundary", "administrative"}});
    osm.Way(202, {102, 103}, {{"boundary", "administrative"}});
    osm.Relation(301, {{200, "outer"}, {201, "outer"}, {202, "outer"}, {203, "outer"}},
                 {{"type", "boundary"}, {"boundary", "administrative"}, {"admin_level", "8"}, {"name", "Neustadt"},
                  {"de:amtlicher_gemeindeschluessel", "13071107"}});
    osm.Relation(300, {{900, "outer"}},
                 {{"type", "boundary"}, {"boundary", "administrative"}, {"admin_level", "6"}, {"name", "Landkreis See"},
                  {"de:amtlicher_gemeindeschluessel", "13071"}});
    osm.Node(6, -2, 2, {{"place", "suburb"}, {"name", "Altstadt"}});
    osm.Node(7, -5, 5, {{"place", "town"}, {"name", "Neustadt"}});
    osm.Node(1, -5, 2);
    osm.Node(2, -5, 8);
    osm.Way(10, {1, 7, 2}, {{"highway", "residential"}, {"name", "Lange Stra\u00dfe"}});
    osm.Node(9, -8, 5);
    osm.Way(12, {7, 9}, {{"highway", "service"}});
    osm.Node(3, -6, 5, {{"addr:street", "Lange Stra\u00dfe"}, {"addr:housenumber", "1"}, {"addr:postcode", "17033"}});
    osm.Node(4, -5, 20);
    osm.Node(5, -5, 25);
    osm.Way(11, {4, 5}, {{"highway", "residential"}, {"name", "Feldweg"}});
    osm.Node(110, 0, 30);
    osm.Node(111, 0, 40);
    osm.Way(210, {110, 111}, {{"boundary", "administrative"}});
    osm.Relation(310, {{210, "outer"}, {211, "outer"}, {212, "outer"}, {213, "outer"}},
                 {{"type", "boundary"}, {"boundary", "administrative"}, {"admin_level", "8"}, {"name", "Dorf"}});
    osm.Node(8, -5, 35, {{"place", "village"}, {"name", "Dorf"}});
  }

  const SearchPlace* Named(const std::string& name) const {
    for (const SearchPlace& p : compilation->places.places) {
      if (p.parts[0].name == name) return &p;
    }
    return nullptr;
  }

  void Compile() {
    MapCompilerOptions options;
    options.inputs = {osm.Write("places.osm")};
    ASSERT_TRUE(compiler.Run(options, compilation)) << compiler.Error();
    const std::string path = osm.Folder() + "/places.psf";
    ASSERT_TRUE(compilation->writer.WriteFile(path));
    ASSERT_TRUE(map.Load(path));
    for (const std::string& p : map.problems) ADD_FAILURE() << p;
  }

  const CompiledPoi* Poi(const std::string& name) const {
    for (const CompiledPoi& p : map.pois) {
      if (p.name == name) return &p;
    }
    return nullptr;
  }

  OsmFixture osm;
  MapCompiler compiler;
  std::unique_ptr<MapCompilation> compilation;
  CompiledMap map;
};

TEST_F(MapCompilerPlacesTest, PlacesPartsAndAreasAbove) {
  Compile();
  const SearchPlace* town = Named("NEUSTADT");
  ASSERT_NE(town, nullptr);
  ASSERT_NE(town->area, nullptr);
  ASSERT_EQ(town->parts.size(), 2u);
  EXPECT_EQ(town->parts[0].kind, 2);
  EXPECT_EQ(town->parts[1].name, "ALTSTADT");
  EXPECT_EQ(town->parts[1].kind, 3);
  // The town's own node is its position, not a part.
  EXPECT_EQ(town->parts[0].point, OsmFixture::Point(-5, 5));
  // The district has no ring: it is found by its key.
  ASSERT_EQ(compilation->places.areaRecords.size(), 1u);
  const SearchAreaRecord& areas = compilation->places.areaRecords[0];
  EXPECT_EQ(town->parentRecord, areas.record);
  ASSERT_LT(town->parentPart, areas.areas.size());
  EXPECT_EQ(areas.areas[town->parentPart].name, "LANDKREIS SEE");
  EXPECT_EQ(areas.areas[town->parentPart].parent, 0);
  EXPECT_EQ(areas.areas[0].kind, 2);
  // The village's boundary keeps one way of four: a place of its node, without area.
  const SearchPlace* village = Named("DORF");
  ASSERT_NE(village, nullptr);
  EXPECT_EQ(village->area, nullptr);
  EXPECT_EQ(village->parts[0].point, OsmFixture::Point(-5, 35));
  // Record numbers from 1, unique; every record is written.
  std::vector<std::uint16_t> numbers{areas.record};
  for (const SearchPlace& p : compilation->places.places) numbers.push_back(p.record);
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers.front(), 1);
  EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end());
  EXPECT_EQ(compilation->writer.Records().size(), numbers.size());
}

TEST_F(MapCompilerPlacesTest, StreetsOfThePartTableAndCodePairs) {
  Compile();
  const SearchPlace* town = Named("NEUSTADT");
  ASSERT_NE(town, nullptr);
  ASSERT_EQ(town->partTable.size(), 1u);
  const SearchPartTableEntry& entry = town->partTable[0];
  EXPECT_EQ(entry.postcode, "17033");  // from the street's address
  ASSERT_EQ(entry.streets.size(), 1u);
  EXPECT_EQ(entry.streets[0].name, "LANGE STRA\xdf" "E");
  EXPECT_EQ(entry.streets[0].key, 1u);
  ASSERT_EQ(entry.streets[0].links.size(), 2u);
  for (std::size_t l = 0; l < compilation->links.size(); ++l) {
    const RoadLink& link = compilation->links[l];
    const std::string& name = compilation->network.roads[link.road].name;
    SCOPED_TRACE(name);
    if (name == "FELDWEG" || name.empty()) {
      EXPECT_EQ(link.cityRecord, 0) << "only named links inside a place have a code pair";
    } else {
      EXPECT_EQ(link.cityRecord, town->record);
      EXPECT_EQ(link.partTableIndex, 0);
    }
  }
}

// An address far from every place's area names a city the extract has no place of: a place of
// its own, whose street is the road of the address's street nearby.
TEST_F(MapCompilerPlacesTest, AddressesOutsideEveryPlaceMakeTheirCity) {
  osm.Node(30, -20, 50);
  osm.Node(31, -20, 55);
  osm.Way(13, {30, 31}, {{"highway", "residential"}, {"name", "Waldweg"}});
  osm.Node(32, -21, 52, {{"addr:street", "Waldweg"}, {"addr:housenumber", "3"}, {"addr:city", "Heide"},
                         {"addr:postcode", "17099"}});
  Compile();
  const SearchPlace* heide = Named("HEIDE");
  ASSERT_NE(heide, nullptr);
  EXPECT_EQ(heide->area, nullptr);
  EXPECT_EQ(heide->parts[0].point, OsmFixture::Point(-21, 52));
  ASSERT_EQ(heide->partTable.size(), 1u);
  EXPECT_EQ(heide->partTable[0].postcode, "17099");
  ASSERT_EQ(heide->partTable[0].streets.size(), 1u);
  EXPECT_EQ(heide->partTable[0].streets[0].name, "WALDWEG");
  for (const RoadLink& link : compilation->links) {
    if (compilation->network.roads[link.road].name == "WALDWEG") {
      EXPECT_EQ(link.cityRecord, heide->record);
    }
  }
}

// A postcode area around the town; POIs with and without address tags in and outside places.
TEST_F(MapCompilerPlacesTest, PoiAddressesComeFromTagsPlacesPostcodeAreasAndTheNearestStreet) {
  osm.Node(120, 1, -1);
  osm.Node(121, 1, 11);
  osm.Node(122, -11, 11);
  osm.Node(123, -11, -1);
  osm.Way(220, {120, 121, 122, 123, 120}, {{"boundary", "postal_code"}});
  osm.Relation(320, {{220, "outer"}}, {{"type", "boundary"}, {"boundary", "postal_code"}, {"postal_code", "17033"}});
  osm.Node(20, -3, 3, {{"amenity", "pharmacy"}, {"name", "Apotheke"}, {"addr:street", "Waagestra\u00dfe"},
                       {"addr:housenumber", "1"}});
  osm.Node(21, -5.2, 3, {{"amenity", "cafe"}, {"name", "Eck"}});
  osm.Node(22, -5, 60, {{"amenity", "fuel"}, {"name", "Fern"}, {"addr:city", "Anderswo"}});
  osm.Node(23, -5, 36, {{"shop", "bakery"}, {"name", "Dorfb\u00e4cker"}, {"addr:city", "Dorf"}});
  Compile();
  const SearchPlace* town = Named("NEUSTADT");
  const SearchPlace* village = Named("DORF");
  ASSERT_TRUE(town != nullptr && village != nullptr);
  // Its own street; the ZIP of the postcode area it lies in; the suburb part of its town.
  const CompiledPoi* pharmacy = Poi("APOTHEKE");
  ASSERT_NE(pharmacy, nullptr);
  EXPECT_TRUE(pharmacy->texts);
  EXPECT_EQ(pharmacy->street, "WAAGESTRA\xdf" "E");
  EXPECT_EQ(pharmacy->zip, "17033");
  EXPECT_EQ(pharmacy->cityRecord, town->record);
  EXPECT_EQ(pharmacy->cityPart, 1);  // ALTSTADT, the nearest place node
  EXPECT_EQ(pharmacy->country, town->country);
  // Without address tags: the link of the nearest named road.
  const CompiledPoi* cafe = Poi("ECK");
  ASSERT_NE(cafe, nullptr);
  EXPECT_FALSE(cafe->texts);
  const std::vector<std::uint32_t> ids = FullLinkIds(compilation->roadBlocks, compilation->links.size());
  std::uint32_t first = 0;  // Lange Straße from node 1 to the town node
  for (std::size_t l = 0; l < compilation->links.size(); ++l) {
    if (compilation->links[l].points.front() == OsmFixture::Point(-5, 2)) first = ids[l];
  }
  EXPECT_NE(first, 0u);
  EXPECT_EQ(cafe->link, first);
  EXPECT_EQ(cafe->cityRecord, town->record);
  // Outside every place and far from roads: its own city text, no street and no ZIP.
  const CompiledPoi* far = Poi("FERN");
  ASSERT_NE(far, nullptr);
  EXPECT_TRUE(far->texts);
  EXPECT_EQ(far->street, "");
  EXPECT_EQ(far->zip, "");
  EXPECT_EQ(far->cityRecord, 0);
  EXPECT_EQ(far->city, "ANDERSWO");
  // Outside every area but named after a place of its own: that place.
  const CompiledPoi* baker = Poi("DORFB\xc4" "CKER");
  ASSERT_NE(baker, nullptr);
  EXPECT_EQ(baker->cityRecord, village->record);
  EXPECT_EQ(baker->cityPart, 0);
  // One postcode point for the postcode of the town's part table, inside its area.
  std::vector<const CompiledPoi*> points;
  for (const CompiledPoi& p : map.pois) {
    if (p.category == 36) points.push_back(&p);
  }
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0]->name, "17033");
  EXPECT_EQ(points[0]->zip, "17033");
  EXPECT_EQ(points[0]->cityRecord, town->record);
  EXPECT_TRUE(town->Contains(MapPoint(points[0]->x, points[0]->y)));
}

// A street's reference names the first link of each stretch that the search can walk along the
// street's name: links 0-1-2 meet end to end, link 3 stands apart (the street goes on beyond a road
// of another name), links 4 and 5 meet at one end only.
TEST(MapCompilerStreetReferenceTest, OneLinkOfEachStretch) {
  std::vector<RoadLink> links(7);
  const std::uint32_t ends[7][2] = {{1, 2}, {2, 3}, {3, 4}, {10, 11}, {20, 21}, {22, 21}, {30, 31}};
  for (std::size_t i = 0; i < links.size(); ++i) {
    links[i].firstNode = ends[i][0];
    links[i].lastNode = ends[i][1];
  }
  const struct {
    std::vector<std::uint32_t> street;  // central link first
    std::vector<std::uint32_t> starts;
  } cases[] = {
      {{1, 0, 2}, {1}},
      {{1, 0, 2, 3}, {1, 3}},
      {{3, 2, 1, 0, 4, 5}, {3, 2, 4}},
      {{5, 4, 6}, {5, 6}},
      {{6}, {6}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StreetStretchStarts(links, c.street), c.starts) << ::testing::PrintToString(c.street);
  }
}

// A postcode shared by more places than single entries fit into one node area (a country of many
// small municipalities under one postcode) still gives an index the writer can lay out.
TEST(MapCompilerPostcodeIndexTest, ManyPlacesOfOnePostcodeFitTheirLeaf) {
  const struct {
    std::size_t places;
    std::size_t kept;
    bool single;
  } cases[] = {{3, 3, true}, {600, 600, true}, {700, 700, false}, {2000, 2000, false}, {5000, 2016, false}};
  for (const auto& c : cases) {
    std::vector<NameIndexEntry> singles;
    for (std::size_t i = 0; i < c.places; ++i) {
      singles.push_back({.single = true, .x = 100, .y = 200, .cityRecord = static_cast<std::uint16_t>(i + 1), .part = 0});
    }
    const std::vector<NameIndexEntry> leaf = PostcodeLeaf(singles);
    ASSERT_EQ(leaf.size(), c.kept) << c.places;
    EXPECT_EQ(leaf.back().single, c.single) << c.places;
    EXPECT_EQ(c.single ? leaf.back().cityRecord : leaf.back().value, c.kept) << c.places;
    NameIndexWriter w(NameIndexWriter::kPostcodes);
    for (const char* postcode : {"17033", "1703", "170333"}) {
      for (const NameIndexEntry& e : leaf) ASSERT_TRUE(w.Add(postcode, e)) << w.Error();
    }
    std::vector<std::uint8_t> block, pages;
    EXPECT_TRUE(w.Build(block, pages)) << c.places << ": " << w.Error();
  }
}

}  // namespace
