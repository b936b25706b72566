// House numbers of addresses on the links of their streets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/OsmFixture.h"
#include "tools/mapc/HouseNumberStage.h"
#include "tools/mapc/MapCompiler.h"
#include "tools/mapc/OsmTagMapping.h"

namespace {

// Where the search puts number n on a link with these runs: the share of the link's length from
// its first point (the side's span, from the smallest to the largest number its items cover),
// with the side of the item holding it; -1 when no item holds n.
double ReaderShare(std::span<const MapHouseNumberRun> runs, std::uint32_t n, std::uint8_t& side) {
  std::uint32_t low[2] = {~0u, ~0u}, high[2] = {0, 0};
  const MapHouseNumberRun* match = nullptr;
  for (const MapHouseNumberRun& r : runs) {
    low[r.side] = std::min(low[r.side], r.first);
    high[r.side] = std::max(high[r.side], r.last);
    if (match == nullptr && n >= r.first && n <= r.last && (r.mixed || (n - r.first) % 2 == 0)) match = &r;
  }
  if (match == nullptr) return -1;
  side = match->side;
  const double share = double(n - low[side] + 1) / double(high[side] - low[side] + 2);
  return match->direction ? 1 - share : share;
}

TEST(MapCompilerHouseNumberTest, LeadingNumbers) {
  EXPECT_EQ(LeadingNumber("12"), 12u);
  EXPECT_EQ(LeadingNumber("12a"), 12u);
  EXPECT_EQ(LeadingNumber("71-75"), 71u);
  EXPECT_EQ(LeadingNumber("a"), 0u);
  EXPECT_EQ(LeadingNumber(""), 0u);
  EXPECT_EQ(LeadingNumber("99999999"), 0u);
}

// A street drawn west to east with odd numbers growing eastwards on its north side and even ones
// growing westwards on its south side; an address of a street that does not exist, one too far
// from its street.
TEST(MapCompilerHouseNumberTest, EachLinkSideGetsARunOfItsNumbers) {
  OsmFixture osm;
  osm.Node(1, 0, 0);
  osm.Node(2, 0, 10);
  osm.Way(10, {1, 2}, {{"highway", "residential"}, {"name", "Lange Stra\u00dfe"}});
  std::int64_t id = 100;
  for (int n = 1; n <= 9; n += 2) {
    osm.Node(id++, 0.3, n, {{"addr:street", "Lange Stra\u00dfe"}, {"addr:housenumber", std::to_string(n)}});
  }
  for (int n = 2; n <= 10; n += 2) {
    osm.Node(id++, -0.3, 11 - n, {{"addr:street", "Lange Stra\u00dfe"}, {"addr:housenumber", std::to_string(n) + "a"}});
  }
  osm.Node(id++, 0.3, 5, {{"addr:street", "Kurze Gasse"}, {"addr:housenumber", "5"}});
  osm.Node(id++, 10, 5, {{"addr:street", "Lange Stra\u00dfe"}, {"addr:housenumber", "11"}});
  osm.Node(id++, 0.3, 6, {{"addr:street", "Lange Stra\u00dfe"}, {"addr:postcode", "17033"}});  // no number
  MapCompiler compiler;
  MapCompilerOptions options;
  options.inputs = {osm.Write("numbers.osm")};
  std::unique_ptr<MapCompilation> c;
  ASSERT_TRUE(compiler.Run(options, c)) << compiler.Error();
  ASSERT_EQ(c->links.size(), 1u);
  const std::span<const MapHouseNumberRun> linkRuns = c->houseNumbers.Of(0);
  std::vector<MapHouseNumberRun> runs(linkRuns.begin(), linkRuns.end());
  std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.side < b.side; });
  EXPECT_EQ(runs, (std::vector<MapHouseNumberRun>{{.first = 2, .last = 10, .side = 0, .direction = true},
                                                  {.first = 1, .last = 9, .side = 1, .direction = false}}));
  EXPECT_EQ(c->summary.houseNumbers, 10u);
  EXPECT_EQ(c->summary.houseNumbersInterpolated, 0u);
  EXPECT_EQ(c->summary.houseNumbersLeft, 2u);
  EXPECT_EQ(c->summary.houseNumberNotes,
            (std::vector<HouseNumberNote>{{"KURZE GASSE", 1, HouseNumberNote::kNoRoadNear},
                                          {c->network.roads[0].name, 1, HouseNumberNote::kNoRoadNear}}));
}

// An interpolation line between numbered nodes adds the numbers between them along its length.
TEST(MapCompilerHouseNumberTest, InterpolationLinesAddTheNumbersBetweenTheirEnds) {
  OsmFixture osm;
  osm.Node(1, 0, 0);
  osm.Node(2, 0, 10);
  osm.Way(10, {1, 2}, {{"highway", "residential"}, {"name", "Ringweg"}});
  osm.Node(20, 0.3, 1, {{"addr:street", "Ringweg"}, {"addr:housenumber", "1"}});
  osm.Node(21, 0.3, 5);
  osm.Node(22, 0.3, 9, {{"addr:street", "Ringweg"}, {"addr:housenumber", "21"}});
  osm.Way(30, {20, 21, 22}, {{"addr:interpolation", "odd"}});
  // Unusable lines: an unknown kind, ends of other streets.
  osm.Node(23, -0.3, 1, {{"addr:street", "Ringweg"}, {"addr:housenumber", "2"}});
  osm.Node(24, -0.3, 9, {{"addr:street", "Feldweg"}, {"addr:housenumber", "20"}});
  osm.Way(31, {23, 24}, {{"addr:interpolation", "even"}});
  osm.Way(32, {20, 22}, {{"addr:interpolation", "alphabetic"}});
  MapCompiler compiler;
  MapCompilerOptions options;
  options.inputs = {osm.Write("interpolation.osm")};
  std::unique_ptr<MapCompilation> c;
  ASSERT_TRUE(compiler.Run(options, c)) << compiler.Error();
  std::vector<std::string> numbers;
  for (const NetworkAddress& a : c->network.addresses) numbers.push_back(a.houseNumber);
  // The line's nine numbers between 1 and 21 lie evenly along it: 11 in the middle.
  EXPECT_EQ(std::count(numbers.begin(), numbers.end(), "11"), 1);
  EXPECT_EQ(numbers.size(), 2u + 9u + 2u);
  for (const NetworkAddress& a : c->network.addresses) {
    if (a.houseNumber == "11") {
      EXPECT_NEAR(a.point.x, OsmFixture::Point(0.3, 5).x, 2);
      EXPECT_NEAR(a.point.y, OsmFixture::Point(0.3, 5).y, 2);
    }
  }
  ASSERT_EQ(c->links.size(), 1u);
  // The north side holds the line's numbers, each near where the line put it (numbers that grow
  // from 1 cannot start farther from the link's first point than 1 / (span + 1) of it: 1 is placed
  // at 0.04 instead of 0.1); the south side holds only 2.
  const std::span<const MapHouseNumberRun> runs = c->houseNumbers.Of(0);
  for (std::uint32_t n = 1; n <= 21; n += 2) {
    SCOPED_TRACE(n);
    std::uint8_t side = 0;
    EXPECT_NEAR(ReaderShare(runs, n, side), (1 + 8.0 * (n - 1) / 20) / 10, 0.06);
    EXPECT_EQ(side, 1);
  }
  std::uint8_t side = 1;
  EXPECT_GE(ReaderShare(runs, 2, side), 0);
  EXPECT_EQ(side, 0);
  EXPECT_LT(ReaderShare(runs, 4, side), 0);
  EXPECT_EQ(c->summary.houseNumbers, 3u);  // 1, 21 and 2; Feldweg 20 has no road
  EXPECT_EQ(c->summary.houseNumbersInterpolated, 9u);
}

// The runs of one link side, from where its numbers stand: a run is cut where the street has a
// number between on another side (the search takes the first link holding a number); the span is
// widened beyond the side's own numbers, by one-number items at numbers no address carries, when
// the houses stand in one part of the link only.
TEST(MapCompilerHouseNumberTest, SideRunsHoldOnlyTheirNumbersWhereTheyStand) {
  struct Case {
    const char* what;
    std::vector<SidePlacement> numbers;
    std::vector<std::uint32_t> elsewhere;
    std::vector<std::uint32_t> street;  // every number of the street
    double tolerance;                   // of the share the reader gives each number
    std::size_t numberRuns;             // runs holding the side's numbers
  };
  const Case cases[] = {
      {"evenly along the link", {{1, 0.05}, {3, 0.15}, {5, 0.25}, {7, 0.35}, {9, 0.45}}, {}, {1, 3, 5, 7, 9}, 0.02, 1},
      {"falling along the link", {{2, 0.9}, {4, 0.7}, {6, 0.5}, {8, 0.3}}, {}, {2, 4, 6, 8}, 0.02, 1},
      {"in the far half only", {{21, 0.6}, {23, 0.7}, {25, 0.8}, {27, 0.9}}, {}, {19, 21, 23, 25, 27, 29}, 0.03, 1},
      {"one house", {{12, 0.8}}, {}, {10, 12, 14}, 0.03, 1},
      {"5 lies on another link", {{1, 0.1}, {3, 0.2}, {7, 0.6}, {9, 0.8}}, {5}, {1, 3, 5, 7, 9}, 0.06, 2},
      {"both parities", {{1, 0.1}, {2, 0.2}, {3, 0.3}, {4, 0.4}}, {}, {1, 2, 3, 4}, 0.03, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<MapHouseNumberRun> runs = SideRuns(c.numbers, 1, c.elsewhere, c.street);
    std::size_t holding = 0;
    for (const MapHouseNumberRun& r : runs) {
      EXPECT_EQ(r.side, 1);
      EXPECT_FALSE(r.mixed);
      EXPECT_EQ((r.last - r.first) % 2, 0u);
      if (r.first == r.last && std::none_of(c.numbers.begin(), c.numbers.end(),
                                            [&](const SidePlacement& p) { return p.number == r.first; })) {
        // An item that only widens the span holds no number of the street.
        EXPECT_FALSE(std::binary_search(c.street.begin(), c.street.end(), r.first)) << r.first;
      } else {
        ++holding;
      }
    }
    EXPECT_EQ(holding, c.numberRuns);
    for (const SidePlacement& p : c.numbers) {
      std::uint8_t side = 0;
      EXPECT_NEAR(ReaderShare(runs, p.number, side), p.share, c.tolerance) << p.number;
    }
    for (const std::uint32_t m : c.elsewhere) {
      std::uint8_t side = 0;
      EXPECT_LT(ReaderShare(runs, m, side), 0) << m;
    }
    // The side's own numbers among the other sides' change nothing (the compiler passes every
    // placed number of the street).
    std::vector<std::uint32_t> withOwn = c.elsewhere;
    for (const SidePlacement& p : c.numbers) withOwn.push_back(p.number);
    std::sort(withOwn.begin(), withOwn.end());
    EXPECT_EQ(SideRuns(c.numbers, 1, withOwn, c.street), runs);
  }
}

// Runs place numbers, not houses: lettered houses across the road from their bare number and a
// house far back from its road keep their own position as address points (written with the POIs,
// not counted among them); houses near where the runs put them do not. The letters do not move
// their bare number's run to their side.
TEST(MapCompilerHouseNumberTest, HousesAwayFromTheirNumbersPlaceKeepTheirPosition) {
  OsmFixture osm;
  osm.Node(1, 0, 0);
  osm.Node(2, 0, 12);
  osm.Way(10, {1, 2}, {{"highway", "residential"}, {"name", "Bergstra\u00dfe"}});
  const auto address = [&](std::int64_t id, double row, double column, const char* number) {
    osm.Node(id, row, column, {{"addr:street", "Bergstra\u00dfe"}, {"addr:housenumber", number}});
  };
  for (int n = 1; n <= 9; n += 2) address(100 + n, 0.3, n, std::to_string(n).c_str());
  address(200, 0.3, 3.3, "3a");  // beside 3
  address(201, -0.3, 8, "5a");   // across the road 200 m east of 5, with 5b
  address(202, 1.2, 11, "11");   // 133 m back from the road
  address(203, -0.4, 8.2, "5b");
  MapCompiler compiler;
  MapCompilerOptions options;
  options.inputs = {osm.Write("own-positions.osm")};
  std::unique_ptr<MapCompilation> c;
  ASSERT_TRUE(compiler.Run(options, c)) << compiler.Error();
  ASSERT_EQ(c->links.size(), 1u);
  EXPECT_EQ(c->summary.houseNumbers, 9u);
  std::vector<std::string> kept;
  for (const NetworkPoi& p : c->addressPoints) {
    kept.push_back(p.houseNumber);
    EXPECT_EQ(p.category, kPoiCategoryAddress);
    EXPECT_EQ(p.street, c->network.roads[0].name);
  }
  EXPECT_EQ(kept, (std::vector<std::string>{"5a", "11", "5b"}));
  EXPECT_EQ(c->addressPoints[0].point, OsmFixture::Point(-0.3, 8));
  EXPECT_EQ(c->summary.addressPoints, 3u);
  EXPECT_EQ(c->summary.pois, 0u);
  // Where the search puts the numbers: 3 and 5 within a few metres of their houses; 4, which no
  // house carries, nowhere.
  MapPoint at;
  ASSERT_TRUE(PlaceByRuns(c->links[0], c->houseNumbers.Of(0), 3, at));
  MapPoint three = OsmFixture::Point(0, 3);
  EXPECT_LT(std::hypot(double(at.x) - three.x, double(at.y) - three.y) * three.GetCosLat(), 15);
  ASSERT_TRUE(PlaceByRuns(c->links[0], c->houseNumbers.Of(0), 5, at));
  MapPoint five = OsmFixture::Point(0, 5);
  EXPECT_LT(std::hypot(double(at.x) - five.x, double(at.y) - five.y) * five.GetCosLat(), 15);
  EXPECT_FALSE(PlaceByRuns(c->links[0], c->houseNumbers.Of(0), 4, at));
}

}  // namespace
