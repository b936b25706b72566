// The TMC location tables the map compiler derives, on small drawn extracts: a road with its
// junctions, a country without a TMC code, roads without name or number, a loop, a road with more
// locations than one location block holds, and the --tmc-table option of the program.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <set>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/map/MapCountryTable.h"
#include "support/CompiledMap.h"
#include "support/OsmFixture.h"
#include "support/TmcTableCheck.h"
#include "tools/mapc/MapCompiler.h"

namespace {

using Tags = OsmFixture::Tags;

// A drawn extract and its compilation.
class TmcExtract {
 public:
  // A shop that makes the extract's country (addr:country).
  void Country(const std::string& code) { osm.Node(900000, 40, 40, {{"shop", "bakery"}, {"addr:country", code}}); }

  // A straight way along a row from column first to last, nodes numbered base + column.
  void Row(std::int64_t wayId, std::int64_t base, double row, int first, int last, const Tags& tags) {
    std::vector<std::int64_t> nodes;
    for (int col = first; col <= last; ++col) {
      if (!known_.count(base + col)) osm.Node(base + col, row, col);
      known_.insert(base + col);
      nodes.push_back(base + col);
    }
    osm.Way(wayId, nodes, tags);
  }

  bool Compile(std::uint8_t table = 63) {
    MapCompilerOptions options;
    options.inputs = {osm.Write("tmc.osm")};
    options.tmcTable = table;
    MapCompiler compiler;
    if (!compiler.Run(options, compilation)) {
      error = compiler.Error();
      return false;
    }
    bytes = compilation->writer.Build();
    return true;
  }

  std::vector<std::pair<std::uint8_t, std::uint8_t>> SubEntries() const {
    MapFileHeader header = MapFileHeader::Decode(bytes.data());
    std::vector<std::pair<std::uint8_t, std::uint8_t>> pairs;
    MapCountryTable::CollectSubEntries(bytes.data() + header.countryTableOffset, header.countryTableSize, pairs);
    return pairs;
  }

  OsmFixture osm;
  std::set<std::int64_t> known_;  // nodes drawn so far
  std::unique_ptr<MapCompilation> compilation;
  std::vector<std::uint8_t> bytes;
  std::string error;
};

//   L2 (secondary, north-south at column 10)
//     |
//   B 1 ===========+=========+=====  B1 (the same road, typed without blank) from column 20 on
//     0           10    ramp 15   20          30
TEST(MapCompilerTmcTest, ARoadWithItsJunctions) {
  TmcExtract t;
  t.Country("DE");
  t.Row(1, 1000, 0, 0, 20, {{"highway", "primary"}, {"ref", "B 1"}});
  t.Row(2, 1000, 0, 20, 30, {{"highway", "primary"}, {"ref", "B1"}});
  t.osm.Node(2001, -5, 10);
  t.osm.Node(2002, 5, 10);
  t.osm.Way(3, {2001, 1010, 2002}, {{"highway", "secondary"}, {"ref", "L 2"}});
  t.osm.Node(3001, 3, 16);
  t.osm.Way(4, {1015, 3001}, {{"highway", "primary_link"}});
  t.osm.Node(4001, 2, 33, {{"place", "village"}, {"name", "Ostdorf"}});
  ASSERT_TRUE(t.Compile()) << t.error;
  EXPECT_EQ(t.SubEntries(), (std::vector<std::pair<std::uint8_t, std::uint8_t>>{{13, 63}}));
  ASSERT_EQ(t.compilation->tmcTables.size(), 1u);
  const TmcDerivedTable& table = t.compilation->tmcTables[0];
  EXPECT_EQ(table.country, 49);
  for (const std::string& p : CheckTmcTables(*t.compilation)) ADD_FAILURE() << p;
  // B 1: its two ends, the crossing with L 2 and the ramp; L 2: its two ends and the crossing.
  std::vector<std::string> b1;
  std::vector<std::uint16_t> codes;
  for (const TmcDerivedLocation& l : table.locations) {
    if (l.road != "B1") continue;
    b1.push_back(l.name);
    codes.push_back(l.code);
  }
  ASSERT_EQ(b1.size(), 4u);
  EXPECT_EQ(b1[1] == "L2" || b1[2] == "L2", true);
  // The east end is named by the village near it; the west end, 2.2 km from it, by the road and code.
  const bool eastFirst = b1.front() == "OSTDORF";
  EXPECT_EQ(eastFirst ? b1.front() : b1.back(), "OSTDORF");
  EXPECT_EQ(eastFirst ? b1.back() : b1.front(), "B1 " + std::to_string(eastFirst ? codes.back() : codes.front()));
  const TmcDerivedLocation& first = table.locations.front();
  EXPECT_EQ(first.code, 1);
  EXPECT_EQ(first.neighbour[1], 0);
  EXPECT_EQ(first.neighbour[0], 2);

  // The road's number is what its name records show first in the country's name category: the
  // road number a located message takes from its links. Germany shows the numbers of classes 2
  // and 3 (A and B); the L 2 keeps its number, of class 4, without showing it.
  const std::string path = t.osm.Folder() + "/tmc.psf";
  ASSERT_TRUE(t.compilation->writer.WriteFile(path));
  CompiledMap compiled;
  ASSERT_TRUE(compiled.Load(path));
  int numbered = 0;
  for (const CompiledRoad& road : compiled.roads) {
    if (road.numbers.empty()) continue;
    EXPECT_EQ(road.category, 49);
    const bool shown = road.numbers.front()[0] == 'B';
    EXPECT_EQ(road.numberKinds.front(), shown ? 3 : 4) << road.numbers.front();
    EXPECT_EQ(road.preferred, shown ? road.numbers.front() : "");
    numbered += shown;
  }
  EXPECT_GT(numbered, 0);

  // Two compiles give the same codes.
  const std::vector<TmcDerivedLocation> before = table.locations;
  ASSERT_TRUE(t.Compile(5));
  ASSERT_EQ(t.compilation->tmcTables.size(), 1u);
  EXPECT_EQ(t.compilation->tmcTables[0].tableNumber, 5);
  EXPECT_EQ(t.SubEntries(), (std::vector<std::pair<std::uint8_t, std::uint8_t>>{{13, 5}}));
  ASSERT_EQ(t.compilation->tmcTables[0].locations.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(t.compilation->tmcTables[0].locations[i].name, before[i].name);
    EXPECT_EQ(t.compilation->tmcTables[0].locations[i].nodes[1], before[i].nodes[1]);
  }
}

TEST(MapCompilerTmcTest, ACountryWithoutATmcCodeGetsNoTable) {
  TmcExtract t;
  t.Country("AT");
  t.Row(1, 1000, 0, 0, 10, {{"highway", "primary"}, {"ref", "B 1"}});
  ASSERT_TRUE(t.Compile()) << t.error;
  EXPECT_TRUE(t.compilation->tmcTables.empty());
  EXPECT_TRUE(t.SubEntries().empty());
}

// Shapes that must still give a valid table: roads without name or number, a loop, one-way
// carriageways, and a road with more locations than one location block holds (split over blocks
// with reference entries by the writer, never cut).
TEST(MapCompilerTmcTest, AwkwardRoadsStillGiveValidTables) {
  struct Case {
    const char* what;
    void (*draw)(TmcExtract& t);
    std::size_t atLeast;  // locations
  };
  const Case cases[] = {
      {"a classified road with neither name nor ref",
       [](TmcExtract& t) {
         t.Row(1, 1000, 0, 0, 10, {{"highway", "primary"}});
         t.Row(2, 2000, 0, 10, 20, {{"highway", "secondary"}, {"name", "Querweg"}});
       },
       2},
      {"a loop road",
       [](TmcExtract& t) {
         for (int i = 0; i < 8; ++i) t.osm.Node(1000 + i, i < 4 ? 0 : 4, i < 4 ? i * 3 : (7 - i) * 3);
         t.osm.Way(1, {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1000}, {{"highway", "secondary"}, {"ref", "L 9"}});
         t.osm.Node(2000, -4, 3);
         t.osm.Way(2, {2000, 1001}, {{"highway", "secondary"}, {"ref", "L 8"}});
       },
       2},
      {"a divided road of two one-way carriageways",
       [](TmcExtract& t) {
         t.Row(1, 1000, 0, 0, 20, {{"highway", "trunk"}, {"ref", "B 5"}, {"oneway", "yes"}});
         std::vector<std::int64_t> back;
         for (int col = 20; col >= 0; --col) {
           t.osm.Node(2000 + col, 0.3, col);
           back.push_back(2000 + col);
         }
         t.osm.Way(2, back, {{"highway", "trunk"}, {"ref", "B 5"}, {"oneway", "yes"}});
         t.osm.Way(3, {1000, 2000}, {{"highway", "trunk"}, {"ref", "B 5"}});
         t.osm.Way(4, {1020, 2020}, {{"highway", "trunk"}, {"ref", "B 5"}});
         t.osm.Node(3000, 5, 10);
         t.osm.Way(5, {1010, 2010, 3000}, {{"highway", "secondary"}, {"name", "Mittelweg"}});
       },
       3},
      {"a road of 140 junctions",
       [](TmcExtract& t) {
         t.Row(1, 100000, 0, 0, 280, {{"highway", "primary"}, {"ref", "B 7"}});
         for (int k = 1; k < 140; ++k) {
           t.osm.Node(200000 + k, 2, 2 * k);
           t.osm.Way(1000 + k, {100000 + 2 * k, 200000 + k},
                     {{"highway", "secondary"}, {"name", "Querstraße " + std::to_string(k)}});
         }
       },
       141},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TmcExtract t;
    t.Country("DE");
    c.draw(t);
    ASSERT_TRUE(t.Compile()) << t.error;
    ASSERT_EQ(t.compilation->tmcTables.size(), 1u);
    EXPECT_GE(t.compilation->tmcTables[0].locations.size(), c.atLeast);
    for (const std::string& p : CheckTmcTables(*t.compilation)) ADD_FAILURE() << p;
  }
}

TEST(MapCompilerProgramTest, AMalformedTmcTableEndsWithExitCode2) {
  OsmFixture osm;
  osm.Node(1, 0, 0);
  osm.Node(2, 0, 1);
  osm.Way(1, {1, 2}, {{"highway", "primary"}});
  const std::string input = osm.Write("one.osm");
  const std::string program = VELOMAR_MAPC_PROGRAM;
  for (const char* value : {"x", "0", "256", "-1", "12abc", ""}) {
    SCOPED_TRACE(value);
    const std::string command = program + " " + input + " -o " + osm.Folder() + "/one.psf --tmc-table '" + value +
                                "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
  }
  const std::string good = program + " " + input + " -o " + osm.Folder() + "/one.psf --tmc-table 12 >/dev/null 2>&1";
  const int status = std::system(good.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
