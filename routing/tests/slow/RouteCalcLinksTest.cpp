// The routes of the route calculation benchmark's queries on the compiled extracts, held fixed:
// for each query the calculation's status, the number of links the search expanded, the start
// entry's cost and time, the count and digest of all the route's link entries (the route walks
// give every entry its remaining cost and time) and the links of the route, compared with the list
// kept beside this test.
// Work on the search's speed must leave all of them as they are. After a change that is meant to
// change routes, the new list is written beside the test program (route-calc-links.actual) to be
// looked at and copied over the kept one.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/GeoCoord.h"
#include "engine/mapserver/MapDataServer.h"
#include "support/CalcHarness.h"
#include "support/NearestDrivableLink.h"
#include "support/RouteCalcQueries.h"
#include "support/RouteEntryDigest.h"
#include "tools/tests/support/BesideTestProgram.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

const char kExpected[] = VELOMAR_SOURCE_DIR "/routing/tests/slow/data/route-calc-links.txt";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  }
  return lines;
}

// The routes of one extract's queries, one line each.
std::string RoutesOf(const RouteCalcExtract& extract, std::string& error) {
  const CompiledExtract map = CompileExtract(extract.file);
  if (map.bytes.empty()) {
    error = map.error;
    return {};
  }
  CalcHarness h;
  TestLockFactory locks;
  TestWorkerFactory workers;
  MapDataServer server;
  if (!h.map.Open(map.bytes) || !h.Start(false)) {
    error = "cannot open the compiled " + std::string(extract.name);
    return {};
  }
  server.SetMapFiles(h.map.Info());
  server.SetBlockCache(h.map.Cache());
  if (!server.CreateServices(&locks, &workers) || !server.Connect()) {
    error = "no map data server";
    return {};
  }
  auto nearest = [&](const MapPoint& p) { return NearestDrivableLink(server, p); };
  std::ostringstream out;
  for (std::size_t i = 0; i < extract.count; ++i) {
    const RouteCalcQuery& q = extract.queries[i];
    MapPoint from, to;
    from.SetFromGeoCoord(GeoCoord(q.fromLat, q.fromLon));
    to.SetFromGeoCoord(GeoCoord(q.toLat, q.toLon));
    CalcRequester req;
    req.start = from;
    req.startLink = nearest(from);
    const WaypointLinkEntry target{50, 2, nearest(to)};
    const WaypointLinkEntry* list[] = {&target};
    RouteOptions options;
    options.optimisation = RouteOptions::kFastest;
    int id = 0;
    out << extract.name << " " << q.name;
    if (!h.service.RequestRoute(5, from, to, 4, {list, 1}, &options, &req, &req, &req, &id) || !h.RunUntilIdle() ||
        req.results.size() != 1) {
      out << " not calculated\n";
      continue;
    }
    const auto [status, route] = req.results.front();
    out << " status " << status << " expansions " << h.calc.GetLastExpansionCount();
    if (route != nullptr) {
      const TraceLinkEntry* e = route->FindLinkEntry(route->startLink);
      if (e != nullptr) out << " cost " << e->Cost() << " time " << e->time;
      const RouteEntryDigest digest = DigestRouteEntries(*route);
      out << " entries " << digest.entries << " digest " << std::hex << digest.hash << std::dec;
      out << " links" << std::hex;
      int guard = 0;
      for (; e != nullptr && guard < 100000; e = e->next, ++guard) out << " " << route->GetLinkId(e);
      out << std::dec;
      h.service.DiscardRoute(route);
    }
    out << "\n";
  }
  server.Disconnect();
  server.CancelAll();
  return out.str();
}

TEST(RouteCalcLinksTest, TheBenchmarkQueriesKeepTheirRoutes) {
  std::string actual;
  for (const RouteCalcExtract& extract : kRouteCalcExtracts) {
    std::string error;
    const std::string routes = RoutesOf(extract, error);
    ASSERT_TRUE(error.empty()) << error;
    actual += routes;
  }
  const std::string written = BesideTestProgram("route-calc-links.actual").string();
  std::ofstream(written) << actual;
  std::ifstream in(kExpected);
  ASSERT_TRUE(in.good()) << "no kept list " << kExpected << " (the routes are in " << written << ")";
  const std::vector<std::string> expected = Lines(std::string(std::istreambuf_iterator<char>(in), {}));
  const std::vector<std::string> got = Lines(actual);
  for (const std::string& line : got) EXPECT_EQ(line.find("not calculated"), std::string::npos) << line;
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i], expected[i]) << "query " << i;
  }
}

}  // namespace
