// The location resolver on the compiled Neubrandenburg map, on the host's worker thread: every
// location of the derived TMC table, road starts included, locates in both directions with an
// extent of one step; and on the B roads, extents of one to three steps cover the road's
// OpenStreetMap ways from the secondary to the primary junction, read from the extract itself.
#include <gtest/gtest.h>

#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/flex_mem.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/visitor.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <queue>
#include <unordered_map>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/EngineWorker.h"
#include "engine/GeoCoord.h"
#include "engine/tests/support/MemoryMapStack.h"
#include "tools/mapc/RoadLinks.h"
#include "tools/mapc/MapCompiler.h"
#include "tools/tests/support/CompiledExtract.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/sources/TmcLocationResolver.h"
#include "traffic/tmc/TmcLocationClient.h"
#include "traffic/tmc/TmcLocationRequest.h"
#include "traffic/tmc/TmcMessageRecord.h"

namespace {

// Sends batches of made-up TMC records through the resolver and judges the links, lengths, end
// points and names it leaves in their message details. The suite compiles the extract once; Locate
// opens a new map stack on those bytes for each batch, submits one request and polls Counts, which
// the worker thread fills. The first test needs only the derived table. The second gets its
// expected routes without the map compiler: OsmBRoads builds a graph per road from the extract's
// ways, and a shortest path between the ends of the located links is the line they are measured
// against.
constexpr char kResolverExtract[] = "neubrandenburg-2016.osm.bz2";

// Notes what the resolver reports about one batch. The count and the flags are atomic because the
// test thread polls while the worker reports; seeing completed set also makes the worker's earlier
// writes to the plain map visible to the test thread.
class Counts : public TmcLocationClient {
 public:
  void OnProgress(std::int32_t status, TmcLocationRequest* request) override {
    // A failure without a current record has no location to be filed under, but still counts in
    // records.
    if (status != 0 && request->current != nullptr) {
      // Location and direction share one key: location 1234 in direction 1 becomes 2469, and the
      // test gets them back as 2469 / 2 and 2469 % 2. This holds as long as the direction is 0 or
      // 1.
      failed[request->current->loc * 2 + request->current->ld] = status;
    }
    ++records;
  }
  void OnCompleted(TmcLocationRequest*) override { completed = true; }
  void OnAborted(TmcLocationRequest*) override { aborted = true; }
  std::atomic<int> records{0};
  std::atomic<bool> completed{false};
  std::atomic<bool> aborted{false};
  std::map<int, int> failed;  // written by the worker only, read after it completed
};

// Builds one input record with its message and detail already in place, because the tests read the
// results from that detail. The caller keeps the returned owner alive while the batch holds the
// plain pointer.
std::unique_ptr<TmcMessageRecord> RouteRelevantRecord(const TmcDerivedTable& table, std::uint16_t code,
                                                      std::uint8_t extent, std::uint8_t direction) {
  auto record = std::make_unique<TmcMessageRecord>();
  record->ltc = table.tmcCountry;
  record->ltn = table.tableNumber;
  record->loc = code;
  record->le = extent;
  record->ld = direction;
  record->message = std::make_unique<TrafficMessage>();
  record->message->detail = std::make_unique<TrafficMessageDetail>();
  record->message->detail->situationKey = code;
  // The list starts filled, so the later check that it is not empty can tell whether locating the
  // message emptied it.
  for (int c = 0; c < 6; ++c) record->message->detail->classValues.Add(30);
  record->message->events.Add(TrafficEvent{0, 10, 1});
  return record;
}

// The compiled extract, once for the tests here.
class TmcLocationResolverExtractTest : public ::testing::Test {
 protected:
  // Without the extract compilation_ stays null, and SetUp then skips the tests instead of failing
  // them.
  static void SetUpTestSuite() {
    if (ExtractPath(kResolverExtract).empty()) return;
    MapCompilerOptions options;
    options.inputs = {ExtractPath(kResolverExtract)};
    MapCompiler compiler;
    if (!compiler.Run(options, compilation_)) {
      ADD_FAILURE() << compiler.Error();
      // SetUp looks only at this pointer, so whatever a failed run left in it has to go.
      compilation_.reset();
      return;
    }
    bytes_ = compilation_->writer.Build();
  }
  static void TearDownTestSuite() {
    compilation_.reset();
    bytes_.clear();
  }
  // Runs before each test; a skip or a failed assertion here keeps the test body from running, so
  // the bodies may use tmcTables[0] unchecked.
  void SetUp() override {
    if (compilation_ == nullptr) GTEST_SKIP() << "extract not found or not compiled";
    ASSERT_EQ(compilation_->tmcTables.size(), 1u);
  }

  // Locates the records as one batch on the host's worker; false when it did not complete.
  static bool Locate(std::vector<TmcMessageRecord*>& records, Counts& client) {
    // The resolver holds pointers to the stack's cache and the locks, so these are declared first
    // and destroyed after it. A stack per batch also means that no blocks cached by an earlier
    // batch are reused.
    memorymap::MapStack stack(memorymap::OneFile(bytes_));
    memorymap::Locks locks;
    WorkerFactoryAdapter workers;
    TmcLocationResolver resolver(stack.Info(), &locks, &stack.cache);
    resolver.SetWorker(workers.CreateWorker(&resolver));
    if (!resolver.Start()) return false;
    TmcLocationRequest request(&records, &client);
    if (!resolver.Submit(&request)) return false;
    // Waits at least two minutes before giving up, as each of the 120000 sleeps takes a
    // millisecond or more. An abort ends the wait early and leads to false.
    for (int i = 0; i < 120000 && !client.completed.load() && !client.aborted.load(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Comes after a timeout as well, while the request, the records and the client that the
    // resolver was given by address still exist.
    resolver.Stop();
    return client.completed.load();
  }

  // Static because gtest makes a new fixture object for each test, while the compilation is to be
  // done once.
  static std::unique_ptr<MapCompilation> compilation_;
  static std::vector<std::uint8_t> bytes_;
};

std::unique_ptr<MapCompilation> TmcLocationResolverExtractTest::compilation_;
std::vector<std::uint8_t> TmcLocationResolverExtractTest::bytes_;

TEST_F(TmcLocationResolverExtractTest, EveryDerivedLocationLocatesInBothDirections) {
  const TmcDerivedTable& table = compilation_->tmcTables[0];
  std::vector<std::unique_ptr<TmcMessageRecord>> owned;
  std::vector<TmcMessageRecord*> records;
  for (const TmcDerivedLocation& l : table.locations) {
    for (const std::uint8_t direction : {0, 1}) {
      // The records live on the heap, so the plain pointers in the batch stay valid when the
      // owning vector grows.
      owned.push_back(RouteRelevantRecord(table, l.code, 1, direction));
      records.push_back(owned.back().get());
    }
  }
  Counts client;
  ASSERT_TRUE(Locate(records, client));
  // One progress report per record is expected, whether it was located or not.
  EXPECT_EQ(client.records.load(), static_cast<int>(records.size()));
  for (const auto& [key, status] : client.failed) {
    ADD_FAILURE() << "location " << key / 2 << " direction " << key % 2 << ": status " << status;
  }
  // Every record located carries its links; name the ones that do not.
  for (const TmcMessageRecord* r : records) {
    // Looks at the result itself, since a record could be reported with status 0 and still have no
    // links.
    if (r->message->detail->links.GetSize() > 0) continue;
    for (const TmcDerivedLocation& l : table.locations) {
      if (l.code != r->loc) continue;
      ADD_FAILURE() << "no links: location " << l.code << " " << l.road << " " << l.name << " direction "
                    << int(r->ld) << ", d-lists " << l.links[0].size() << " " << l.links[1].size();
    }
  }
}


// The B roads of the extract as OpenStreetMap has them: the nodes of every highway way whose ref
// names a B road, and the steps a car may take between neighbouring nodes (one-way ways one way).
class OsmBRoads : public osmium::handler::Handler {
 public:
  // A directed edge, stored under the node it leaves; a road open both ways has one in each
  // direction.
  struct Step {
    std::int64_t to;
    double metres;
  };

  // Brings refs to one spelling, so that "b 96" and "B96" both give "B96". The cast is needed
  // because toupper is undefined for negative char values.
  static std::string NormalRef(std::string_view ref) {
    std::string out;
    for (const char c : ref) {
      if (c != ' ') out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    return out;
  }

  // Called by osmium for each way. The nodes must already carry their locations, which the handler
  // placed before this one in osmium::apply sees to. A ref of "B 96;B 104" adds the way to both
  // roads' graphs.
  void way(const osmium::Way& w) {
    const char* highway = w.tags()["highway"];
    const char* refs = w.tags()["ref"];
    if (highway == nullptr || refs == nullptr) return;
    const std::string_view oneway = w.tags().get_value_by_key("oneway", "");
    const bool roundabout = std::string_view(w.tags().get_value_by_key("junction", "")) == "roundabout";
    const bool forward = oneway != "-1" && oneway != "reverse";
    // A way tagged "yes" gets steps in node order only, one tagged "-1" against it only, and one
    // without the tag both. A roundabout counts as one-way in node order unless the tag reverses
    // it.
    const bool backward = !(oneway == "yes" || oneway == "1" || oneway == "true" || roundabout) || !forward;
    std::string_view all(refs);
    while (!all.empty()) {
      const std::size_t cut = all.find(';');
      const std::string ref = NormalRef(all.substr(0, cut));
      // Without a further semicolon the rest becomes empty and the loop ends; an empty piece
      // between two semicolons is skipped below.
      all = cut == std::string_view::npos ? std::string_view() : all.substr(cut + 1);
      if (ref.empty() || ref[0] != 'B') continue;
      auto& graph = roads[ref];
      const osmium::NodeRef* previous = nullptr;
      for (const osmium::NodeRef& n : w.nodes()) {
        if (!n.location().valid()) {
          // Breaks the chain at a node without a location, so that no step is laid across the gap.
          previous = nullptr;
          continue;
        }
        MapPoint p;
        p.SetFromGeoCoord(GeoCoord(n.location().lat(), n.location().lon()));
        points[n.ref()] = p;
        // Gives the node an entry even if no step leaves it, as at the end of a one-way road; Path
        // looks up the nodes it reaches with at(), which throws for a missing one.
        graph.try_emplace(n.ref());
        if (previous != nullptr) {
          const double m = Metres(points[previous->ref()], p);
          if (forward) graph[previous->ref()].push_back({n.ref(), m});
          if (backward) graph[n.ref()].push_back({previous->ref(), m});
        }
        previous = &n;
      }
    }
  }

  // Uses the function that also measures the whole path in the test, so steps and totals are in
  // the same ground metres.
  static double Metres(const MapPoint& a, const MapPoint& b) { return GroundLength({a, b}); }

  // The nodes of the shortest drivable path along the road between the nodes nearest to two
  // points; empty when there is none.
  std::vector<MapPoint> Path(const std::string& ref, const MapPoint& from, const MapPoint& to) const {
    const auto road = roads.find(NormalRef(ref));
    if (road == roads.end()) return {};
    // Scans the nodes of this road only, so a closer node of a crossing road is not taken. The
    // distance found is not limited; the test checks afterwards how far its ends are from the
    // path.
    auto nearest = [&](const MapPoint& p) {
      std::int64_t best = 0;
      double bestMetres = 1e18;
      for (const auto& [id, steps] : road->second) {
        const double m = Metres(points.at(id), p);
        if (m < bestMetres) {
          bestMetres = m;
          best = id;
        }
      }
      return best;
    };
    const std::int64_t start = nearest(from);
    const std::int64_t goal = nearest(to);
    // Dijkstra's search: cost holds the shortest distance known so far, before the node it was
    // reached from.
    std::unordered_map<std::int64_t, double> cost{{start, 0.0}};
    std::unordered_map<std::int64_t, std::int64_t> before;
    using Open = std::pair<double, std::int64_t>;
    // std::greater puts the smallest cost on top; the default order would give the largest.
    std::priority_queue<Open, std::vector<Open>, std::greater<>> open;
    open.push({0.0, start});
    while (!open.empty()) {
      const auto [c, at] = open.top();
      open.pop();
      // A node is queued again when a shorter way to it turns up, and the old entry stays behind.
      // If it was queued at 120 m and then at 90 m, the entry with 90 is handled first and the one
      // with 120 is dropped here.
      if (c > cost[at]) continue;
      // Steps are never negative, so the cost is final when the goal comes off the queue.
      if (at == goal) break;
      for (const Step& s : road->second.at(at)) {
        const auto known = cost.find(s.to);
        // An equal cost does not replace the known one. With steps of zero length this keeps the
        // predecessors free of loops and the start without a predecessor, which the walk back
        // relies on.
        if (known != cost.end() && known->second <= c + s.metres) continue;
        cost[s.to] = c + s.metres;
        before[s.to] = at;
        open.push({c + s.metres, s.to});
      }
    }
    // The goal has a cost only if the search reached it.
    if (cost.count(goal) == 0) return {};
    std::vector<MapPoint> path{points.at(goal)};
    // Walks from the goal to the start, adding each predecessor, hence the reversal below. If both
    // ends snapped to the same node, the path is that single point, which the test rejects.
    for (std::int64_t at = goal; at != start; at = before.at(at)) path.push_back(points.at(before.at(at)));
    std::reverse(path.begin(), path.end());
    return path;
  }

  // Shared by all roads and keyed by OpenStreetMap node id, as a junction node can belong to
  // several of them.
  std::unordered_map<std::int64_t, MapPoint> points;
  // Keyed by the ref as NormalRef writes it; the inner map lists the steps that leave each node.
  std::map<std::string, std::unordered_map<std::int64_t, std::vector<Step>>> roads;
};

// Ground metres from a point to a polyline.
double MetresOff(const MapPoint& p, const std::vector<MapPoint>& line) {
  // Turns the Mercator y back into a latitude, whose cosine is the ground length of one map unit
  // there: 1 at the equator, where y is 0, and 0.5 at 60 degrees. One factor for the point serves
  // the whole line, which is accurate enough for the small distances checked here.
  const double scale = std::cos(2.0 * std::atan(std::exp(p.y / 6371000.0)) - M_PI / 2.0);
  double best = 1e18;
  // A line of one point gets a single pass with both ends equal. An empty line gets none and
  // leaves the huge starting value, which fails the limits in the test.
  for (std::size_t i = 0; i + 1 < line.size() || (line.size() == 1 && i == 0); ++i) {
    const MapPoint& a = line[i];
    const MapPoint& b = line.size() == 1 ? a : line[i + 1];
    const double dx = b.x - a.x, dy = b.y - a.y;
    // The share of the segment at which the point's foot lies, held between 0 and 1 so that a
    // point past an end is measured to that end. From (0,0) to (10,0) the point (12,3) gives 120 /
    // 100, cut to 1, and a distance of about 3.6 before scaling. A segment without length takes 0
    // and avoids dividing by zero.
    const double along = dx == 0 && dy == 0 ? 0.0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    best = std::min(best, std::hypot(a.x + along * dx - p.x, a.y + along * dy - p.y));
  }
  return best * scale;
}

// Extents of one to three steps on the B roads in both directions, where the road goes on that
// far: the located links, read backwards, are a chain of road links that follows the road's own
// OpenStreetMap ways from the secondary to the primary junction within a few metres, drivable in
// that direction; the message's length is within 5 % of that path's; the road number is the road's
// ref and the names of both ends those of the listing.
TEST_F(TmcLocationResolverExtractTest, BRoadExtentsFollowTheirWays) {
  const TmcDerivedTable& table = compilation_->tmcTables[0];
  OsmBRoads osm;
  {
    // Relations are left out, since the road graph is made from nodes and ways alone.
    osmium::io::Reader reader(ExtractPath(kResolverExtract), osmium::osm_entity_bits::node | osmium::osm_entity_bits::way);
    osmium::index::map::FlexMem<osmium::unsigned_object_id_type, osmium::Location> index;
    osmium::handler::NodeLocationsForWays<decltype(index)> locations(index);
    // For each object the handlers run in the order given, so locations has filled in a way's
    // nodes before osm sees it. The index can go at the end of this scope because osm keeps its
    // own points.
    osmium::apply(reader, locations, osm);
    reader.close();
  }
  std::map<std::uint16_t, const TmcDerivedLocation*> byCode;
  for (const TmcDerivedLocation& l : table.locations) byCode[l.code] = &l;
  std::unordered_map<std::uint32_t, const RoadLink*> linkOf;
  for (const RoadBlockPlan& plan : compilation_->roadBlocks) {
    // Rebuilds the link id from the block's id and the link's position in the block: position 3 in
    // block 5 is 5 * 256 + 3 = 1283. The plan holds indices into the compilation's links, so the
    // id is mapped to the link behind the index.
    for (std::size_t e = 0; e < plan.links.size(); ++e) linkOf[plan.id << 8 | static_cast<std::uint32_t>(e)] = &compilation_->links[plan.links[e]];
  }

  // The two ends expected for the record at the same index; cases and records are filled together
  // and must stay in step.
  struct Case {
    const TmcDerivedLocation* primary;
    const TmcDerivedLocation* secondary;
  };
  std::vector<Case> cases;
  std::vector<std::unique_ptr<TmcMessageRecord>> owned;
  std::vector<TmcMessageRecord*> records;
  for (const TmcDerivedLocation& l : table.locations) {
    if (l.road.empty() || l.road[0] != 'B') continue;
    for (const std::uint8_t d : {0, 1}) {
      const TmcDerivedLocation* at = &l;
      for (std::uint8_t extent = 1; extent <= 3; ++extent) {
        if (at->neighbour[d] == 0) break;  // the road ends before
        // Moves one neighbour further per extent, so at is the junction that many steps from the
        // primary one. For a road that ends two steps on, extents 1 and 2 are added and the third
        // stops at the missing neighbour.
        at = byCode.at(at->neighbour[d]);
        owned.push_back(RouteRelevantRecord(table, l.code, extent, d));
        records.push_back(owned.back().get());
        cases.push_back({&l, at});
      }
    }
  }
  // Guards against the checks below passing because hardly anything was there to check.
  ASSERT_GT(records.size(), 50u);
  Counts client;
  ASSERT_TRUE(Locate(records, client));

  int checked = 0;
  double worstApart = 0;
  double worstLength = 0;
  double longest = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const TmcMessageRecord& r = *records[i];
    const Case& c = cases[i];
    SCOPED_TRACE(c.primary->road + " " + c.primary->name + " (" + std::to_string(r.loc) + ") extent " +
                 std::to_string(r.le) + " direction " + std::to_string(r.ld));
    const TrafficMessageDetail& detail = *r.message->detail;
    ASSERT_GT(detail.links.GetSize(), 0);
    EXPECT_GT(detail.classValues.GetSize(), 0) << "every link drivable in the message's direction";
    // The links in travel order, from the secondary junction to the primary one.
    std::vector<MapPoint> drawn;
    for (int k = detail.links.GetSize() - 1; k >= 0; --k) {
      const std::uint32_t id = detail.links[k];
      // Bit 27 of a located id tells the direction and is not part of the link's key, so it is
      // cleared for the lookup. Where it is set, the link is travelled against its stored points,
      // which are then reversed.
      const RoadLink* link = linkOf.at(id & ~(1u << 27));
      std::vector<MapPoint> points(link->points.begin(), link->points.end());
      if ((id & 1u << 27) != 0) std::reverse(points.begin(), points.end());
      if (!drawn.empty()) {
        EXPECT_LT(OsmBRoads::Metres(drawn.back(), points.front()), 1.0) << "link " << k << " goes on where the one before ends";
      }
      // The point where two links meet ends up in the line twice; MetresOff copes with the segment
      // of zero length this makes.
      drawn.insert(drawn.end(), points.begin(), points.end());
    }
    // Path starts and ends at the road nodes nearest to the drawn ends, so the two checks after
    // the assertion make sure that those nodes were close by.
    const std::vector<MapPoint> path = osm.Path(c.primary->road, drawn.front(), drawn.back());
    ASSERT_GE(path.size(), 2u) << "no drivable path along the road's ways";
    EXPECT_LT(MetresOff(drawn.front(), path), 5.0);
    EXPECT_LT(MetresOff(drawn.back(), path), 5.0);
    double worst = 0;
    // Measured both ways: the first loop finds links that leave the road's ways, the second finds
    // parts of the ways that the links miss, such as a bend cut short.
    for (const MapPoint& p : drawn) worst = std::max(worst, MetresOff(p, path));
    for (const MapPoint& p : path) worst = std::max(worst, MetresOff(p, drawn));
    EXPECT_LT(worst, 5.0) << "links and ways apart";
    const double metres = GroundLength(path);
    worstApart = std::max(worstApart, worst);
    worstLength = std::max(worstLength, std::abs(detail.length - metres) / metres);
    longest = std::max(longest, metres);
    // For a path of 2000 m the message may give 1900 to 2100 m.
    EXPECT_NEAR(detail.length, metres, metres * 0.05);
    ASSERT_NE(detail.position, nullptr);
    ASSERT_NE(detail.secondPosition, nullptr);
    EXPECT_LT(MetresOff(*detail.position, path), 5.0) << "the secondary end";
    EXPECT_LT(MetresOff(*detail.secondPosition, path), 5.0) << "the primary end";
    // Both sides are normalised, so spaces and letter case do not matter.
    EXPECT_EQ(OsmBRoads::NormalRef(detail.roadNumber), OsmBRoads::NormalRef(c.primary->road));
    // Travel runs towards the primary junction, so its name is the end and the secondary one's the
    // start.
    EXPECT_STREQ(detail.endLocation, c.primary->name.c_str());
    EXPECT_STREQ(detail.startLocation, c.secondary->name.c_str());
    ++checked;
  }
  // For the log only; the limits were applied record by record above. A failed assertion in the
  // loop leaves the test before this line.
  std::printf("B road extents checked against their ways: %d (up to %.0f m long); links at most %.1f m off the ways, "
              "lengths at most %.1f %% off\n",
              checked, longest, worstApart, worstLength * 100);
}

}  // namespace
