// The map compiler on the two real extracts (Neubrandenburg 2016 as .osm.bz2, Liechtenstein 2013
// as .osm.pbf), checked against the OpenStreetMap input read here on its own: every named highway
// way is found by its name, the POIs of every category are as many as the tagged objects, and
// every block of the file decodes; and the engine's nearest-road answer (map data server, request
// type 1) for 1000 random points near roads is as near as the nearest highway segment of the input,
// found by brute force.
#include <gtest/gtest.h>
#include <unistd.h>

#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/flex_mem.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>

#include "engine/GeoCoord.h"
#include "engine/GeoMath.h"
#include "engine/tests/support/MemoryMapStack.h"
#include "support/CompiledMap.h"
#include "tools/mapc/HouseNumberStage.h"
#include "tools/mapc/MapCompiler.h"
#include "tools/mapc/MapText.h"
#include "tools/mapc/OsmTagMapping.h"
#include "tools/SharedDataFile.h"

namespace {

// What the test itself counts in the input.
struct InputFacts : osmium::handler::Handler {
  std::set<std::string> namedRoads;             // names of highway ways the map holds, as the map stores them
  std::map<std::uint16_t, std::size_t> pois;    // category -> tagged objects with a position
  std::size_t highwayWays = 0;
  std::vector<std::pair<MapPoint, MapPoint>> segments;  // of every road, in map units

  static MapPoint ToMap(const osmium::Location& l) {
    MapPoint p;
    p.SetFromGeoCoord(GeoCoord(l.lat(), l.lon()));
    return p;
  }

  static OsmTags TagsOf(const osmium::OSMObject& o) {
    OsmTags tags;
    for (const osmium::Tag& t : o.tags()) tags.Add(t.key(), t.value());
    return tags;
  }

  void node(const osmium::Node& n) {
    if (n.tags().empty() || !n.location().valid()) return;
    if (const std::uint16_t c = PoiCategoryOf(TagsOf(n)); c != 0) ++pois[c];
  }

  void way(const osmium::Way& w) {
    const OsmTags tags = TagsOf(w);
    RoadAttributes a;
    bool reversed = false;
    // A road needs two distinct located nodes to be drawn.
    std::set<osmium::object_id_type> located;
    for (const osmium::NodeRef& r : w.nodes()) {
      if (r.location().valid()) located.insert(r.ref());
    }
    if (ClassifyRoad(tags, a, reversed) && located.size() >= 2) {
      ++highwayWays;
      const osmium::NodeRef* previous = nullptr;
      for (const osmium::NodeRef& r : w.nodes()) {
        if (!r.location().valid()) continue;
        if (previous != nullptr && previous->location() != r.location()) {
          segments.emplace_back(ToMap(previous->location()), ToMap(r.location()));
        }
        previous = &r;
      }
      const char* name = w.tags()["name"];
      if (name != nullptr && *name != 0) namedRoads.insert(MapNameFromUtf8(name));
    }
    if (const std::uint16_t c = PoiCategoryOf(tags); c != 0 && !located.empty()) ++pois[c];
  }
};

InputFacts ReadInput(const std::string& path) {
  using Index = osmium::index::map::FlexMem<osmium::unsigned_object_id_type, osmium::Location>;
  Index index;
  osmium::handler::NodeLocationsForWays<Index> locations(index);
  locations.ignore_errors();
  InputFacts facts;
  osmium::io::Reader reader(path, osmium::osm_entity_bits::node | osmium::osm_entity_bits::way);
  osmium::apply(reader, locations, facts);
  reader.close();
  return facts;
}

struct Extract {
  const char* file;
  std::uint8_t country;
};

// An extract of the shared real-world data: beside the checkout, or beside a folder above it (a
// worktree of the checkout).
std::string OsmExtractPath(const std::string& file) {
  const std::string found = FindSharedDataFile(VELOMAR_SOURCE_DIR, "osm/" + file);
  return !found.empty() ? found : std::string(VELOMAR_SHARED_DATA_DIR) + "/osm/" + file;
}

struct CompiledOsmExtract {
  CompileSummary summary;
  std::vector<std::uint8_t> bytes;
};

// Each extract is compiled once for all tests.
const CompiledOsmExtract& Compiled(const std::string& file) {
  static std::map<std::string, CompiledOsmExtract> compiled;
  if (const auto it = compiled.find(file); it != compiled.end()) return it->second;
  CompiledOsmExtract& c = compiled[file];
  // The tests of one extract run in processes side by side: each compiles into a file of its own.
  const std::string own = "mapc-slow-" + file + "." + std::to_string(::getpid()) + ".psf";
  const std::string output = (std::filesystem::temp_directory_path() / own).string();
  MapCompiler compiler;
  MapCompilerOptions options;
  options.inputs = {OsmExtractPath(file)};
  options.output = output;
  if (!compiler.Compile(options, c.summary)) {
    ADD_FAILURE() << compiler.Error();
    return c;
  }
  std::cout << file << ": " << c.summary << "\n";
  std::ifstream in(output, std::ios::binary);
  c.bytes.assign(std::istreambuf_iterator<char>(in), {});
  std::filesystem::remove(output);
  return c;
}

double SegmentDistance(const MapPoint& a, const MapPoint& b, const MapPoint& p) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 == 0 ? 0 : ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / len2;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

class MapCompilerExtractTest : public ::testing::TestWithParam<Extract> {};

TEST_P(MapCompilerExtractTest, CompiledMapHoldsWhatTheExtractHolds) {
  const std::string input = OsmExtractPath(GetParam().file);
  const CompiledOsmExtract& compiled = Compiled(GetParam().file);
  const CompileSummary& summary = compiled.summary;
  CompiledMap map;
  ASSERT_TRUE(map.Parse(compiled.bytes));
  // Every block of the file decodes.
  for (const std::string& p : map.problems) ADD_FAILURE() << p;
  EXPECT_EQ(map.decodedBlocks, 3 * summary.roadBlocks + summary.poiBlocks + summary.overviewBlocks);
  EXPECT_EQ(map.blockIds.size(), summary.roadBlocks);
  EXPECT_EQ(std::set<std::uint32_t>(map.blockIds.begin(), map.blockIds.end()).size(), map.blockIds.size());
  EXPECT_EQ(map.countries.front(), GetParam().country);

  const InputFacts facts = ReadInput(input);
  EXPECT_EQ(summary.roads, facts.highwayWays);
  // Every named highway way is found by its name.
  std::set<std::string> names;
  for (const CompiledRoad& r : map.roads) names.insert(r.name);
  for (const std::string& name : facts.namedRoads) EXPECT_EQ(names.count(name), 1u) << name;
  // POI counts per category.
  std::map<std::uint16_t, std::size_t> pois;
  std::set<std::string> postcodePoints;
  std::uint64_t addressPoints = 0;
  for (const CompiledPoi& p : map.pois) {
    if (p.category == kPoiCategoryPostcode) {
      // Postcode points: one per postcode, named by it.
      EXPECT_TRUE(postcodePoints.insert(p.name).second) << p.name;
      EXPECT_EQ(p.zip, p.name);
    } else if (p.category == kPoiCategoryAddress) {
      // Address points: a house's own position with its number and street.
      ++addressPoints;
      EXPECT_TRUE(p.texts);
      EXPECT_FALSE(p.street.empty());
      EXPECT_NE(LeadingNumber(p.houseNumber), 0u) << p.houseNumber;
    } else {
      ++pois[p.category];
    }
  }
  EXPECT_EQ(pois, facts.pois);
  EXPECT_FALSE(postcodePoints.empty());
  EXPECT_EQ(addressPoints, summary.addressPoints);
  EXPECT_GT(addressPoints, 0u);
  // Roads lie inside the header's bounds.
  for (const CompiledRoad& r : map.roads) {
    for (const MapPoint& p : r.points) {
      ASSERT_TRUE(map.header.bounds.ContainsPoint(p.x, p.y)) << p;
    }
  }
}

TEST_P(MapCompilerExtractTest, NearestRoadOfTheEngineIsTheNearestHighwaySegment) {
  const CompiledOsmExtract& compiled = Compiled(GetParam().file);
  ASSERT_FALSE(compiled.bytes.empty());
  CompiledMap map;
  ASSERT_TRUE(map.Parse(compiled.bytes));
  std::map<std::uint32_t, const CompiledRoad*> elements;  // block id << 8 | element
  for (const CompiledRoad& r : map.roads) elements[r.blockId << 8 | r.element] = &r;
  const InputFacts facts = ReadInput(OsmExtractPath(GetParam().file));
  ASSERT_FALSE(facts.segments.empty());

  memorymap::MapServerStack stack(compiled.bytes);
  ASSERT_TRUE(stack.Usable());
  struct NoCallback : NavJobCallback {
    void OnDataReady(std::uintptr_t, std::uintptr_t, std::uintptr_t) override {}
  } callback;

  // Points up to 100 map units away from a random point of a random road segment.
  std::mt19937 random(2016);
  std::uniform_int_distribution<std::size_t> anySegment(0, facts.segments.size() - 1);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  int worse = 0, missing = 0;
  for (int q = 0; q < 1000; ++q) {
    const auto& [a, b] = facts.segments[anySegment(random)];
    const double t = unit(random), angle = unit(random) * 6.283185307, r = unit(random) * 100;
    const MapPoint p(static_cast<int>(a.x + t * (b.x - a.x) + r * std::cos(angle)),
                     static_cast<int>(a.y + t * (b.y - a.y) + r * std::sin(angle)));
    double nearest = 1e18;
    for (const auto& [s0, s1] : facts.segments) nearest = std::min(nearest, SegmentDistance(s0, s1, p));

    int flag = 0, id = 0;
    NearestRoadResultArray* results = nullptr;
    ASSERT_EQ(stack.server.SubmitNearestRoad(p, MapDataServer::kNoHeading, 0, &flag, &results, &callback, &id, 0, 0), 0);
    const std::uint32_t link = results != nullptr && !results->empty() ? results->front().linkId : 0;
    MapDataServer::FreeResultArray(results);
    const auto it = elements.find(((link >> 8) & 0xE7FFFF) << 8 | (link & 0xFF));
    if (flag != 0 || it == elements.end()) {
      if (++missing <= 5) ADD_FAILURE() << "no road for " << p << " (nearest segment " << nearest << " units away)";
      continue;
    }
    double found = 1e18;
    const std::vector<MapPoint>& points = it->second->points;
    for (std::size_t i = 1; i < points.size(); ++i) found = std::min(found, SegmentDistance(points[i - 1], points[i], p));
    // A few metres on the ground.
    const double metres = (found - nearest) * MercatorLatitudeCosine(p.y);
    if (metres > 3.0 && ++worse <= 5) {
      ADD_FAILURE() << "at " << p << " the engine's road lies " << found << " units away, the nearest segment "
                    << nearest;
    }
  }
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(worse, 0);
}

// The compiler frees what no later stage reads as it goes; the file is the same byte for byte as
// when the whole model stays, so no stage reads what an earlier one freed.
TEST_P(MapCompilerExtractTest, FreeingSpentDataWritesTheSameFile) {
  std::vector<std::uint8_t> files[2];
  for (const bool free : {false, true}) {
    SCOPED_TRACE(free ? "freed as it goes" : "kept");
    MapCompiler compiler;
    MapCompilerOptions options;
    options.inputs = {OsmExtractPath(GetParam().file)};
    options.freeSpentData = free;
    std::unique_ptr<MapCompilation> c;
    ASSERT_TRUE(compiler.Run(options, c)) << compiler.Error();
    const RoadNetwork& n = c->network;
    const bool roadNodes =
        std::any_of(n.roads.begin(), n.roads.end(), [](const NetworkRoad& r) { return !r.nodes.empty(); });
    for (const bool kept : {!n.addresses.empty(), !n.pois.empty(), !n.areas.empty(), roadNodes}) EXPECT_EQ(kept, !free);
    files[free] = c->writer.Build();
  }
  EXPECT_GT(files[0].size(), 0u);
  EXPECT_TRUE(files[0] == files[1]);
}

// Maps of different places that a device uses together get block ids of their own.
TEST(MapCompilerExtractIds, ExtractsOfDifferentPlacesGetDisjointBlockIds) {
  const CompileSummary& a = Compiled("neubrandenburg-2016.osm.bz2").summary;
  const CompileSummary& b = Compiled("liechtenstein-2013-08-03.osm.pbf").summary;
  ASSERT_GT(a.roadBlocks, 0u);
  ASSERT_GT(b.roadBlocks, 0u);
  EXPECT_TRUE(a.lastBlockId < b.firstBlockId || b.lastBlockId < a.firstBlockId)
      << a.firstBlockId << "-" << a.lastBlockId << " and " << b.firstBlockId << "-" << b.lastBlockId;
}

INSTANTIATE_TEST_SUITE_P(Extracts, MapCompilerExtractTest,
                         ::testing::Values(Extract{"neubrandenburg-2016.osm.bz2", 49},
                                           Extract{"liechtenstein-2013-08-03.osm.pbf", 75}),
                         [](const ::testing::TestParamInfo<Extract>& info) {
                           return info.index == 0 ? std::string("Neubrandenburg") : std::string("Liechtenstein");
                         });

}  // namespace
