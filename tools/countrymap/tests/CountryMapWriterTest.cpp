// The country map on a tiny town of 2 x 2 tiles: every object once per tile under ids of its own,
// the copies shifted by whole tiles, the road ends at the east and north edges joined to the
// facing ends of the next tile (never from the last column or row, never a footway, a road to one
// of its own class where there is one), and references the town did not hold left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <osmium/io/any_input.hpp>
#include <osmium/osm.hpp>

#include "tools/countrymap/CountryMapWriter.h"

namespace {

// Box 50.00-50.01 N, 10.00-10.01 E: a residential street from the west edge to the east edge, a
// tertiary road from the south edge to the north edge, a footway ending at the east edge, a street
// whose second node the extract left out, and a relation with a member it left out.
constexpr const char* kTown = R"(<?xml version='1.0' encoding='UTF-8'?>
<osm version='0.6'>
  <bounds minlat='50.0' minlon='10.0' maxlat='50.01' maxlon='10.01'/>
  <node id='101' lat='50.005' lon='10.0001'/>
  <node id='102' lat='50.005' lon='10.005'/>
  <node id='103' lat='50.005' lon='10.0099'/>
  <node id='104' lat='50.0001' lon='10.003'/>
  <node id='105' lat='50.0099' lon='10.003'/>
  <node id='106' lat='50.004' lon='10.004'/>
  <node id='107' lat='50.002' lon='10.0099'/>
  <way id='11'><nd ref='101'/><nd ref='102'/><nd ref='103'/><tag k='highway' v='residential'/></way>
  <way id='12'><nd ref='104'/><nd ref='105'/><tag k='highway' v='tertiary'/></way>
  <way id='13'><nd ref='106'/><nd ref='107'/><tag k='highway' v='footway'/></way>
  <way id='14'><nd ref='102'/><nd ref='999'/><tag k='highway' v='residential'/></way>
  <relation id='21'><member type='way' ref='11' role='outer'/><member type='node' ref='999' role=''/>
    <tag k='type' v='route'/></relation>
</osm>
)";

struct ReadWay {
  std::string highway;
  std::vector<osmium::object_id_type> nodes;
};

struct ReadMap {
  std::map<osmium::object_id_type, osmium::Location> nodes;
  std::map<osmium::object_id_type, ReadWay> ways;
  std::map<osmium::object_id_type, std::size_t> relationMembers;
  std::size_t nodeObjects = 0, wayObjects = 0, relationObjects = 0;
};

ReadMap ReadBack(const std::string& path) {
  ReadMap map;
  osmium::io::Reader reader(path);
  while (osmium::memory::Buffer buffer = reader.read()) {
    for (const osmium::Node& n : buffer.select<osmium::Node>()) {
      map.nodes[n.id()] = n.location();
      ++map.nodeObjects;
    }
    for (const osmium::Way& w : buffer.select<osmium::Way>()) {
      ReadWay& way = map.ways[w.id()];
      way.highway = w.tags().get_value_by_key("highway", "");
      for (const osmium::NodeRef& r : w.nodes()) way.nodes.push_back(r.ref());
      ++map.wayObjects;
    }
    for (const osmium::Relation& r : buffer.select<osmium::Relation>()) {
      map.relationMembers[r.id()] = r.members().size();
      ++map.relationObjects;
    }
  }
  reader.close();
  return map;
}

class CountryMapWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("countrymap-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    std::ofstream(folder_ / "town.osm") << kTown;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path folder_;
};

// A location shifted by whole tiles of 0.01 degrees.
osmium::Location Shifted(double lon, double lat, int column, int row) {
  return osmium::Location(lon + 0.01 * column, lat + 0.01 * row);
}

bool Near(const osmium::Location& a, const osmium::Location& b) {
  return std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1;
}

TEST_F(CountryMapWriterTest, TilesTheTownWithNewIdsShiftedCopiesAndJoinedBorderRoads) {
  CountryMapWriter writer;
  CountryMapOptions options;
  options.columns = options.rows = 2;
  CountryMapFigures figures;
  const std::string out = (folder_ / "country.osm.pbf").string();
  ASSERT_TRUE(writer.Write((folder_ / "town.osm").string(), out, options, &figures)) << writer.Error();
  const ReadMap map = ReadBack(out);

  // Every object once per tile, no id given twice.
  EXPECT_EQ(map.nodeObjects, 4u * 7);
  EXPECT_EQ(map.nodes.size(), map.nodeObjects);
  EXPECT_EQ(map.relationObjects, 4u);
  EXPECT_EQ(map.relationMembers.size(), map.relationObjects);
  EXPECT_EQ(map.ways.size(), map.wayObjects);
  EXPECT_EQ(figures.nodes, map.nodeObjects);
  EXPECT_EQ(figures.ways, map.wayObjects);

  // Each town node at its place in each tile.
  const std::vector<std::pair<double, double>> town = {{10.0001, 50.005}, {10.005, 50.005}, {10.0099, 50.005},
                                                       {10.003, 50.0001}, {10.003, 50.0099}, {10.004, 50.004},
                                                       {10.0099, 50.002}};
  for (int column = 0; column < 2; ++column) {
    for (int row = 0; row < 2; ++row) {
      for (const auto& [lon, lat] : town) {
        const osmium::Location want = Shifted(lon, lat, column, row);
        EXPECT_TRUE(std::any_of(map.nodes.begin(), map.nodes.end(), [&](const auto& n) { return Near(n.second, want); }))
            << "no copy of " << lat << "," << lon << " in tile " << column << "," << row;
      }
    }
  }

  // Joins: two-node ways whose ends lie in neighbouring tiles. The street's east end joins the
  // west end of the tile to the east (rows 0 and 1), the tertiary road's north end the south end of
  // the tile above (columns 0 and 1); the footway's end stays open.
  struct Expected {
    const char* highway;
    osmium::Location from, to;
  };
  const std::vector<Expected> joins = {
      {"residential", Shifted(10.0099, 50.005, 0, 0), Shifted(10.0001, 50.005, 1, 0)},
      {"residential", Shifted(10.0099, 50.005, 0, 1), Shifted(10.0001, 50.005, 1, 1)},
      {"tertiary", Shifted(10.003, 50.0099, 0, 0), Shifted(10.003, 50.0001, 0, 1)},
      {"tertiary", Shifted(10.003, 50.0099, 1, 0), Shifted(10.003, 50.0001, 1, 1)},
  };
  EXPECT_EQ(figures.joins, joins.size());
  EXPECT_EQ(map.wayObjects, 4u * 4 + joins.size());
  for (const Expected& join : joins) {
    const bool found = std::any_of(map.ways.begin(), map.ways.end(), [&](const auto& w) {
      const ReadWay& way = w.second;
      return way.highway == join.highway && way.nodes.size() == 2 && Near(map.nodes.at(way.nodes[0]), join.from) &&
             Near(map.nodes.at(way.nodes[1]), join.to);
    });
    EXPECT_TRUE(found) << join.highway << " join from " << join.from << " to " << join.to;
  }

  // Every reference resolves; what the town lacked is left out.
  for (const auto& [id, way] : map.ways) {
    for (const osmium::object_id_type node : way.nodes) EXPECT_TRUE(map.nodes.count(node)) << "way " << id;
    if (way.highway == "residential" && way.nodes.size() == 1) continue;
    EXPECT_GE(way.nodes.size(), 2u) << "way " << id;
  }
  for (const auto& [id, members] : map.relationMembers) EXPECT_EQ(members, 1u) << "relation " << id;
}

// Road ends at the east edge of the same box and, at the west edge, ends of other classes nearer to
// them than the ends they should join; the primary road ends beyond the box on both sides, as roads
// leaving a town do in an extract that keeps its ways whole.
constexpr const char* kEdgeTown = R"(<?xml version='1.0' encoding='UTF-8'?>
<osm version='0.6'>
  <bounds minlat='50.0' minlon='10.0' maxlat='50.01' maxlon='10.01'/>
  <node id='1' lat='50.002' lon='10.008'/>  <node id='2' lat='50.002' lon='10.0099'/>
  <node id='3' lat='50.005' lon='10.008'/>  <node id='4' lat='50.005' lon='10.0099'/>
  <node id='5' lat='50.008' lon='10.008'/>  <node id='6' lat='50.008' lon='10.0099'/>
  <node id='11' lat='50.0021' lon='10.0001'/> <node id='12' lat='50.0021' lon='10.002'/>
  <node id='13' lat='50.0024' lon='10.0001'/> <node id='14' lat='50.0024' lon='10.002'/>
  <node id='15' lat='50.0051' lon='10.0001'/> <node id='16' lat='50.0051' lon='10.002'/>
  <node id='17' lat='50.0054' lon='10.0001'/> <node id='18' lat='50.0054' lon='10.002'/>
  <node id='19' lat='50.0081' lon='10.0001'/> <node id='20' lat='50.0081' lon='10.002'/>
  <node id='7' lat='50.009' lon='10.008'/>  <node id='8' lat='50.0091' lon='10.012'/>
  <node id='21' lat='50.0093' lon='9.998'/> <node id='22' lat='50.0093' lon='10.002'/>
  <way id='1'><nd ref='1'/><nd ref='2'/><tag k='highway' v='tertiary'/></way>
  <way id='2'><nd ref='3'/><nd ref='4'/><tag k='highway' v='secondary'/></way>
  <way id='3'><nd ref='5'/><nd ref='6'/><tag k='highway' v='living_street'/></way>
  <way id='4'><nd ref='7'/><nd ref='8'/><tag k='highway' v='primary'/></way>
  <way id='11'><nd ref='12'/><nd ref='11'/><tag k='highway' v='residential'/></way>
  <way id='12'><nd ref='14'/><nd ref='13'/><tag k='highway' v='tertiary'/></way>
  <way id='13'><nd ref='16'/><nd ref='15'/><tag k='highway' v='residential'/></way>
  <way id='14'><nd ref='18'/><nd ref='17'/><tag k='highway' v='tertiary_link'/></way>
  <way id='15'><nd ref='20'/><nd ref='19'/><tag k='highway' v='motorway'/></way>
  <way id='16'><nd ref='22'/><nd ref='21'/><tag k='highway' v='primary'/></way>
</osm>
)";

TEST_F(CountryMapWriterTest, JoinsARoadToTheNextTilesRoadOfItsOwnOrANeighbouringClass) {
  std::ofstream(folder_ / "edges.osm") << kEdgeTown;
  CountryMapWriter writer;
  CountryMapOptions options;
  options.columns = 2;
  options.rows = 1;
  CountryMapFigures figures;
  const std::string out = (folder_ / "country.osm.pbf").string();
  ASSERT_TRUE(writer.Write((folder_ / "edges.osm").string(), out, options, &figures)) << writer.Error();
  const ReadMap map = ReadBack(out);

  struct Case {
    const char* highway;
    double fromLon, fromLat, toLon, toLat;  // the east end in the first tile, the west end it joins in the second
  };
  const std::vector<Case> cases = {
      // The tertiary road passes the nearer residential street for the tertiary road.
      {"tertiary", 10.0099, 50.002, 10.0001, 50.0024},
      // No secondary road in reach: the nearest of the classes beside it, a tertiary link road.
      {"secondary", 10.0099, 50.005, 10.0001, 50.0054},
      // Nothing of its own or a neighbouring class in reach: the nearest end of any class.
      {"living_street", 10.0099, 50.008, 10.0001, 50.0081},
      // Ends beyond the box count as lying on its edge.
      {"primary", 10.012, 50.0091, 9.998, 50.0093},
  };
  EXPECT_EQ(figures.joins, cases.size());
  for (const Case& c : cases) {
    const osmium::Location from = Shifted(c.fromLon, c.fromLat, 0, 0), to = Shifted(c.toLon, c.toLat, 1, 0);
    const bool found = std::any_of(map.ways.begin(), map.ways.end(), [&](const auto& w) {
      const ReadWay& way = w.second;
      return way.highway == c.highway && way.nodes.size() == 2 && Near(map.nodes.at(way.nodes[0]), from) &&
             Near(map.nodes.at(way.nodes[1]), to);
    });
    EXPECT_TRUE(found) << c.highway << " join from " << from << " to " << to;
  }
}

TEST_F(CountryMapWriterTest, FailsWithAMessage) {
  CountryMapWriter writer;
  const std::string out = (folder_ / "country.osm.pbf").string();
  EXPECT_FALSE(writer.Write((folder_ / "missing.osm").string(), out, CountryMapOptions{}));
  EXPECT_FALSE(writer.Error().empty());
  CountryMapOptions none;
  none.columns = 0;
  EXPECT_FALSE(writer.Write((folder_ / "town.osm").string(), out, none));
  EXPECT_FALSE(writer.Error().empty());
}

}  // namespace
