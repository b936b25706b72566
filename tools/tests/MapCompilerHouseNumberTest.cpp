// House numbers of addresses on the links of their streets.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/OsmFixture.h"
#include "tools/mapc/HouseNumberStage.h"
#include "tools/mapc/MapCompiler.h"

namespace {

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
  std::vector<MapHouseNumberRun> runs = c->links[0].houseNumbers;
  std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.side < b.side; });
  EXPECT_EQ(runs, (std::vector<MapHouseNumberRun>{{.first = 2, .last = 10, .side = 0, .direction = true},
                                                  {.first = 1, .last = 9, .side = 1, .direction = false}}));
  EXPECT_EQ(c->summary.houseNumbers, 10u);
  EXPECT_EQ(c->summary.houseNumbersLeft, 2u);
  ASSERT_EQ(c->summary.unmatchedStreets.size(), 2u);
  EXPECT_EQ(c->summary.unmatchedStreets[0], "KURZE GASSE");
  EXPECT_EQ(c->summary.unmatchedStreets[1], c->network.roads[0].name);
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
  // The north side's run holds the line's numbers; the south side only its number 2.
  std::vector<MapHouseNumberRun> runs = c->links[0].houseNumbers;
  std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.side < b.side; });
  EXPECT_EQ(runs, (std::vector<MapHouseNumberRun>{{.first = 2, .last = 2, .side = 0},
                                                  {.first = 1, .last = 21, .side = 1}}));
}

}  // namespace
