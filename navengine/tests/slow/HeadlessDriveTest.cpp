// The whole engine without a screen: CreateNavEngine on the program's host services over the
// compiled Neubrandenburg map, a route to the end of a recorded car drive requested through the
// route request manager, and the drive replayed fix by fix through the host's position feed on
// the test clock. The guidance must follow the car along the route, announce each manoeuvre in
// stages while the distance to it shrinks, and detect the arrival; a detour along a side road
// makes exactly one recalculation, after which guidance goes on along the new route. A radio
// message of a closure on the route ahead, delivered on the user-interface thread, makes the
// engine reroute around the closed stretch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/LinkId.h"
#include "engine/ScopedLock.h"
#include "navengine/NavEngine.h"
#include "engine/tests/support/TtiCatalogDouble.h"
#include "guidance/GuidanceInfo.h"
#include "routing/RouteOptions.h"
#include "tools/mapc/MapCompiler.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/sources/TrafficInfoHub.h"
#include "traffic/tests/support/TmcTestReceiver.h"

#include "tools/drivelog/CompiledMapRoads.h"
#include "tools/drivelog/DriveDetour.h"
#include "tools/drivelog/DriveLog.h"
#include "tools/drivelog/DriveReplay.h"
#include "tools/drivelog/DriveSession.h"
#include "tools/drivelog/DriveTrack.h"
#include "tools/SharedDataFile.h"
#include "tools/tests/support/BesideTestProgram.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

std::string SharedData(const std::string& relative) { return FindSharedDataFile(VELOMAR_SOURCE_DIR, relative); }

// Fixes of a moving car (a standing car may be matched anywhere near its road).
bool Moving(const DriveStep& s) { return s.speedKmh >= 10.0; }

class HeadlessDriveTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    drivePath_ = new std::string(SharedData("nmea/drives/neubrandenburg-sim-car38.nmea"));
    // The compiled extract is kept beside the test program between runs.
    mapPath_ = new std::string(CompileExtract("neubrandenburg-2016.osm.bz2").path);
    ready_ = !drivePath_->empty() && !mapPath_->empty();
  }
  static void TearDownTestSuite() {
    delete drivePath_;
    drivePath_ = nullptr;
    delete mapPath_;
    mapPath_ = nullptr;
  }

  void SetUp() override {
    if (!ready_) GTEST_SKIP() << "the drive or the map extract is missing, or the extract did not compile";
    ASSERT_TRUE(track.Read(*drivePath_)) << track.Error();
    ASSERT_GT(track.fixes.size(), 2000u);
    ASSERT_TRUE(session.OpenMap(*mapPath_)) << session.Error();
  }

  // Requests the route to the drive's last fix and replays the drive (with the detour, if any)
  // until the arrival.
  void Drive(const DriveDetour* detour = nullptr) {
    ASSERT_TRUE(session.Start()) << session.Error();
    ASSERT_TRUE(session.RequestRoute(track.fixes.back().position)) << session.Error();
    const bool replayed = replay.Run(session, track, detour);
    notices = session.Notices();
    reroutes = session.Reroutes();
    session.Stop();
    ASSERT_TRUE(replayed) << replay.Error();
  }

  // The steps of one route from the first on it; empty when it was never followed.
  std::vector<DriveStep> StepsOnRoute(int routeId) const {
    std::vector<DriveStep> out;
    for (const DriveStep& s : session.Steps()) {
      if (s.routeId == routeId) out.push_back(s);
    }
    return out;
  }

  // While the car approaches a manoeuvre, the distance to it only shrinks; manoeuvres follow one
  // another along the route.
  static void ExpectManoeuvresInOrder(const std::vector<DriveStep>& steps) {
    int index = -1;
    int distance = -1;
    int manoeuvres = 0;
    for (const DriveStep& s : steps) {
      if (s.followState != 1 || s.manoeuvreIndex < 0) continue;
      SCOPED_TRACE(testing::Message() << s);
      ASSERT_GE(s.manoeuvreIndex, index) << "the next manoeuvre went back along the route";
      if (s.manoeuvreIndex != index) {
        index = s.manoeuvreIndex;
        distance = s.manoeuvreDistance;
        ++manoeuvres;
        continue;
      }
      if (s.manoeuvreDistance < 0) continue;
      if (distance >= 0) {
        EXPECT_LE(s.manoeuvreDistance, distance + 5) << "the distance to the manoeuvre grew";
      }
      distance = s.manoeuvreDistance;
    }
    EXPECT_GE(manoeuvres, 5);
  }

  // Each manoeuvre is announced in rising stages at shrinking distances, and the manoeuvres are
  // announced in the order of the route. Answers how many manoeuvres got their last announcement.
  static int ExpectAnnouncementsInOrder(const std::vector<DriveNotice>& heard) {
    std::map<int, std::vector<DriveNotice>> byManoeuvre;
    int lastIndex = -1;
    for (const DriveNotice& n : heard) {
      if (n.type < 1 || n.type > 5 || n.stage < 1 || n.stage > 3) continue;
      SCOPED_TRACE(testing::Message() << n);
      EXPECT_GE(n.manoeuvreIndex, lastIndex) << "an announcement for a manoeuvre already passed";
      lastIndex = n.manoeuvreIndex;
      byManoeuvre[n.manoeuvreIndex].push_back(n);
    }
    int completed = 0;
    for (const auto& [index, list] : byManoeuvre) {
      SCOPED_TRACE(testing::Message() << "manoeuvre " << index);
      for (std::size_t i = 1; i < list.size(); ++i) {
        SCOPED_TRACE(testing::Message() << list[i]);
        EXPECT_GT(list[i].stage, list[i - 1].stage) << "stages out of order";
        if (list[i].manoeuvreDistance >= 0 && list[i - 1].manoeuvreDistance >= 0) {
          EXPECT_LT(list[i].manoeuvreDistance, list[i - 1].manoeuvreDistance);
        }
      }
      if (list.back().stage == 3) ++completed;
    }
    return completed;
  }

  static std::string* drivePath_;
  static std::string* mapPath_;
  static bool ready_;
  DriveTrack track;
  DriveSession session;
  DriveReplay replay;
  std::vector<DriveNotice> notices;
  std::vector<DriveReroute> reroutes;
};

std::string* HeadlessDriveTest::drivePath_ = nullptr;
std::string* HeadlessDriveTest::mapPath_ = nullptr;
bool HeadlessDriveTest::ready_ = false;

TEST_F(HeadlessDriveTest, TheRecordedDriveIsGuidedToItsEnd) {
  ASSERT_NO_FATAL_FAILURE(Drive());
  const std::vector<DriveStep>& steps = session.Steps();
  ASSERT_FALSE(steps.empty());

  // The route is there within the first fixes and is the one followed to the end.
  const auto firstOnRoute = std::find_if(steps.begin(), steps.end(), [](const DriveStep& s) { return s.followState == 1; });
  ASSERT_NE(firstOnRoute, steps.end()) << "the car was never on a route";
  EXPECT_LT(firstOnRoute->index, 10u);
  EXPECT_TRUE(reroutes.empty()) << testing::PrintToString(reroutes);
  const std::vector<DriveStep> onRoute = StepsOnRoute(firstOnRoute->routeId);

  // Matched to the route while moving, and to named roads of the town on the way.
  int moving = 0, matched = 0, named = 0;
  std::vector<std::string> roads;
  for (const DriveStep& s : onRoute) {
    if (!Moving(s) || s.destinationReached) continue;
    ++moving;
    if (s.followState == 1) ++matched;
    if (!s.road.empty()) {
      ++named;
      if (roads.empty() || roads.back() != s.road) roads.push_back(s.road);
    }
  }
  ASSERT_GT(moving, 1500);
  EXPECT_GE(matched, moving * 99 / 100) << matched << " of " << moving << " moving fixes on the route";
  EXPECT_GE(named, moving * 2 / 3) << named << " of " << moving << " moving fixes on a named road";
  for (const char* road : {"LINDENRING", "FRIEDRICH-ENGELS-RING", "ALTER DAMM"}) {
    EXPECT_TRUE(std::any_of(roads.begin(), roads.end(), [&](const std::string& r) { return r.find(road) != std::string::npos; }))
        << "never on " << road;
  }

  ExpectManoeuvresInOrder(onRoute);
  EXPECT_GE(ExpectAnnouncementsInOrder(notices), 8) << "manoeuvres announced up to their last stage";

  // What the driver reads stays consistent up to the arrival: the distance left never grows along
  // the route (the destination's own link must count from the start), and the distance to what
  // comes next - a manoeuvre, or after the last one the destination - is always known.
  int left = -1;
  int unknownNext = 0;
  for (const DriveStep& s : onRoute) {
    if (!Moving(s) || s.destinationReached || s.followState != 1) continue;
    SCOPED_TRACE(testing::Message() << s);
    if (s.manoeuvreDistance < 0) ++unknownNext;
    if (s.remainingDistance < 0) continue;
    // Published in whole 100 m below the last few hundred metres.
    if (left >= 0) {
      EXPECT_LE(s.remainingDistance, left + 100) << "the distance left grew";
    }
    left = s.remainingDistance;
  }
  EXPECT_EQ(unknownNext, 0) << "moving fixes on the route without a distance to the next manoeuvre";

  // The distance to the next manoeuvre is what is left to drive: at the lights, too, not "0 m"
  // while the junction is still ahead (a few metres of jitter of the matched place aside).
  int standing = 0;
  for (const DriveStep& s : onRoute) {
    if (s.destinationReached || s.followState != 1 || s.manoeuvreDistance < 0 || s.manoeuvreMetres < 0) continue;
    SCOPED_TRACE(testing::Message() << s << " " << s.manoeuvreMetres << " m along the route");
    EXPECT_GE(s.manoeuvreDistance, s.manoeuvreMetres - 10);
    if (!Moving(s) && s.manoeuvreMetres > 15) ++standing;
  }
  EXPECT_GT(standing, 20) << "the drive waits before junctions";

  // Arrival at the drive's end: the snapshot says so and the request ended with its route.
  const DriveStep& last = steps.back();
  EXPECT_TRUE(last.destinationReached) << last;
  EXPECT_GE(last.index + 15, track.fixes.size()) << "arrived too early: " << last;
  EXPECT_EQ(last.requestState, 6);
  EXPECT_TRUE(std::any_of(notices.begin(), notices.end(), [](const DriveNotice& n) { return n.kind == 26; }))
      << "no notice that the route's last leg is finished";
}

// The time left falls with the drive: before the car joins the route it is the route's whole
// time, not "0:00 h"; it never jumps (the drive's true time to the destination less the estimate
// changes by less than a minute from one fix to the next) and never rises while the car keeps its
// speed. The route's time is its roads' lengths at their speeds plus the turn penalties, in whole
// minutes per road: that is all the estimate can know. From the first kilometre on:
// - Until the town the estimate is within a minute of the true time, beyond the cut to whole
//   minutes (at the first kilometre the drive has 36 minutes to go, estimated at 37).
// - The town stretch (Woldegker Strasse and the Friedrich-Engels-Ring, 5 km in eight minutes with
//   80 s at lights and stretches at walking pace) takes about three minutes longer than its roads'
//   speeds give: the estimate falls slower than the clock there, up to three and a half minutes
//   above the true time, and never comes back towards it by more than a minute.
// - After the town the car drives 85 km/h on country roads whose speeds are lower and wins those
//   minutes back: the estimate ends within a minute, never more than four and a half minutes above
//   the true time nor a minute below it.
TEST_F(HeadlessDriveTest, TheTimeLeftFollowsTheDrive) {
  ASSERT_NO_FATAL_FAILURE(Drive());
  const std::vector<DriveStep>& steps = session.Steps();
  const auto arrival = std::find_if(steps.begin(), steps.end(), [](const DriveStep& s) { return s.destinationReached; });
  ASSERT_NE(arrival, steps.end());
  const auto taken = std::find_if(steps.begin(), steps.end(), [](const DriveStep& s) { return s.routeId > 0; });
  ASSERT_NE(taken, steps.end());
  EXPECT_GT(taken->remainingMinutes, 25) << "a route taken and not joined yet: " << *taken;

  enum class Stretch { kBeforeTown, kTown, kAfterTown } stretch = Stretch::kBeforeTown;
  double previousError = 0.0;
  double smallestInTown = 0.0;
  const DriveStep* previous = nullptr;
  int routeLength = -1;
  int checked = 0;
  for (auto it = taken; it != arrival; ++it) {
    const DriveStep& s = *it;
    if (s.followState != 1 || s.remainingMinutes < 0) continue;
    SCOPED_TRACE(testing::Message() << s);
    const double truth = (arrival->timeMs - s.timeMs) / 60000.0;
    const double error = truth - s.remainingMinutes;
    if (previous != nullptr) {
      EXPECT_LT(std::abs(error - previousError), 2.0) << "the time left jumped from " << previous->remainingMinutes;
      if (Moving(s) && Moving(*previous) && std::abs(s.speedKmh - previous->speedKmh) < 5.0) {
        EXPECT_LE(s.remainingMinutes, previous->remainingMinutes) << "the time left rose at a steady speed";
      }
    }
    previousError = error;
    previous = &s;
    if (routeLength < 0) routeLength = s.remainingDistance;
    if (s.remainingDistance < 0 || routeLength - s.remainingDistance < 1000) continue;
    ++checked;
    if (stretch == Stretch::kBeforeTown && s.road.find("WOLDEGKER") != std::string::npos) {
      stretch = Stretch::kTown;
      smallestInTown = error;
    }
    if (stretch == Stretch::kTown && s.road.find("ROSTOCKER") != std::string::npos) stretch = Stretch::kAfterTown;
    switch (stretch) {
      case Stretch::kBeforeTown:
        // A minute and the cut to whole minutes.
        EXPECT_GT(error, -1.5) << "true time " << truth << " min";
        EXPECT_LT(error, 1.0) << "true time " << truth << " min";
        break;
      case Stretch::kTown:
        EXPECT_GT(error, -3.5) << "more than the lights' delay: true time " << truth << " min";
        EXPECT_LT(error, 1.0) << "true time " << truth << " min";
        EXPECT_LT(error, smallestInTown + 1.0) << "the estimate came back in town: true time " << truth << " min";
        smallestInTown = std::min(smallestInTown, error);
        break;
      case Stretch::kAfterTown:
        EXPECT_GT(error, -4.5) << "true time " << truth << " min";
        EXPECT_LT(error, 1.0) << "true time " << truth << " min";
        break;
    }
  }
  EXPECT_GT(checked, 2000);
  EXPECT_EQ(stretch, Stretch::kAfterTown);
}

// The last announcement of a manoeuvre ("now turn") starts at least four seconds of driving before
// it, on the recorded drive and on the same roads driven at a steady 40, 80 and 120 km/h (a
// manoeuvre already closer than that when it becomes the next one is left out: the previous
// announcement names it).
TEST_F(HeadlessDriveTest, TheLastAnnouncementComesFourSecondsAhead) {
  struct Case {
    double kmh;  // 0: the recorded drive
    int atLeast;
  } cases[] = {{0, 8}, {40, 9}, {80, 9}, {120, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.kmh > 0 ? "steady " : "recorded ") << c.kmh);
    const DriveTrack drive = c.kmh > 0 ? track.SteadyCopy(c.kmh) : track;
    DriveSession run;
    ASSERT_TRUE(run.OpenMap(*mapPath_)) << run.Error();
    ASSERT_TRUE(run.Start()) << run.Error();
    ASSERT_TRUE(run.RequestRoute(drive.fixes.back().position)) << run.Error();
    DriveReplay replaying;
    ASSERT_TRUE(replaying.Run(run, drive)) << replaying.Error();
    const std::vector<double> seconds = DriveLog::LastAnnouncementSeconds(run.Steps(), run.Notices(), 30, 131);
    run.Stop();
    EXPECT_GE(static_cast<int>(seconds.size()), c.atLeast);
    for (double s : seconds) EXPECT_GE(s, 4.0);
  }
}

TEST_F(HeadlessDriveTest, ADetourIsRecalculatedOnceAndGuidanceGoesOnAlongTheNewRoute) {
  CompiledMap map;
  ASSERT_TRUE(map.Load(session.MapFile()));
  DriveDetour detour;
  ASSERT_TRUE(DriveDetour::Choose(DetourRoadsOf(map), track, track.fixes.size() / 4, detour)) << "no side road to take";
  RecordProperty("detour", testing::PrintToString(detour));
  SCOPED_TRACE(testing::Message() << detour);

  ASSERT_NO_FATAL_FAILURE(Drive(&detour));
  const std::vector<DriveStep>& steps = session.Steps();
  ASSERT_GT(replay.backOnDrive, replay.newRouteFrom);
  ASSERT_GT(steps.size(), replay.backOnDrive);

  // One recalculation, made on the side road, after the car had left its route.
  ASSERT_EQ(reroutes.size(), 1u) << testing::PrintToString(reroutes);
  const DriveReroute& reroute = reroutes.front();
  EXPECT_GE(reroute.index, replay.sideRoadFrom);
  EXPECT_LT(reroute.index, replay.newRouteFrom);
  const int firstRoute = steps[replay.sideRoadFrom - 1].routeId;
  EXPECT_EQ(steps[replay.sideRoadFrom - 1].followState, 1) << "the car was not on its route before the detour";
  EXPECT_NE(reroute.routeId, firstRoute);
  EXPECT_TRUE(std::any_of(steps.begin() + static_cast<std::ptrdiff_t>(replay.sideRoadFrom),
                          steps.begin() + static_cast<std::ptrdiff_t>(reroute.index) + 1,
                          [](const DriveStep& s) { return s.followState == 2; }))
      << "the car was never off its route on the side road";
  // Off the route the distance left is still about what it was on the road just left.
  const int before = steps[replay.sideRoadFrom - 1].remainingDistance;
  for (std::size_t i = replay.sideRoadFrom; i <= reroute.index; ++i) {
    SCOPED_TRACE(testing::Message() << steps[i]);
    if (steps[i].followState == 2) {
      EXPECT_LT(std::abs(steps[i].remainingDistance - before), 1000);
    }
  }

  // Guidance goes on along the new route: on it while following it back to the drive and along
  // the rest of the drive, with its manoeuvres in order, to the arrival.
  std::vector<DriveStep> after(steps.begin() + static_cast<std::ptrdiff_t>(replay.newRouteFrom), steps.end());
  int moving = 0, matched = 0;
  for (const DriveStep& s : after) {
    if (!Moving(s) || s.destinationReached) continue;
    ++moving;
    if (s.followState == 1 && s.routeId == reroute.routeId) ++matched;
  }
  ASSERT_GT(moving, 500);
  EXPECT_GE(matched, moving * 99 / 100) << matched << " of " << moving << " moving fixes on the new route";
  ExpectManoeuvresInOrder(after);
  EXPECT_TRUE(steps.back().destinationReached);
}

// The chain of a radio message to a reroute: the map compiled with its derived TMC table (kept
// beside the test program, written whole), a catalogue of event types whose closures (types 14 and 15) make a
// message route-relevant, a route with automatic traffic avoidance (ROUseTrafficInfo 1, ROTJAMode
// 0). A quarter into the drive the test receiver delivers, on the session's thread (the
// user-interface thread), a closure in both directions on a derived location that the route uses
// one or two kilometres ahead. The message is placed on the map and marked on the route; the
// on-route check asks the request manager for a reroute, and the recalculated route leaves the
// closed stretch out.
class HeadlessTrafficDriveTest : public ::testing::Test {
 protected:
  // Where on the route ahead the closure goes: near the vehicle, so that its links lie in the
  // blocks around the start of the recalculation.
  static constexpr double kNearest = 250.0;
  static constexpr double kFarthest = 1500.0;

  static std::string TmcMap() { return BesideTestProgram("headless-drive-tmc-neubrandenburg.psf").string(); }

  static void SetUpTestSuite() {
    const std::string drive = SharedData("nmea/drives/neubrandenburg-sim-car38.nmea");
    if (drive.empty()) return;
    // Each test runs in a process of its own and compiles again (it needs the table), so the
    // file may be rewritten while another test reads it.
    auto table = std::make_unique<TmcDerivedTable>();
    if (!CompileExtractWithTmcTable("neubrandenburg-2016.osm.bz2", TmcMap(), *table)) return;
    table_ = table.release();
    drivePath_ = new std::string(drive);
  }
  static void TearDownTestSuite() {
    delete table_;
    table_ = nullptr;
    delete drivePath_;
    drivePath_ = nullptr;
  }

  void SetUp() override {
    if (table_ == nullptr) GTEST_SKIP() << "the drive or the map extract is missing, or the extract did not compile";
    ASSERT_TRUE(track.Read(*drivePath_)) << track.Error();
    ASSERT_TRUE(session.OpenMap(TmcMap())) << session.Error();
    catalog.Add(14).priority = 5;
    catalog.Add(14).globalValue = 0;
    catalog.Add(15).priority = 5;
    catalog.Add(15).globalValue = 0;
    session.SetTrafficEvents(&catalog);
  }

  // A derived location whose links the route ahead uses between kNearest and kFarthest from the
  // vehicle, with the distance of the first such link; null when there is none.
  const TmcDerivedLocation* LocationAhead(const std::vector<DriveRouteLink>& ahead, double& metres, int& direction) const {
    std::map<std::uint32_t, double> onRoute;  // undirected link -> distance
    for (const DriveRouteLink& l : ahead) onRoute.emplace(l.link & ~link_id::kDirectionBit, l.metres);
    const TmcDerivedLocation* best = nullptr;
    for (const TmcDerivedLocation& location : table_->locations) {
      if (location.links[0].empty() || location.links[1].empty()) continue;
      for (int d = 0; d < 2; ++d) {
        for (const std::uint32_t link : location.links[d]) {
          const auto it = onRoute.find(link & ~link_id::kDirectionBit);
          if (it == onRoute.end() || it->second < kNearest || it->second > kFarthest) continue;
          if (best == nullptr || it->second < metres) {
            best = &location;
            metres = it->second;
            direction = d;
          }
        }
      }
    }
    return best;
  }

  // The stored messages of a location (under the snapshot's lock, which is the store's).
  struct Placed {
    std::int32_t id = 0;
    std::set<std::uint32_t> links;  // undirected
    bool onRoute = false;
    bool rerouteRequested = false;
    bool avoid = false;
  };
  std::vector<Placed> MessagesOf(std::uint16_t code) {
    std::vector<Placed> out;
    NavEngine* engine = session.GetEngine();
    TrafficMessageStore& store = engine->GetTrafficHub()->store;
    ScopedLock hold(engine->GetGuidanceInfo()->lock);
    MapPosition p = store.messages.GetStartPosition();
    while (p != nullptr) {
      std::int32_t id = 0;
      TrafficMessage* m = nullptr;
      store.messages.GetNextAssoc(p, id, m);
      if (m == nullptr || !m->detail || m->detail->situationKey != code) continue;
      Placed placed;
      placed.id = id;
      for (int i = 0; i < m->detail->links.GetSize(); ++i) {
        placed.links.insert(static_cast<std::uint32_t>(m->detail->links[i]) & ~link_id::kDirectionBit);
      }
      placed.onRoute = m->detail->onRoute != 0;
      placed.rerouteRequested = m->detail->rerouteRequested != 0;
      placed.avoid = m->detail->avoid != 0;
      out.push_back(placed);
    }
    return out;
  }

  static std::string* drivePath_;
  static TmcDerivedTable* table_;
  DriveTrack track;
  DriveSession session;
  ttidouble::TtiCatalog catalog;
};

std::string* HeadlessTrafficDriveTest::drivePath_ = nullptr;
TmcDerivedTable* HeadlessTrafficDriveTest::table_ = nullptr;

TEST_F(HeadlessTrafficDriveTest, ARadioClosureAheadMakesTheEngineRerouteAroundIt) {
  ASSERT_TRUE(session.Start()) << session.Error();
  RouteOptions options;
  options.useTrafficInfo = true;
  options.trafficJamAvoidanceMode = 0;
  ASSERT_TRUE(session.RequestRoute(track.fixes.back().position, options)) << session.Error();

  // A quarter into the drive, moving along the route, a closure a little ahead.
  std::size_t next = 0;
  const TmcDerivedLocation* location = nullptr;
  double metres = 0;
  int direction = 0;
  for (; next < track.fixes.size() && location == nullptr; ++next) {
    ASSERT_TRUE(session.Feed(track.fixes[next], next)) << session.Error();
    const DriveStep& step = session.Steps().back();
    if (next < track.fixes.size() / 4 || step.followState != 1 || !Moving(step)) continue;
    location = LocationAhead(session.RouteLinksAhead(kFarthest + 500.0), metres, direction);
  }
  ASSERT_NE(location, nullptr) << "no derived location on the route ahead";
  RecordProperty("closure", location->road + " " + location->name + " at " + std::to_string(static_cast<int>(metres)) + " m");
  const int firstRoute = session.Steps().back().routeId;
  const std::size_t reroutesBefore = session.Reroutes().size();

  TmcBroadcast closure;
  closure.loc = location->code;
  closure.ld = static_cast<std::uint8_t>(direction);
  closure.events = {{401, 0}, {665, 0}};  // closed, in both directions
  TmcTestReceiver receiver(session.GetTmcInput());
  ASSERT_EQ(receiver.Deliver({closure}), 1);
  ASSERT_TRUE(session.Settle()) << "the engine did not become idle after the delivery";
  std::vector<Placed> placed = MessagesOf(location->code);
  // The closure in each direction where the location has a stretch that way.
  ASSERT_FALSE(placed.empty()) << "the closure was not placed";
  ASSERT_LE(placed.size(), 2u);
  std::set<std::uint32_t> closed;
  bool onRoute = false;
  for (const Placed& p : placed) {
    EXPECT_FALSE(p.links.empty());
    closed.insert(p.links.begin(), p.links.end());
    onRoute = onRoute || p.onRoute;
  }
  EXPECT_TRUE(onRoute) << "the closure was not marked on the route";

  // The on-route check looks on every 20th guidance update: within a few dozen fixes it asks for
  // the reroute, and the recalculated route is followed.
  const std::size_t deliveredAt = next;
  std::size_t reroutedAt = 0;
  for (; next < track.fixes.size() && next < deliveredAt + 60 && reroutedAt == 0; ++next) {
    ASSERT_TRUE(session.Feed(track.fixes[next], next)) << session.Error();
    const DriveStep& step = session.Steps().back();
    if (step.routeId > 0 && step.routeId != firstRoute) reroutedAt = next;
  }
  ASSERT_NE(reroutedAt, 0u) << "no new route after the closure";
  placed = MessagesOf(location->code);
  EXPECT_TRUE(std::any_of(placed.begin(), placed.end(), [](const Placed& p) { return p.rerouteRequested && p.avoid; }))
      << "the request manager was not asked to avoid the closure";
  // The new route came from the traffic, not from a car off its route (the follower takes that
  // kind as a reroute of its own).
  EXPECT_EQ(session.Reroutes().size(), reroutesBefore);
  for (const Placed& p : placed) EXPECT_FALSE(p.onRoute) << "the closure is still marked on the new route";

  // The new route leaves the closed stretch out.
  const std::vector<DriveRouteLink> ahead = session.RouteLinksAhead(1e9);
  ASSERT_FALSE(ahead.empty());
  for (const DriveRouteLink& l : ahead) {
    EXPECT_EQ(closed.count(l.link & ~link_id::kDirectionBit), 0u)
        << "the new route uses a closed link " << l.link << " " << l.metres << " m ahead";
  }
  session.Stop();
}

}  // namespace
