/*
 * Computes a route between two coordinates on a map held in memory and replays it through the
 * guidance controller to list the turns it would announce. A map must be opened first; Calculate
 * then fills the link list, and Guide drives the controller along that list and collects the
 * turns. Summary, Waypoints and the name and length lookups read the same link list together with
 * the parsed map. Everything runs by hand stepping: map reads and guidance tasks advance only when
 * the loops here drive them. Turns stay those of the last Guide, so it has to follow each new
 * Calculate.
 */
#include "tools/routeturns/RouteTurns.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>
#include <tuple>

#include "engine/LinkId.h"
#include "engine/MapPoint.h"
#include "engine/mapserver/MapDataServer.h"
#include "guidance/context/GuidanceComponents.h"
#include "guidance/controller/GuidanceController.h"
#include "routing/Route.h"
#include "routing/RouteSegment.h"
#include "routing/resolver/LinkPosition.h"
#include "support/CalcHarness.h"
#include "support/CompiledMap.h"
#include "tools/mapc/MapCompiler.h"

namespace {

// Workers that only run when the tool steps their task.
class HandWorker : public WorkerHandle {
 public:
  bool Start() override { return true; }
  bool Stop() override { return true; }
  void Pause() override {}
  void Wake() override {}
  // Returns at once: the tasks are stepped from the tool's own loop, and a wait here would block
  // that loop.
  void WaitForWake(unsigned int) override {}
  void SetPriority(int) override {}
};

// Remembers every task, so that the tool can step the controller's worker and its map data
// server's.
class HandWorkers : public WorkerFactory {
 public:
  // Only the task pointer is kept, without owning it; the handle is left to the caller.
  WorkerHandle* CreateWorker(WorkerTask* task) override {
    tasks.push_back(task);
    return new HandWorker;
  }
  bool StepAll() {
    bool any = false;
    // Step stands left of the || so that every task runs in each round; the other way round, the
    // first busy task would keep the rest from being stepped.
    for (WorkerTask* t : tasks) any = t->Step() || any;
    return any;
  }
  std::vector<WorkerTask*> tasks;
};

constexpr int kStepBudget = 1000000;
constexpr int kMaxRouteLinks = 20000;

// Clears bits 27 and 28, which are bits 19 and 20 of the block id, so that the result can be
// looked up under blockId << 8 | element and both travel directions of a road compare equal.
std::uint32_t ElementKey(std::uint32_t link) { return link_id::ElementId(link) & 0xE7FFFFFFu; }

const char* DirectionWord(int exit) {
  // Sectors run round the circle from 0, straight back, over the left side to 8, straight on, and
  // back over the right side. The mask keeps any value inside the table: -1 becomes 15, "sharp
  // right".
  static const char* const kWords[16] = {"turn back",   "sharp left",   "sharp left",  "sharp left",
                                         "left",        "left",         "slight left", "slight left",
                                         "straight on", "slight right", "slight right", "right",
                                         "right",       "sharp right",  "sharp right", "sharp right"};
  return kWords[exit & 15];
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const TurnEntry& e) {
  // The phrase is built apart so that setw(22) below pads it as a whole instead of only its first
  // piece.
  std::ostringstream what;
  if (!e.counted) {
    what << "(passed; roads" << ((e.arms & 2) != 0 ? " left" : "") << ((e.arms & 1) != 0 ? " right" : "") << ")";
  } else if (e.kind == 2 || e.kind == 3) {
    what << "roundabout, exit " << e.exitNumber;
  } else if (e.kind == 16) {
    what << "leave roundabout";
  } else {
    what << DirectionWord(e.exit);
  }
  os << std::fixed << std::setprecision(2) << std::setw(6) << e.metres / 1000.0 << " km  seg " << std::setw(4)
     << e.routeIndex << "  kind " << std::setw(2) << e.kind << "  exit " << std::setw(2) << e.exit << "  arms " << std::hex
     << std::setw(4) << std::setfill('0') << e.arms << std::setfill(' ') << std::dec << "  "
     << std::left << std::setw(22) << what.str() << std::right << "  " << e.from << " -> " << e.to;
  if (e.lanes != 0) os << "  [" << e.lanes << " lane arrows]";
  os << std::setprecision(6) << "  @" << e.at.latitude << "," << e.at.longitude;
  return os;
}

// The lanes count is left out because Guide derives it from laneItems, which is compared.
bool operator==(const TurnEntry& a, const TurnEntry& b) {
  return a.routeIndex == b.routeIndex && a.metres == b.metres && a.kind == b.kind && a.counted == b.counted &&
         a.exit == b.exit && a.arms == b.arms && a.exitNumber == b.exitNumber && a.laneItems == b.laneItems && a.from == b.from &&
         a.to == b.to && a.at == b.at;
}

// The server borrows the files and the block cache of calc.map, so calc is declared before it and
// destroyed after it. The roads index points into map.roads, which must not change once the index
// is built.
struct RouteTurns::Parts {
  CalcHarness calc;
  TestLockFactory locks;
  TestWorkerFactory workers;
  MapDataServer server;  // nearest roads
  CompiledMap map;       // names and lengths of the links
  std::map<std::uint32_t, const CompiledRoad*> roads;
  std::vector<std::uint8_t> bytes;
  // The guidance's own map stack (its block cache starts empty), its workers and controller.
  std::unique_ptr<RoutingMap> guideMap;
  std::unique_ptr<HandWorkers> handWorkers;
  std::unique_ptr<GuidanceController> controller;
  std::unique_ptr<Route> route;
  bool serverUp = false;

  // The order matters: the controller uses the workers and the map's cache, so it is shut down and
  // destroyed before either goes. It also runs before a route is replaced, as the controller is
  // given only a raw pointer to it.
  void DropGuidance() {
    if (controller) controller->Shutdown();
    controller.reset();
    handWorkers.reset();
    guideMap.reset();
  }
  ~Parts() {
    DropGuidance();
    if (serverUp) {
      server.Disconnect();
      server.CancelAll();
    }
  }
};

RouteTurns::RouteTurns() : parts_(std::make_unique<Parts>()) {}
RouteTurns::~RouteTurns() = default;

bool RouteTurns::Open(const std::string& path) {
  std::string file = path;
  std::filesystem::path temp;
  if (std::filesystem::path(path).extension() != ".psf") {
    // The process id in the name keeps tools running at the same time from overwriting each
    // other's compiled map.
    temp = std::filesystem::temp_directory_path() / ("routeturns_" + std::to_string(::getpid()));
    std::filesystem::create_directories(temp);
    MapCompilerOptions options;
    options.inputs = {path};
    options.output = (temp / "map.psf").string();
    MapCompiler compiler;
    CompileSummary summary;
    if (!compiler.Compile(options, summary)) {
      error_ = "cannot compile " + path + ": " + compiler.Error();
      std::filesystem::remove_all(temp);
      return false;
    }
    file = options.output;
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The map is in memory by now, so the temporary directory can go whether or not the read worked.
  if (!temp.empty()) std::filesystem::remove_all(temp);
  if (bytes.empty()) {
    error_ = "cannot read " + file;
    return false;
  }
  if (!OpenBytes(std::move(bytes))) {
    error_ += ": " + file;
    return false;
  }
  return true;
}

bool RouteTurns::OpenBytes(std::vector<std::uint8_t> bytes) {
  Parts& p = *parts_;
  if (!p.map.Parse(bytes)) {
    error_ = "not a map region file";
    return false;
  }
  for (const CompiledRoad& r : p.map.roads) p.roads[r.blockId << 8 | r.element] = &r;
  p.bytes = bytes;
  if (!p.calc.map.Open(bytes) || !p.calc.Start(false)) {
    error_ = "the map cannot be opened: " + p.calc.map.Error();
    return false;
  }
  // Sharing the harness's files and cache is what lets Nearest complete the server's reads by
  // driving calc.map.
  p.server.SetMapFiles(p.calc.map.Info());
  p.server.SetBlockCache(p.calc.map.Cache());
  if (!p.server.CreateServices(&p.locks, &p.workers) || !p.server.Connect()) {
    error_ = "the map data server cannot start";
    return false;
  }
  p.serverUp = true;
  return true;
}

// Answers the first result's link, or 0 when there is none. The callback does nothing because the
// outcome is read from the results pointer once the pending reads are driven; the guard ends the
// wait after 1000 rounds.
std::uint32_t RouteTurns::Nearest(const GeoCoord& at) {
  struct NoCallback : NavJobCallback {
    void OnDataReady(std::uintptr_t, std::uintptr_t, std::uintptr_t) override {}
  } callback;
  MapPoint p;
  p.SetFromGeoCoord(at);
  int flag = 0, id = 0;
  NearestRoadResultArray* results = nullptr;
  const std::uint8_t mode = mode_ == TravelMode::kCar ? MapDataServer::kDrivableRoadsOnly : 0;
  int r = parts_->server.SubmitNearestRoad(p, MapDataServer::kNoHeading, mode, &flag, &results, &callback, &id, 0, 0);
  for (int guard = 0; r != 0 && guard < 1000 && parts_->calc.map.PendingReads() != 0; ++guard) parts_->calc.map.Drive();
  const std::uint32_t link = results != nullptr && !results->empty() ? results->front().linkId : 0;
  MapDataServer::FreeResultArray(results);
  return link;
}

bool RouteTurns::Calculate(const GeoCoord& from, const GeoCoord& to) {
  Parts& p = *parts_;
  MapPoint a, b;
  a.SetFromGeoCoord(from);
  b.SetFromGeoCoord(to);
  const std::uint32_t fromLink = Nearest(from), toLink = Nearest(to);
  if (fromLink == 0 || toLink == 0) {
    error_ = "no road near the start or the destination";
    return false;
  }
  CalcRequester req;
  req.start = a;
  req.startLink = fromLink;
  req.startPercent = PercentAlong(fromLink, from);
  const WaypointLinkEntry target{PercentAlong(toLink, to), 2, toLink};
  const WaypointLinkEntry* list[] = {&target};
  RouteOptions options;
  options.optimisation = RouteOptions::kFastest;
  options.naviMode = mode_ == TravelMode::kFoot      ? RouteOptions::kPedestrian
                     : mode_ == TravelMode::kBicycle ? RouteOptions::kBicycle
                                                     : RouteOptions::kCar;
  int id = 0;
  // Only a single result with status 0 and a route counts as success. Otherwise each route
  // delivered is handed back, and the links of an earlier calculation stay as they were.
  if (!p.calc.service.RequestRoute(5, a, b, 4, {list, 1}, &options, &req, &req, &req, &id) || !p.calc.RunUntilIdle() ||
      req.results.size() != 1 || req.results[0].first != 0 || req.results[0].second == nullptr) {
    error_ = "no route found";
    for (auto& [status, route] : req.results) p.calc.service.DiscardRoute(route);
    return false;
  }
  RouteTraceRegistry* trace = req.results[0].second;
  links_.clear();
  routeSeconds_ = 0;
  if (const TraceLinkEntry* e = trace->FindLinkEntry(trace->startLink)) {
    // Stored times are seconds in the route's time unit (links hold speeds in thirds of m/s).
    routeSeconds_ = static_cast<std::int64_t>(e->time) * trace->minimumTime;
  }
  // The entries are chained from the start link towards the destination. Their ids are copied
  // because the trace is discarded right after; the limit also ends a chain that never does.
  for (const TraceLinkEntry* e = trace->FindLinkEntry(trace->startLink); e != nullptr && links_.size() < kMaxRouteLinks;
       e = e->next) {
    links_.push_back(trace->GetLinkId(e));
  }
  p.calc.service.DiscardRoute(trace);
  routeMetres_ = 0;
  for (std::uint32_t link : links_) routeMetres_ += Length(link);
  if (links_.empty()) return false;
  // The route runs from the start point, not from the start link's beginning, to the point on
  // the destination link (whose part the calculator already counts in the time).
  const std::uint32_t first = links_.front(), last = links_.back();
  // Percentages count in travel direction. Starting at 25 % of a 400 m link and ending at 60 % of
  // a 200 m link takes off 100 m and 80 m. It also holds on a single link: 400 m from 25 % to 75 %
  // leaves 200 m.
  const std::int64_t before = Length(first) * PercentAlong(first, from) / 100;
  routeMetres_ -= before + Length(last) * (100 - PercentAlong(last, to)) / 100;
  if (const auto it = p.roads.find(ElementKey(first)); it != p.roads.end()) {
    const MapAttributeEntry& e = it->second->entry;
    std::int64_t speed = (first & link_id::kDirectionBit) != 0 ? e.SpeedAgainst() : e.SpeedOwn();
    if (mode_ == TravelMode::kFoot) speed = 3;
    if (speed == 0) speed = 6;  // the calculator's speed on links without any
    // Speeds are thirds of m/s, hence the factor 3: 100 m at speed 50 take 300 / 50 = 6 s. The
    // walking speed of 3 is 1 m/s.
    routeSeconds_ -= before * 3 / speed;
  }
  return true;
}

// The position is measured in drawing order and mirrored for travel against it, so 30 becomes 70.
// A link the parsed map does not know counts as its middle.
std::uint8_t RouteTurns::PercentAlong(std::uint32_t link, const GeoCoord& at) const {
  const auto it = parts_->roads.find(ElementKey(link));
  if (it == parts_->roads.end()) return 50;
  MapPoint p;
  p.SetFromGeoCoord(at);
  const std::uint32_t percent = ComputeLinkPosition(p, it->second->points).percent;
  return static_cast<std::uint8_t>((link & link_id::kDirectionBit) != 0 ? 100 - percent : percent);
}

std::vector<MapPoint> RouteTurns::PointsOf(std::uint32_t link) const {
  const auto it = parts_->roads.find(ElementKey(link));
  if (it == parts_->roads.end()) return {};
  std::vector<MapPoint> points = it->second->points;
  if ((link & link_id::kDirectionBit) != 0) std::reverse(points.begin(), points.end());
  return points;
}

std::ostream& operator<<(std::ostream& os, const RouteSummary& s) {
  return os << s.metres << " m " << s.seconds << " s, closed " << s.closedLinks << ", U-turns " << s.uTurns << " ("
            << s.deadEndUTurns << " at dead ends), restricted junctions " << s.restrictedJunctions << " (broken "
            << s.brokenRestrictions << "), " << std::fixed << std::setprecision(6) << s.from.latitude << ","
            << s.from.longitude << " " << s.to.latitude << "," << s.to.longitude << std::defaultfloat;
}

// The end points are those of the first and last whole links, while metres and seconds are already
// trimmed to the requested points. Links unknown to the parsed map are skipped.
RouteSummary RouteTurns::Summary() const {
  RouteSummary s;
  s.metres = routeMetres_;
  s.seconds = routeSeconds_;
  if (links_.empty()) return s;
  s.from = EndOf(0, false);
  s.to = EndOf(links_.size() - 1, true);
  const CompiledMap& map = parts_->map;
  for (std::size_t i = 0; i < links_.size(); ++i) {
    const auto it = parts_->roads.find(ElementKey(links_[i]));
    if (it == parts_->roads.end()) continue;
    if ((it->second->entry.w1 & 0x3FFF) == 0) ++s.closedLinks;  // no speed either way
    if (i + 1 == links_.size()) break;
    // The node between this link and the next: where travel on this link ends.
    const bool reversed = (links_[i] & link_id::kDirectionBit) != 0;
    const std::uint32_t nodeId = reversed ? it->second->firstNodeId : it->second->lastNodeId;
    const auto node = map.nodes.find(nodeId);
    const bool uTurn = ElementKey(links_[i]) == ElementKey(links_[i + 1]);
    // Two successive links with the same key are one road travelled back; if its node joins no
    // other link, turning was the only way on.
    if (uTurn) {
      ++s.uTurns;
      if (node != map.nodes.end() && node->second.links.size() == 1) ++s.deadEndUTurns;
    }
    if (node == map.nodes.end()) continue;
    const CompiledNode& n = node->second;
    // One bit for each link at the node, 7 for three links. The junction counts as restricted if
    // any mask lacks one of these bits, even for a turn the route does not take.
    const std::uint16_t all = static_cast<std::uint16_t>((1u << n.links.size()) - 1);
    if (std::all_of(n.masks.begin(), n.masks.end(), [&](std::uint16_t m) { return (m & all) == all; })) continue;
    ++s.restrictedJunctions;
    const auto slot = [&](std::uint32_t link) {
      return static_cast<std::size_t>(std::find(n.links.begin(), n.links.end(), ElementKey(link)) - n.links.begin());
    };
    const std::size_t from = slot(links_[i]), to = slot(links_[i + 1]);
    // Masks are picked by the link entered and their bits by the link left. Going from slot 0 to
    // slot 2 with masks[2] = 6 (binary 110) finds bit 0 clear, a broken restriction. A link not
    // listed at the node gets the slot past the end and is not judged.
    if (from < n.links.size() && to < n.links.size() && ((n.masks[to] >> from) & 1) == 0) ++s.brokenRestrictions;
  }
  return s;
}

std::uint32_t RouteTurns::Length(std::uint32_t link) const {
  const auto it = parts_->roads.find(ElementKey(link));
  return it != parts_->roads.end() ? it->second->entry.Length() : 0;
}

std::string RouteTurns::RoadName(std::uint32_t link) const {
  const auto it = parts_->roads.find(ElementKey(link));
  if (it == parts_->roads.end()) return "?";
  const CompiledRoad& r = *it->second;
  std::string text = r.name;
  for (const std::string& n : r.numbers) text += (text.empty() ? "" : " ") + std::string("(") + n + ")";
  return text.empty() ? "(unnamed)" : text;
}

GeoCoord RouteTurns::EndOf(std::size_t i, bool last) const {
  GeoCoord g;
  if (i >= links_.size()) return g;
  const auto it = parts_->roads.find(ElementKey(links_[i]));
  if (it == parts_->roads.end() || it->second->points.empty()) return g;
  const bool reversed = (links_[i] & link_id::kDirectionBit) != 0;
  const std::vector<MapPoint>& p = it->second->points;
  // The far end in travel direction is the last drawn point, or the first one when the link is
  // travelled in reverse; asking for the near end swaps the two.
  g.SetFromMapPoint(last != reversed ? p.back() : p.front());
  return g;
}

// Gives the route's start, the ends of segments with a counted turn and of every every-th segment
// (0 adds none), and the route's end. Sorting and removing duplicates puts them in travel order
// and merges a turn with a regular point on the same segment.
std::vector<GeoCoord> RouteTurns::Waypoints(std::size_t every, std::size_t limit) const {
  std::vector<std::size_t> at;  // segment indexes whose end is a waypoint
  for (const TurnEntry& e : turns_) {
    if (e.counted && e.routeIndex >= 0) at.push_back(static_cast<std::size_t>(e.routeIndex));
  }
  for (std::size_t i = every; every != 0 && i < links_.size(); i += every) at.push_back(i);
  std::sort(at.begin(), at.end());
  at.erase(std::unique(at.begin(), at.end()), at.end());
  auto endOf = [this](std::size_t i, bool last) { return EndOf(i, last); };
  std::vector<GeoCoord> points;
  if (links_.empty()) return points;
  points.push_back(endOf(0, false));
  for (std::size_t i : at) {
    // The last segment is left out because its end is added below anyway. The + 1 keeps room for
    // that point: a limit of 5 allows the start, three points between and the end, taking the
    // earliest three.
    if (i + 1 < links_.size() && points.size() + 1 < limit) points.push_back(endOf(i, true));
  }
  points.push_back(endOf(links_.size() - 1, true));
  return points;
}

// Builds a new map stack and controller on each call, so no cached block or manoeuvre of an
// earlier run has an effect.
bool RouteTurns::Guide(bool coldCache) {
  Parts& p = *parts_;
  p.DropGuidance();
  p.guideMap = std::make_unique<RoutingMap>();
  if (!p.guideMap->Open(p.bytes)) {
    error_ = "the map cannot be opened for the guidance";
    return false;
  }
  p.guideMap->SetBackgroundReads(coldCache);
  p.handWorkers = std::make_unique<HandWorkers>();
  p.controller = std::make_unique<GuidanceController>(GetStandardGuidanceComponents());
  p.controller->SetLocks(p.locks.CreateLock(), p.locks.CreateLock(), p.locks.CreateLock());
  if (p.controller->Init(p.handWorkers.get(), &p.locks, p.guideMap->Cache(), p.guideMap->Info()) != 1 ||
      p.controller->GetMapServer() == nullptr) {
    error_ = "the guidance controller cannot start";
    return false;
  }
  p.route = std::make_unique<Route>(1, nullptr, p.locks.CreateRwLock());
  for (std::uint32_t link : links_) {
    auto segment = std::make_unique<RouteSegment>();
    segment->linkId = link;
    segment->SetPartCount(1);
    p.route->AddSegment(std::move(segment));
  }
  p.route->routeRef = 1;
  p.route->SetComplete(true);
  p.controller->SetRoute(0, p.route.get());
  std::map<std::tuple<int, int, int>, Manoeuvre> seen;
  for (int position = 0; position < static_cast<int>(links_.size()); ++position) {
    p.controller->SetRoutePosition(position);
    // Tasks are stepped until none has work, and only then is one pending read completed, which
    // may give them more. The position is settled when neither is left; the budget turns an
    // endless exchange into an error.
    for (int steps = 0;; ++steps) {
      if (steps > kStepBudget) {
        error_ = "the guidance stalls at segment " + std::to_string(position);
        return false;
      }
      if (p.handWorkers->StepAll()) continue;
      if (p.guideMap->PendingReads() == 0) break;
      p.guideMap->CompleteOne();
    }
    Manoeuvre m;
    for (int index = position; p.controller->GetQueue()->FindFrom(index, &m); index = m.routeIndex + 1) {
      // The same manoeuvre turns up from many positions, and the latest view of it replaces the
      // earlier ones. Type and counted belong to the key so that different records on one segment
      // stay apart; the map also yields the turns in route order.
      seen[{m.routeIndex, m.junction.junctionType, m.counted}] = m;
    }
  }
  turns_.clear();
  std::vector<std::int64_t> upTo(links_.size(), 0);
  std::int64_t sum = 0;
  // Distances run from the beginning of the first link to the end of each link, not from the
  // requested start: lengths of 100 and 50 give 100 and 150.
  for (std::size_t i = 0; i < links_.size(); ++i) upTo[i] = sum += Length(links_[i]);
  for (const auto& [key, m] : seen) {
    TurnEntry e;
    e.routeIndex = m.routeIndex;
    e.metres = m.routeIndex >= 0 && m.routeIndex < static_cast<int>(upTo.size()) ? upTo[m.routeIndex] : 0;
    e.kind = m.junction.junctionType;
    e.counted = m.counted != 0;
    e.exit = m.junction.exitSector;
    e.arms = m.junction.armMask;
    e.exitNumber = m.junction.CountExits();
    e.laneItems = m.junction.GetLaneItems();
    e.lanes = static_cast<int>(e.laneItems.size());
    auto nameAt = [this](int index) {
      return index >= 0 && index < static_cast<int>(links_.size()) ? RoadName(links_[index]) : std::string("(end)");
    };
    if (m.routeIndex >= 0) e.at = EndOf(static_cast<std::size_t>(m.routeIndex), true);
    e.from = nameAt(m.routeIndex);
    e.to = nameAt(m.routeIndex + 1);
    turns_.push_back(e);
  }
  // A roundabout's entry leads onto the road after its exit.
  for (std::size_t i = 0; i + 1 < turns_.size(); ++i) {
    // This applies only when the kind 16 entry comes directly after the roundabout in the list;
    // otherwise the name of the next link stays.
    if ((turns_[i].kind == 2 || turns_[i].kind == 3) && turns_[i + 1].kind == 16) turns_[i].to = turns_[i + 1].to;
  }
  return true;
}
