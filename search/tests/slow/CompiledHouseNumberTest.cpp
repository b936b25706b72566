// House numbers on the compiled maps: OpenStreetMap addresses whose street is a named road are
// located by the house-number task on that street (from its link nearest to the address, as a
// street reference names one of the street's links) and land near their own position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "engine/RoutePoint.h"
#include "search/CrossingTask.h"
#include "search/HouseNumberTask.h"
#include "support/MapDistance.h"
#include "support/MapServerFixture.h"
#include "tools/mapc/HouseNumberStage.h"
#include "tools/mapc/MapCompiler.h"
#include "tools/mapc/RoadBlocks.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

// One compiled extract together with the server that serves its map bytes. Positions in c->links
// tie the fields together: byName holds such positions for each road name, and ids turns a
// position into the id that a street reference needs.
struct Compiled {
  std::unique_ptr<MapCompilation> c;
  std::unique_ptr<ServerHarness> server;
  std::vector<std::uint32_t> ids;
  std::unordered_map<std::string, std::vector<std::uint32_t>> byName;
};

// Returns false when the extract is absent or Run leaves no compilation, and the tests turn that
// into a skip. An error from Run is recorded as a test failure whatever the return value.
bool Compile(const char* extract, Compiled& out) {
  const std::string input = ExtractPath(extract);
  if (input.empty()) return false;
  MapCompiler compiler;
  MapCompilerOptions options;
  options.inputs = {input};
  EXPECT_TRUE(compiler.Run(options, out.c)) << compiler.Error();
  if (!out.c) return false;
  out.server = std::make_unique<ServerHarness>(std::vector<std::vector<std::uint8_t>>{out.c->writer.Build()});
  out.ids = FullLinkIds(out.c->roadBlocks, out.c->links.size());
  for (std::uint32_t l = 0; l < out.c->links.size(); ++l) {
    const std::string& name = out.c->network.roads[out.c->links[l].road].name;
    // Links of unnamed roads stay out, so an address with an empty street finds no entry. A name
    // spread over several roads collects the links of all of them.
    if (!name.empty()) out.byName[name].push_back(l);
  }
  return true;
}

// The ground distance in metres from the located address to its OpenStreetMap position; negative
// when the street has no link or the task placed nothing.
double Locate(Compiled& m, const NetworkAddress& a) {
  const auto it = m.byName.find(a.street);
  if (it == m.byName.end()) return -1;
  std::uint32_t nearest = it->second.front();
  // Negative means no segment measured yet, so the first one is taken whatever its length. If no
  // link has two points, the street's first link stands.
  double best = -1;
  for (const std::uint32_t l : it->second) {
    const std::span<const NetworkPoint> p = m.c->links[l].points;
    for (std::size_t i = 1; i < p.size(); ++i) {
      const double d = SegmentDistance(a.point, p[i - 1], p[i]);
      if (best < 0 || d < best) {
        best = d;
        nearest = l;
      }
    }
  }
  RoutePoint point;
  point.SetStreet(a.street.c_str());
  // The text is cut to one character less than the field size, leaving room for the terminating
  // null.
  point.SetHouseNumber(a.houseNumber.str().substr(0, RoutePoint::kHouseNumberSize - 1).c_str());
  ObjectReference street;
  street.elements = {m.ids[nearest]};
  HouseNumberTask task;
  task.Start(LeadingNumber(a.houseNumber), street, &point, &m.server->server);
  // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void and this
  // one returns the distance.
  EXPECT_TRUE(m.server->DriveUntil([&] {
    task.Step();
    return task.IsDone();
  }));
  if (!task.IsFound()) return -1;
  MapPoint at;
  at.SetFromGeoCoord(GeoCoord(point.latitude, point.longitude));
  // The conversion to double comes before the subtraction, so large coordinates cannot overflow.
  // The cosine of the latitude shrinks map units to ground metres: near 53.6 degrees it is about
  // 0.59, so 100 units count as about 59 m.
  return std::hypot(double(at.x) - a.point.x, double(at.y) - a.point.y) * at.GetCosLat();
}

TEST(CompiledHouseNumberTest, RandomAddressesOfNeubrandenburgLandNearTheirPosition) {
  Compiled m;
  if (!Compile("neubrandenburg-2016.osm.bz2", m)) GTEST_SKIP() << "extract not found";
  std::vector<const NetworkAddress*> candidates;
  for (const NetworkAddress& a : m.c->network.addresses) {
    // The street must be in byName, so a negative result from Locate below can only mean that the
    // task placed nothing.
    if (!a.interpolated && LeadingNumber(a.houseNumber) != 0 && m.byName.contains(a.street)) candidates.push_back(&a);
  }
  // Must stop the test here: with fewer candidates, resize(500) would append null pointers that
  // the loop dereferences.
  ASSERT_GE(candidates.size(), 500u);
  // A fixed seed repeats the same sample from run to run with the same standard library.
  std::mt19937 random(74);
  std::shuffle(candidates.begin(), candidates.end(), random);
  candidates.resize(500);
  std::vector<double> distances;
  int missing = 0;
  for (const NetworkAddress* a : candidates) {
    const double d = Locate(m, *a);
    if (d < 0) {
      ++missing;
      continue;
    }
    distances.push_back(d);
  }
  std::sort(distances.begin(), distances.end());
  const auto within = [&](double limit) {
    return std::count_if(distances.begin(), distances.end(), [&](double d) { return d <= limit; });
  };
  // Needs the sorted distances and covers placed addresses only. With 490 of them, 0.5 picks index
  // 245 and 0.9 picks index 441; the min keeps p = 1 inside the vector.
  auto percentile = [&](double p) {
    return distances.empty() ? -1.0 : distances[std::min(distances.size() - 1, std::size_t(p * distances.size()))];
  };
  std::cout << "house numbers of 500 addresses: " << missing << " not placed; within 25 m " << within(25)
            << ", 50 m " << within(50) << ", 100 m " << within(100) << ", 200 m " << within(200) << "; median "
            << percentile(0.5) << " m, 90th percentile " << percentile(0.9) << " m, largest "
            << (distances.empty() ? -1.0 : distances.back()) << " m\n";
  // Unplaced addresses are not in distances but still count against the 500, so at most 50 may be
  // either missing or farther off than 100 m.
  EXPECT_GE(within(100), 450);
}

TEST(CompiledHouseNumberTest, ImPardiel26InSchaan) {
  Compiled m;
  if (!Compile("liechtenstein-2013-08-03.osm.pbf", m)) GTEST_SKIP() << "extract not found";
  int checked = 0;
  for (const NetworkAddress& a : m.c->network.addresses) {
    if (a.street != "IM PARDIEL" || a.houseNumber != "26") continue;
    ++checked;
    const double d = Locate(m, a);
    // Locate's -1 would pass the upper limit alone, so this check catches an address that was not
    // placed.
    EXPECT_GE(d, 0);
    EXPECT_LE(d, 100);
  }
  // Without a matching address the loop checks nothing, and the test would pass empty.
  EXPECT_GE(checked, 1);
}

// The crossing of Friedrich-Engels-Ring and Demminer Strasse, found from a link of the ring, lies
// within 30 m of a node the two roads share in the OpenStreetMap input.
TEST(CompiledCrossingTest, FriedrichEngelsRingAndDemminerStrasse) {
  Compiled m;
  if (!Compile("neubrandenburg-2016.osm.bz2", m)) GTEST_SKIP() << "extract not found";
  std::string ring, demminer;
  for (const auto& [name, links] : m.byName) {
    // Matching by fragments leaves the separators between the words open, and the prefix below
    // stops before the sharp s, so either spelling of it fits.
    if (name.rfind("FRIEDRICH", 0) == 0 && name.find("ENGELS") != std::string::npos && name.find("RING") != std::string::npos) ring = name;
    if (name.rfind("DEMMINER STRA", 0) == 0) demminer = name;
  }
  ASSERT_FALSE(ring.empty());
  ASSERT_FALSE(demminer.empty());
  std::vector<MapPoint> shared;
  for (const std::uint32_t a : m.byName[ring]) {
    for (const std::uint32_t b : m.byName[demminer]) {
      const RoadLink& x = m.c->links[a];
      const RoadLink& y = m.c->links[b];
      // Only link ends are compared. A node where several links meet is added more than once,
      // which does not matter as only the smallest distance is used.
      for (const std::uint32_t n : {x.firstNode, x.lastNode}) {
        if (n == y.firstNode || n == y.lastNode) shared.push_back(m.c->network.nodes[n]);
      }
    }
  }
  ASSERT_FALSE(shared.empty());
  std::vector<RoutePoint*> results;
  // The vector goes in with one point carrying the two street names and comes back with the
  // crossings. The test deletes whatever points it holds at the end.
  results.push_back(new RoutePoint);
  results.back()->SetStreet(ring.c_str());
  results.back()->SetSideStreet("DEMMINER STRASSE");
  ObjectReference street;
  // Simply the ring's first link, not one chosen for touching the other street, so the task has to
  // find the crossing from there.
  street.elements = {m.ids[m.byName[ring].front()]};
  CrossingTask task;
  task.Start(&results, street, &m.server->server);
  ASSERT_TRUE(m.server->DriveUntil([&] {
    task.Step();
    return task.IsDone();
  }));
  ASSERT_FALSE(results.empty());
  double best = 1e9;
  for (const RoutePoint* p : results) {
    // The side street was given with SS, but the result must carry the name as the map stores it,
    // joined by a slash and cut to the field size.
    EXPECT_EQ(std::string(p->GetStreet()), (ring + "/" + demminer).substr(0, RoutePoint::kTextSize - 1));
    MapPoint at;
    at.SetFromGeoCoord(GeoCoord(p->latitude, p->longitude));
    for (const MapPoint& n : shared) best = std::min(best, std::hypot(double(at.x) - n.x, double(at.y) - n.y) * at.GetCosLat());
  }
  std::cout << results.size() << " crossings; the nearest within " << best << " m of a shared node\n";
  // Bounds only the closest pair of result and shared node; further crossings may lie elsewhere.
  EXPECT_LE(best, 30.0);
  for (RoutePoint* p : results) delete p;
}

}  // namespace
