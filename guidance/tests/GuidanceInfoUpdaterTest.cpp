// The snapshot updater over a scripted follower, route job and routes: what one position makes of
// the snapshot on the route, off the route, at a waypoint and at the destination, the leg items,
// the modes that hold the snapshot, the settings and the locking around follower calls.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "guidance/GuidanceInfo.h"
#include "guidance/GuidanceLegItem.h"
#include "guidance/notices/AnnouncementTracker.h"
#include "guidance/notices/GuidanceRule.h"
#include "guidance/snapshot/GuidanceInfoUpdater.h"
#include "routing/RouteSegment.h"
#include "routing/follow/RouteSegmentName.h"
#include "support/SnapshotFakes.h"
#include "support/SnapshotTestSupport.h"

namespace {

// Feeds positions to a GuidanceInfoUpdater and checks what it writes into a GuidanceInfo. The
// fixture wires fakes for the follower, the job provider, the job and its routes; a test alters
// the fakes, calls Update, then reads the snapshot and the change set the listener recorded last.
// State carries over from one Update to the next, so many tests run several to tell a change from
// a repeat. After each test TearDown checks that locks, lent routes and jobs were given back. The
// small rules note when they run and what the tracker tells them.
class CountingLock : public Lockable {
 public:
  int Lock() override {
    ++holds;
    ++taken;
    return 1;
  }
  int Unlock() override {
    --holds;
    return 1;
  }
  int holds = 0;
  int taken = 0;
};

// Records the order in which rules run and whether the repeat request was visible to them.
class RecordingRule : public GuidanceRule {
 public:
  RecordingRule(std::vector<int>* log, int id, AnnouncementTracker* tracker) : log_(log), id_(id), tracker_(tracker) {}
  int Execute(GuidanceInfo* info, const PositionSample&) override {
    log_->push_back(id_);
    // Without a tracker the answer is simply false.
    sawRepeat = tracker_ != nullptr && tracker_->IsRepeating();
    // Takes the depth of the update bracket, not a lock count; 1 means that the rule ran inside
    // exactly one open bracket.
    sawLockDepth = info->GetUpdateDepth();
    return 1;
  }
  bool sawRepeat = false;
  int sawLockDepth = 0;

 private:
  std::vector<int>* log_;
  int id_;
  AnnouncementTracker* tracker_;
};

class GuidanceInfoUpdaterTest : public ::testing::Test {
 protected:
  // Builds the scene that tests start from: a job with one leg, on route 11 with nine segments,
  // the car on segment 2 and the next manoeuvre 800 m ahead at segment 4. A test states only what
  // differs from this.
  GuidanceInfoUpdaterTest() {
    info.lock = &snapshotLock;
    info.AddListener(&listener);

    route.values.routeId = 11;
    route.values.revision = 3;
    route.values.segmentCount = 9;
    route.values.activeRoute = 1;
    // Published as 5300, since distances from 100 m on are cut to whole hundreds; many
    // expectations below rest on that number.
    route.remainingDistance = 5321;
    route.remainingTime = 9;
    route.position.currentSegment = 2;
    route.position.followingManoeuvre = 6;
    route.position.distanceToNextManoeuvre = 800;
    // These arrive in the snapshot as manoeuvreIndex 4, manoeuvreFamily 1, manoeuvreExit 12,
    // manoeuvreArms 0x1101 and manoeuvreEnd 5.
    route.SetNextManoeuvre(4, 1, 12, 0x1101, 5);
    route.nextKind = 2;
    route.currentKind = 2;
    route.followingKind = 3;

    job.legs = {{&route, MapPoint(5000, 6000)}};
    provider.job = &job;
    follower.provider = &provider;
    // The fakes check the locks of the routes listed here, so a test that brings in another route
    // has to add it to the list.
    follower.watched = {&route, &otherRoute};
    follower.watchedJob = &job;
    job.watched = {&route, &otherRoute};
    follower.followedRoute = &route;
    follower.followedRouteId = 11;
    // Differs from the (1000, 2000) that most samples use, so a test can tell which of the two
    // positions the updater took.
    follower.matchedPoint = MapPoint(1010, 2020);

    updater.SetGuidanceInfo(&info);
    updater.SetFollower(&follower);
    updater.SetTracker(&tracker);
    updater.SetUpdateLock(&updateLock);
  }

  void TearDown() override {
    // The follower works on the same route, for instance to mark it as arrived, so calling it with
    // the route's lock held could block the thread on itself.
    EXPECT_EQ(follower.callsUnderRouteLock, 0) << "the follower was called while a route lock was held";
    EXPECT_EQ(follower.callsUnderJob, 0) << "the follower was called while the route job was held";
    EXPECT_EQ(job.backUnderRouteLock, 0) << "a route went back to the job with a route lock held";
    EXPECT_EQ(route.lock.selfDeadlocks, 0);
    EXPECT_FALSE(route.lock.IsHeld());
    EXPECT_FALSE(otherRoute.lock.IsHeld());
    EXPECT_EQ(job.lent, 0) << "every lent route goes back";
    EXPECT_EQ(provider.taken, 0) << "every job goes back";
    EXPECT_EQ(updateLock.holds, 0);
  }

  // Only the map point moves with the arguments; the geographic position is the same in every
  // sample and not derived from x and y. The heading of 90 enters the heading deviation off the
  // route.
  static PositionSample Sample(int x, int y, int speed = 50, int heading = 90) {
    PositionSample s;
    s.mapPosition = MapPoint(x, y);
    s.position = GeoCoord(53.5, 13.2);
    s.speed = static_cast<std::int16_t>(speed);
    s.heading = static_cast<std::int16_t>(heading);
    s.headingValid = 1;
    s.fixValid = 1;
    return s;
  }

  int Notifications() const { return static_cast<int>(listener.received.size()); }
  // Needs at least one notification before it: back() on an empty vector is undefined.
  const GuidanceChangeSet& Last() const { return listener.received.back(); }

  RecordingListener listener;
  RecursiveTestLock snapshotLock;
  GuidanceInfo info;
  CountingLock updateLock;
  AnnouncementTracker tracker;
  FakeRoute route;
  FakeRoute otherRoute;
  FakeRouteJob job;
  FakeJobProvider provider;
  FakeFollower follower;
  GuidanceInfoUpdater updater;
};

}  // namespace

TEST_F(GuidanceInfoUpdaterTest, RemainingDistanceIsPublishedInWholeHundredsFromOneHundredMetres) {
  struct Case {
    int measured;
    int published;
  } cases[] = {{1249, 1200}, {99, 99}, {100, 100}, {199, 100}, {0, 0}, {48730, 48700}};
  // Below 100 m the metres pass through unchanged, from 100 m on the rest is cut off and not
  // rounded: 199 gives 100 and 1249 gives 1200. The leg item must show the same cut value as the
  // snapshot.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.measured);
    route.remainingDistance = c.measured;
    updater.Update(Sample(1000, 2000));
    EXPECT_EQ(info.remainingDistance, c.published);
    ASSERT_NE(info.GetLegItemAt(0), nullptr);
    EXPECT_EQ(info.GetLegItemAt(0)->distance, c.published);
  }
  EXPECT_EQ(route.lastRemainingPoint, follower.matchedPoint) << "measured from the follower's matched position";
}

TEST_F(GuidanceInfoUpdaterTest, UnmeasuredRemainingDistanceIsUnknown) {
  updater.Update(Sample(1000, 2000));
  ASSERT_EQ(info.remainingDistance, 5300);
  // The route still holds 5321, but the measurement now reports failure; the number must then be
  // dropped for -1, not shown.
  route.measured = 0;
  updater.Update(Sample(1000, 2000));
  EXPECT_EQ(info.remainingDistance, -1);
  EXPECT_EQ(Last().remainingDistanceChanged, 1);
}

TEST_F(GuidanceInfoUpdaterTest, OnRouteCopiesTheRouteIntoTheSnapshot) {
  route.signal.junction.AddLaneItem({1, 12, 2});
  route.signal.junction.AddLaneItem({2, 8, 0});
  route.followingCode = 5;
  route.followingGap = 140;
  route.followingFamily = 1;
  route.followingArms = 0x0109;
  route.followingExit = 3;
  route.position.countA = 2;
  route.position.countB = 1;
  route.position.historyA = 0x80;
  route.position.distanceToA = 35;
  route.speedLimit = 50;
  route.speedUnit = 2;
  route.countryCode = 49;
  route.currentStreet = "Friedrichstrasse";
  route.nextStreet = "Ringstrasse";
  route.signs = {GuidanceTextItem("B 96", 3)};
  // Pairs of segment and class. Segment 2 is the current one, 4 has the manoeuvre and 5 is where
  // it ends; 5 is left out, so its class must come out as 255.
  route.namedClasses = {{2, 4}, {4, 1}};
  follower.directionText = "Berlin";
  follower.state = 1;

  updater.Update(Sample(1000, 2000));

  EXPECT_EQ(info.guidanceRunning, 1);
  EXPECT_EQ(info.followState, 1);
  EXPECT_EQ(info.hasRoute, 1);
  EXPECT_EQ(info.followedRouteId, 11);
  EXPECT_EQ(info.remainingDistance, 5300);
  EXPECT_EQ(info.remainingTime, 9);
  EXPECT_EQ(info.manoeuvreDistance, 800);
  EXPECT_EQ(info.legDistance, 800);
  EXPECT_EQ(info.manoeuvreDistanceValid, 1);
  EXPECT_EQ(info.manoeuvreFamily, 1);
  EXPECT_EQ(info.manoeuvreExit, 12);
  EXPECT_EQ(info.manoeuvreArms, 0x1101);
  EXPECT_EQ(info.manoeuvreEnd, 5);
  EXPECT_EQ(info.hasLanes, 1);
  ASSERT_EQ(info.laneCount, 2);
  EXPECT_EQ(info.lanes[0], (ManoeuvreLaneItem{1, 12, 2}));
  EXPECT_EQ(info.followingCode, 5);
  EXPECT_EQ(info.followingGap, 140);
  EXPECT_EQ(info.followingArms, 0x0109);
  EXPECT_EQ(info.manoeuvreIndex, 4);
  EXPECT_EQ(info.currentSegmentIndex, 2);
  EXPECT_EQ(info.followingIndex, 6);
  EXPECT_EQ(info.manoeuvreRoadClass, 2);
  EXPECT_EQ(info.followingRoadClass, 3);
  EXPECT_EQ(info.sideRoadsA, 2);
  EXPECT_EQ(info.sideRoadsB, 1);
  EXPECT_EQ(info.sideRoadPatternA, 0x80);
  EXPECT_EQ(info.sideRoadDistanceA, 35);
  EXPECT_EQ(info.speedLimit, 50);
  EXPECT_EQ(info.speedLimitUnit, 2);
  EXPECT_EQ(info.countryCode, 49);
  EXPECT_STREQ(info.currentStreetName, "Friedrichstrasse");
  EXPECT_STREQ(info.nextStreetName, "Ringstrasse");
  EXPECT_STREQ(info.nextDirectionText, "Berlin");
  ASSERT_NE(info.GetCurrentRoadName(), nullptr);
  EXPECT_STREQ(info.GetCurrentRoadName(), "B 96");
  EXPECT_EQ(info.roadClassCurrent, 4);
  EXPECT_EQ(info.roadClassNext, 1);
  EXPECT_EQ(info.roadClassAfter, 255) << "segment 5 carries no name";
  EXPECT_EQ(info.legPosition, MapPoint(5000, 6000));
  EXPECT_EQ(info.legPositionValid, 1);

  // However many fields one Update writes, listeners are called once, since all the writes share a
  // bracket.
  ASSERT_EQ(Notifications(), 1);
  const GuidanceChangeSet& c = Last();
  EXPECT_EQ(c.guidanceRunningChanged, 1);
  EXPECT_EQ(c.followStateChanged, 1);
  EXPECT_EQ(c.manoeuvreIndexChanged, 1);
  EXPECT_EQ(c.routePositionChanged, 1);
  EXPECT_EQ(c.legsChanged, 1);
  EXPECT_EQ(c.countryCodeChanged, 1);
  EXPECT_EQ(c.nextDirectionTextChanged, 1);

  // The same position again changes nothing that carries a flag.
  updater.Update(Sample(1000, 2000));
  // A position that changes nothing still notifies, with an empty change set. Listeners are thus
  // called at every such update and must look at the flags to save work.
  ASSERT_EQ(Notifications(), 2);
  EXPECT_EQ(Last().CountSetFlags(), 0) << Last();
  EXPECT_EQ(Last().legsChanged, 0);
}

// The junction of the next manoeuvre ends after its pass-over links, wherever the road it leads
// onto begins: a junction picture held until that road (behind unnamed links, or far ahead when
// the road was found wrongly) showed "0 m" over every manoeuvre on the way.
TEST_F(GuidanceInfoUpdaterTest, TheNextManoeuvresJunctionEndsAfterItsPassOverLinks) {
  route.SetNextManoeuvre(4, 1, 12, 0x1101, 6);
  // The wrong candidate for the end: the road led onto begins at segment 30, while the manoeuvre
  // itself ends at 6.
  route.signal.targetIndex = 30;
  updater.Update(Sample(1000, 2000));
  EXPECT_EQ(info.manoeuvreIndex, 4);
  EXPECT_EQ(info.manoeuvreEnd, 6);
}

TEST_F(GuidanceInfoUpdaterTest, DestinationAheadIsFamilyFiveNoFurtherThanTheRemainingDistance) {
  // Found but without a record means that the destination is what comes next. Its distance is the
  // smaller of 900 and 640, cut to whole hundreds: 600.
  route.position.nextManoeuvreRecord = nullptr;
  route.position.nextManoeuvreFound = 1;
  route.position.distanceToNextManoeuvre = 900;
  route.remainingDistance = 640;
  updater.Update(Sample(1000, 2000));
  EXPECT_EQ(info.manoeuvreFamily, 5);
  EXPECT_EQ(info.manoeuvreDistance, 600);
  EXPECT_EQ(info.legDistance, 600);
  EXPECT_EQ(info.manoeuvreEnd, -1);
  EXPECT_EQ(info.hasLanes, 0);

  // With neither a record nor the found mark, family 5 must go again and not linger from the
  // update before.
  route.position.nextManoeuvreFound = 0;
  updater.Update(Sample(1000, 2000));
  EXPECT_EQ(info.manoeuvreFamily, 0) << "no manoeuvre and no destination ahead";
}

// A limit the map never gave is unknown, as is an unknown one; a real limit passes with its unit.
TEST_F(GuidanceInfoUpdaterTest, ASpeedLimitNeverSetIsUnknown) {
  const struct {
    int limit;
    std::uint8_t shown;
  } cases[] = {{50, 50}, {RouteSegment::kUnsetSpeedLimit, 255}, {255, 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    route.speedLimit = c.limit;
    route.speedUnit = 2;
    updater.Update(Sample(1000, 2000));
    EXPECT_EQ(info.speedLimit, c.shown);
    // The route keeps reporting unit 2 throughout; the snapshot drops the unit together with an
    // unknown limit, so that no unit stands beside a missing number.
    EXPECT_EQ(info.speedLimitUnit, c.shown == 255 ? 0 : 2);
  }
}

TEST_F(GuidanceInfoUpdaterTest, CountryCodeOfZeroKeepsTheLastCountry) {
  route.countryCode = 48;
  updater.Update(Sample(1000, 2000));
  EXPECT_EQ(info.countryCode, 48);
  // Zero counts as no information. The stored 48 stays and no flag is raised, so listeners do not
  // see a change of country.
  route.countryCode = 0;
  updater.Update(Sample(1000, 2000));
  EXPECT_EQ(info.countryCode, 48);
  EXPECT_EQ(Last().countryCodeChanged, 0);
}

// Standing at the start, before the first fix places the car on the route: the screens read the
// whole route, its streets included.
TEST_F(GuidanceInfoUpdaterTest, ARouteNotJoinedYetGivesItsWholeTimeDistanceAndStreets) {
  // The snapshot and the leg item hold the address of this list and not a copy, so it has to stay
  // alive while they are read.
  RouteSegmentNameList streets;
  follower.state = 0;
  follower.legRecord = &streets;
  updater.Update(Sample(1000, 2000, 0));
  EXPECT_EQ(info.remainingTime, 9);
  EXPECT_EQ(info.remainingDistance, 5300);
  EXPECT_EQ(info.currentLegRecord, &streets);
  ASSERT_NE(info.GetLegItemAt(0), nullptr);
  EXPECT_EQ(info.GetLegItemAt(0)->record, &streets);
}

// A new route chosen while the car stands (or before the car is placed on it) shows nothing of
// the manoeuvres of the route it replaced: the map kept "250 m" and the old route's next road
// until the car drove off.
TEST_F(GuidanceInfoUpdaterTest, ANewRouteNotJoinedYetShowsNothingOfTheRouteItReplaced) {
  route.signal.junction.AddLaneItem({1, 12, 2});
  route.followingCode = 5;
  route.followingGap = 140;
  route.currentStreet = "Jahnstrasse";
  route.nextStreet = "Demminer Strasse";
  route.signs = {GuidanceTextItem("JAHNSTRASSE", 3)};
  route.nextSigns = {GuidanceTextItem("DEMMINER STRASSE", 3)};
  route.nextNames = {GuidanceNameItem{"DEMMINER STRASSE", 3, "", 0}};
  follower.directionText = "Demmin";
  follower.state = 1;
  // Fills every field that the new route must later clear; the two ASSERTs make sure there is
  // something to clear.
  updater.Update(Sample(1000, 2000, 0));
  ASSERT_EQ(info.manoeuvreDistanceValid, 1);
  ASSERT_STREQ(info.GetNextRoadName(), "DEMMINER STRASSE");

  // The new route: another job whose route begins where the car stands.
  otherRoute.values.routeId = 12;
  otherRoute.values.segmentCount = 30;
  otherRoute.remainingDistance = 3000;
  otherRoute.remainingTime = 6;
  otherRoute.currentStreet = "Jahnstrasse";
  otherRoute.signs = {GuidanceTextItem("JAHNSTRASSE", 3)};
  // The changed id tells the updater that this is another job; the legs alone would not.
  job.id = 2;
  job.legs = {{&otherRoute, MapPoint(7000, 8000)}};
  follower.followedRoute = &otherRoute;
  follower.followedRouteId = 12;
  // Both states in which the route is not yet joined are run in turn. The first has to clear the
  // old manoeuvre and the second must not bring it back.
  for (int state : {3, 0}) {
    SCOPED_TRACE(state);
    follower.state = state;
    updater.Update(Sample(1000, 2000, 0));
    EXPECT_EQ(info.followedRouteId, 12);
    EXPECT_EQ(info.remainingTime, 6);
    EXPECT_EQ(info.manoeuvreDistanceValid, 0);
    EXPECT_EQ(info.manoeuvreIndex, -1);
    EXPECT_EQ(info.manoeuvreFamily, 0);
    EXPECT_EQ(info.hasLanes, 0);
    EXPECT_EQ(info.laneCount, 0);
    EXPECT_EQ(info.followingCode, 0);
    EXPECT_EQ(info.targetDistanceValid, 0);
    EXPECT_EQ(info.GetNextRoadName(), nullptr);
    EXPECT_TRUE(info.typedNamesNext.empty());
    EXPECT_STREQ(info.nextStreetName, "");
    EXPECT_STREQ(info.nextDirectionText, "");
    // What lies ahead is cleared, but the street the car stands on is filled from the new route:
    // clearing all the names would leave the screen without it.
    EXPECT_STREQ(info.currentStreetName, "Jahnstrasse");
    ASSERT_NE(info.GetCurrentRoadName(), nullptr);
    EXPECT_STREQ(info.GetCurrentRoadName(), "JAHNSTRASSE");
  }
}

TEST_F(GuidanceInfoUpdaterTest, LegItemsAreRebuiltOnlyForANewJob) {
  FakeRoute third;
  otherRoute.values.revision = 8;
  otherRoute.values.segmentCount = 17;
  otherRoute.remainingTime = 31;
  // Nothing has placed the car on a leg ahead: measured from its matched point, which is still the
  // map's origin, it would be thousands of kilometres long.
  otherRoute.remainingDistance = 5763253;
  otherRoute.legLength = 24000;
  job.id = 7;
  // Three kinds of leg: the one being driven, one ahead with a route, and one whose route does not
  // exist yet. The last still gets an item with its target, with -1 for what only a route can
  // give.
  job.legs = {{&route, MapPoint(5000, 6000)}, {&otherRoute, MapPoint(9000, 9500)}, {nullptr, MapPoint(12000, 12500)}};
  follower.watched.push_back(&third);

  updater.Update(Sample(1000, 2000));
  ASSERT_EQ(info.GetLegItemCount(), 3);
  EXPECT_EQ(info.legCount, 3);
  EXPECT_EQ(info.legsAvailable, 1);
  EXPECT_EQ(info.currentLeg, 0);
  GuidanceLegItem* first = info.GetLegItemAt(0);
  GuidanceLegItem* second = info.GetLegItemAt(1);
  GuidanceLegItem* last = info.GetLegItemAt(2);
  EXPECT_EQ(first->target, MapPoint(5000, 6000));
  EXPECT_EQ(first->hasRoute, 1);
  EXPECT_EQ(second->target, MapPoint(9000, 9500));
  EXPECT_EQ(second->hasRoute, 1);
  EXPECT_EQ(second->time, 31);
  EXPECT_EQ(second->distance, 24000) << "a leg ahead counts its whole length";
  EXPECT_EQ(second->revision, 8);
  EXPECT_EQ(second->segmentCount, 17);
  EXPECT_EQ(last->valid, 1);
  EXPECT_EQ(last->hasRoute, 0);
  EXPECT_EQ(last->distance, -1);
  EXPECT_EQ(last->revision, -1);
  // The third leg has no route and adds nothing, so its unknown time does not make the whole total
  // unknown.
  EXPECT_EQ(info.GetTotalRemainingTime(), 9 + 31 + 0);

  // The same job: the items stay and nothing about the legs changed.
  updater.Update(Sample(1000, 2000));
  // The same address proves that the item was updated in place while the job id stayed at 7.
  EXPECT_EQ(info.GetLegItemAt(1), second);
  EXPECT_EQ(Last().legsChanged, 0);

  // A new job with the same number of legs replaces every item and says so.
  job.id = 8;
  job.legs = {{&route, MapPoint(5000, 6000)}, {&third, MapPoint(9100, 9600)}, {nullptr, MapPoint(12000, 12500)}};
  third.remainingTime = 4;
  // Item pointers fetched before this call belong to the old job. They must be fetched again by
  // index, as the lines below do.
  updater.Update(Sample(1000, 2000));
  EXPECT_EQ(Last().legsChanged, 1);
  ASSERT_EQ(info.GetLegItemCount(), 3);
  EXPECT_EQ(info.GetLegItemAt(1)->target, MapPoint(9100, 9600));
  EXPECT_EQ(info.GetLegItemAt(1)->time, 4);

  // A leg item's change alone reaches the listeners.
  third.remainingTime = 5;
  // Only the time of a leg ahead moved, from 4 to 5; the job and its items stay, so the flag can
  // come from nothing but the item's own change.
  updater.Update(Sample(1000, 2000));
  EXPECT_EQ(Last().legsChanged, 1);

  // No job any more: the legs go.
  provider.job = nullptr;
  updater.Update(Sample(1000, 2000));
  EXPECT_EQ(info.GetLegItemCount(), 0);
  EXPECT_EQ(info.legsAvailable, 0);
  EXPECT_EQ(info.legCount, 0);
  EXPECT_EQ(info.currentLeg, -1);
  EXPECT_EQ(info.legPositionValid, 0);
  EXPECT_EQ(Last().legsChanged, 1);
}

// The way back is added at 500 m a minute: 1000 m makes 2 minutes, so 20 becomes 22, and 250 m
// makes half a minute, rounded up to 1, so 20 becomes 21. Metres are added as they are: 250 + 5300
// stays 5550 and is not cut to hundreds again.
TEST_F(GuidanceInfoUpdaterTest, OffTheRouteAddsTheWayBackToTheRoute) {
  struct Case {
    const char* name;
    bool withRoute;
    int away;
    int routeMinutes;
    int routeMetres;
    int minutes;
    int metres;
  } cases[] = {
      {"1000 m from a 20-minute route", true, 1000, 20, 5300, 22, 6300},
      {"250 m: half a minute rounds up", true, 250, 20, 5300, 21, 5550},
      {"without a route only the way back", false, 1000, 0, 0, 2, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    follower.state = 2;
    follower.distanceFromRoute = c.away;
    follower.directionToRoute = 135;
    route.remainingTime = c.routeMinutes;
    route.remainingDistance = c.routeMetres;
    route.heading = 30;
    // Only the job stops lending the route, the follower still names it. Route time, heading and
    // segment must therefore come from the lent route, and fall back to 0 or -1 without one.
    job.legs[0].route = c.withRoute ? &route : nullptr;
    updater.Update(Sample(1000, 2000, 50, 90));
    EXPECT_EQ(info.guidanceRunning, 1);
    EXPECT_EQ(info.followState, 2);
    EXPECT_EQ(info.remainingTime, c.minutes);
    EXPECT_EQ(info.remainingDistance, c.metres);
    EXPECT_EQ(info.targetDistance, c.away);
    EXPECT_EQ(info.targetDistanceValid, 1);
    EXPECT_EQ(info.targetDirection, 135);
    // Off the route no manoeuvre is ahead, so its fields go back to the empty state although the
    // route still has one at segment 4.
    EXPECT_EQ(info.manoeuvreIndex, -1);
    EXPECT_EQ(info.manoeuvreFamily, 0);
    EXPECT_EQ(info.manoeuvreDistance, 0);
    EXPECT_EQ(info.currentFlag400, 1);
    EXPECT_EQ(info.speedLimit, 255);
    EXPECT_EQ(info.headingDeviation, c.withRoute ? 300 : 0) << "30 - 90 + 360";
    EXPECT_EQ(info.currentSegmentIndex, c.withRoute ? 2 : -1);
  }
}

// During a recalculation the job may lend a route the follower does not follow (the new version,
// still being built): its first segment is where it begins. The road named off the route stays
// the followed route's; the road strip named the street where the drive began.
TEST_F(GuidanceInfoUpdaterTest, OffTheRouteTheRoadNamedIsTheFollowedRoutes) {
  route.signs = {GuidanceTextItem("B96\\FRIEDRICH-ENGELS-RING", 3)};
  route.names = {GuidanceNameItem{"FRIEDRICH-ENGELS-RING", 3, "", 0}};
  route.nextSigns = {GuidanceTextItem("DEMMINER STRASSE", 3)};
  route.nextNames = {GuidanceNameItem{"DEMMINER STRASSE", 3, "", 0}};
  route.nextStreet = "Demminer Strasse";
  follower.state = 1;
  updater.Update(Sample(1000, 2000));
  ASSERT_STREQ(info.GetNextRoadName(), "DEMMINER STRASSE");
  ASSERT_STREQ(info.nextStreetName, "Demminer Strasse");
  // Off the route the follower sets the route's next manoeuvre back to its first segment, whose
  // road (here still the fake's) is where the route begins: no manoeuvre is ahead, and no road
  // after one is named.
  follower.state = 2;
  // The route's next signs and names are left set on purpose: the updater has to hide them because
  // of the state, not because they are empty.
  follower.distanceFromRoute = 60;
  updater.Update(Sample(1000, 2000));
  ASSERT_STREQ(info.GetCurrentRoadName(), "B96\\FRIEDRICH-ENGELS-RING");
  EXPECT_EQ(info.GetNextRoadName(), nullptr);
  EXPECT_TRUE(info.typedNamesNext.empty());
  EXPECT_STREQ(info.nextStreetName, "");

  otherRoute.values.routeId = 12;
  otherRoute.position.currentSegment = 0;
  otherRoute.signs = {GuidanceTextItem("MALZSTRASSE", 3)};
  otherRoute.names = {GuidanceNameItem{"MALZSTRASSE", 3, "", 0}};
  // The job now lends route 12 while the follower still follows 11. The names must follow the
  // follower's id, so MALZSTRASSE may not appear yet.
  job.legs = {{&otherRoute, MapPoint(5000, 6000)}};
  updater.Update(Sample(1000, 2000));
  EXPECT_EQ(info.followState, 2);
  EXPECT_EQ(info.followedRouteId, 11);
  ASSERT_NE(info.GetCurrentRoadName(), nullptr);
  EXPECT_STREQ(info.GetCurrentRoadName(), "B96\\FRIEDRICH-ENGELS-RING");
  ASSERT_EQ(info.typedNames.size(), 1u);
  EXPECT_EQ(info.typedNames[0].text, "FRIEDRICH-ENGELS-RING");

  // Once the follower follows the new route, off it too, its names are shown.
  follower.followedRoute = &otherRoute;
  follower.followedRouteId = 12;
  updater.Update(Sample(1000, 2000));
  EXPECT_STREQ(info.GetCurrentRoadName(), "MALZSTRASSE");
}

TEST_F(GuidanceInfoUpdaterTest, ArrivalOnTheLastLegMakesTheDestinationTheNextManoeuvre) {
  follower.state = 1;
  updater.Update(Sample(1000, 2000));
  // Serves only as a pointer that is not null, to show that the arrival clears it. It does not
  // point to a RouteRequestManager and must not be followed.
  info.activeRequest = reinterpret_cast<RouteRequestManager*>(&job);

  route.remainingDistance = 30;
  route.distanceToTarget = 12;
  route.values.matchSucceeded = 1;
  follower.near = 1;
  follower.reached = 1;
  // The job has a single leg, so the finished leg is also the last one; that is why
  // destinationReached is set and the follower is told true.
  follower.legFinished = true;
  updater.Update(Sample(1000, 2000));

  EXPECT_EQ(info.legFinished, 1);
  EXPECT_EQ(info.destinationReached, 1);
  EXPECT_EQ(info.hasRoute, 0);
  EXPECT_EQ(info.activeRequest, nullptr);
  EXPECT_EQ(info.manoeuvreFamily, 5);
  EXPECT_EQ(info.manoeuvreDistance, 0);
  EXPECT_EQ(info.manoeuvreDistanceValid, 0);
  EXPECT_EQ(info.remainingDistance, -1);
  EXPECT_EQ(info.guidanceRunning, 0);
  EXPECT_EQ(info.waypointReached, 1);
  EXPECT_EQ(info.inWaypointZone, 1);
  EXPECT_EQ(info.targetDistance, 12);
  EXPECT_EQ(info.targetDistanceValid, 1);
  // 30 / 35 is less than a minute but comes out as 1, so that the time does not drop to 0 while
  // there is still way to go.
  EXPECT_EQ(info.remainingTime, 1) << "30 m at 35 m a minute";
  EXPECT_TRUE(info.displayNames.empty());
  ASSERT_NE(info.GetLegItemAt(0), nullptr);
  EXPECT_EQ(info.GetLegItemAt(0)->passed, 1);
  EXPECT_EQ(info.GetLegItemAt(0)->reached, 1);
  EXPECT_EQ(follower.legsFinished, std::vector<bool>{true});
  // This fixes an order: the updater gives up the route's lock first and calls the follower
  // afterwards, which can then mark the route.
  EXPECT_EQ(route.values.arrived, 1) << "the follower marked the route while the updater let go of it";
  const GuidanceChangeSet& c = Last();
  EXPECT_EQ(c.manoeuvreFamilyChanged, 1);
  EXPECT_EQ(c.manoeuvreDistanceChanged, 1);
  EXPECT_EQ(c.guidanceRunningChanged, 1);
}

TEST_F(GuidanceInfoUpdaterTest, ALegThatIsNotTheLastOneIsHandedOn) {
  job.legs = {{&route, MapPoint(5000, 6000)}, {&otherRoute, MapPoint(9000, 9500)}};
  follower.near = 1;
  follower.reached = 1;
  follower.legFinished = true;
  updater.Update(Sample(1000, 2000));
  EXPECT_EQ(info.legFinished, 1);
  EXPECT_EQ(info.destinationReached, 0);
  // The flag handed to the follower says whether this was the last leg. False here, since a second
  // leg is waiting.
  EXPECT_EQ(follower.legsFinished, std::vector<bool>{false});

  // legFinished lasts for a single update, so whoever needs it has to look during that one.
  follower.legFinished = false;
  follower.near = follower.reached = 0;
  updater.Update(Sample(1000, 2000));
  EXPECT_EQ(info.legFinished, 0) << "cleared at the start of every update";
}

// A leg finished within the arrival distance though the arrival test never said "near" (the car on
// no destination segment: a stop-over where the car stands when guidance starts, before the route
// is followed, or across short links at the route's end): the car is at the stop, in its zone, so
// that the stop is announced as when it is reached along the route.
TEST_F(GuidanceInfoUpdaterTest, ALegFinishedWithoutTheArrivalTestsNearPutsTheCarInTheStopsZone) {
  // State 3 stands for a route not joined yet, state 1 for driving on it. near and reached stay 0
  // in both, so only the finished leg can put the car in the zone.
  for (const int state : {3, 1}) {
    SCOPED_TRACE(state);
    job.legs = {{&route, MapPoint(5000, 6000)}, {&otherRoute, MapPoint(9000, 9500)}};
    follower.state = state;
    follower.near = 0;
    follower.reached = 0;
    follower.legFinished = true;
    updater.Update(Sample(1000, 2000));
    EXPECT_EQ(info.legFinished, 1);
    EXPECT_EQ(info.inWaypointZone, 1);
    follower.legFinished = false;
    updater.Update(Sample(1000, 2000));
    EXPECT_EQ(info.inWaypointZone, 0) << "the next leg starts outside any zone";
  }
}

TEST_F(GuidanceInfoUpdaterTest, ArrivalOffTheRouteInsideTheWaypointZone) {
  follower.state = 2;
  follower.near = 1;
  follower.reached = 1;
  follower.legFinished = true;
  // In the zone the distance and direction to the target replace those to the route. The time is
  // 70 / 35 = 2 minutes, and the remaining distance is given up as unknown.
  route.distanceToTarget = 70;
  route.guidanceDirection = 12;
  updater.Update(Sample(1000, 2000));
  EXPECT_EQ(info.targetDistance, 70);
  EXPECT_EQ(info.targetDirection, 12);
  EXPECT_EQ(info.remainingTime, 2) << "70 m at 35 m a minute";
  EXPECT_EQ(info.remainingDistance, -1);
  EXPECT_EQ(info.manoeuvreFamily, 5);
  EXPECT_EQ(info.legFinished, 1);
  EXPECT_EQ(info.destinationReached, 1);
  EXPECT_EQ(follower.legsFinished, std::vector<bool>{true});
}

// After the last leg the follower has finished. The snapshot keeps that the car is at the destination
// while it is within twice the arrival radius of where it arrived or stands a little further on,
// not while it drives on beyond, and for good once it has driven off; and it keeps no distance to
// a route that is no longer followed.
TEST_F(GuidanceInfoUpdaterTest, AfterTheArrivalTheCarIsAtTheDestinationUntilItDrivesAway) {
  follower.state = 2;
  follower.distanceFromRoute = 8;
  updater.Update(Sample(1000, 2000));
  ASSERT_EQ(info.targetDistanceValid, 1) << "off the route at the start";
  follower.state = 1;
  follower.legFinished = true;
  updater.Update(Sample(1000, 2000));
  ASSERT_EQ(info.destinationReached, 1);
  EXPECT_EQ(info.atArrivalPlace, 1);
  // The place is the sample's own position, not the follower's matched point (1010, 2020). The
  // steps below are measured from here.
  EXPECT_EQ(info.arrivalPlace, MapPoint(1000, 2000));

  follower.legFinished = false;
  follower.finished = true;
  const struct {
    const char* name;
    int x;
    int speed;
    std::uint8_t there;
  } steps[] = {
      {"standing", 1000, 0, 1},          {"40 m on", 1040, 50, 1},       {"79 m on", 1079, 50, 1},
      {"85 m on", 1085, 50, 0},          {"parked 150 m on", 1150, 0, 1}, {"250 m on", 1250, 50, 0},
      {"stopped 250 m on", 1250, 0, 0},  {"back, standing", 1000, 0, 0},
  };
  // The steps build on each other, so their order matters. At 85 m the driving car is no longer
  // there, yet parking at 150 m brings the mark back. At 250 m it is lost for good: even standing
  // at the arrival place again gives 0.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    updater.Update(Sample(step.x, 2000, step.speed));
    EXPECT_EQ(info.atArrivalPlace, step.there);
    EXPECT_EQ(info.destinationReached, 1);
    EXPECT_EQ(info.targetDistanceValid, 0) << "the distance to the route measured at the start";
    EXPECT_EQ(info.targetDistance, -1);
  }

  // A new route job starts afresh.
  follower.finished = false;
  // The steps left this at 0, so it is set by hand; otherwise the check after the new job could
  // not fail.
  info.atArrivalPlace = 1;
  ++job.id;
  updater.Update(Sample(1000, 2000));
  EXPECT_EQ(info.destinationReached, 0);
  EXPECT_EQ(info.atArrivalPlace, 0);
}

TEST_F(GuidanceInfoUpdaterTest, SuspendedAndStoppedModesHoldTheSnapshotWhileFollowingGoesOn) {
  struct Case {
    const char* name;
    bool suspend;
    bool stop;
    bool withManager;
  } cases[] = {
      {"suspended", true, false, true},
      {"stopped mode", false, true, true},
      {"suspended without a routing manager", true, false, false},
      {"stopped mode after the last leg", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The updater is shared by all cases. Modes left over from the one before would hold back the
    // update that sets the starting point.
    updater.SetSuspended(0);
    updater.SetStoppedMode(0);
    follower.managerState = 1;
    route.remainingDistance = 5321;
    updater.Update(Sample(1000, 2000));
    const int notified = Notifications();
    const int followed = follower.updates;

    updater.SetSuspended(c.suspend ? 1 : 0);
    updater.SetStoppedMode(c.stop ? 1 : 0);
    follower.managerState = c.withManager ? 1 : 0;
    route.remainingDistance = 2000;
    // Moves the car and shortens the route at once. The position record has to follow, while the
    // distance must stay at 5300, so holding covers the guidance fields and not the position.
    updater.Update(Sample(1500, 2600));

    EXPECT_EQ(Notifications(), notified) << "no listener is told";
    EXPECT_EQ(info.remainingDistance, 5300) << "the snapshot keeps its last state";
    EXPECT_EQ(info.guidanceRunning, 1);
    EXPECT_EQ(info.position.mercatorX, 1500) << "the position record still follows";
    EXPECT_EQ(info.position.mercatorY, 2600);
    // Holding the snapshot does not stop the follower; only a missing routing manager does.
    EXPECT_EQ(follower.updates, followed + (c.withManager ? 1 : 0));
  }
}

TEST_F(GuidanceInfoUpdaterTest, WithoutARoutingManagerTheSnapshotIsReset) {
  updater.Update(Sample(1000, 2000));
  ASSERT_EQ(info.guidanceRunning, 1);
  info.activeRequest = reinterpret_cast<RouteRequestManager*>(&job);

  follower.managerState = 0;
  // The matched point moves in the same update that resets everything else, which shows that it is
  // still copied without a manager.
  follower.matchedPoint = MapPoint(1111, 2222);
  updater.Update(Sample(1000, 2000));
  EXPECT_EQ(info.guidanceRunning, 0);
  EXPECT_EQ(info.followedRouteId, 0);
  EXPECT_EQ(info.hasRoute, 0);
  EXPECT_EQ(info.legsAvailable, 0);
  EXPECT_EQ(info.activeRequest, nullptr);
  EXPECT_EQ(info.remainingDistance, -1);
  EXPECT_EQ(info.remainingTime, -1);
  // The reset value of the road class is 7, neither 0 nor -1, so a check for "no class" has to use
  // it.
  EXPECT_EQ(info.manoeuvreRoadClass, 7);
  EXPECT_EQ(info.manoeuvreIndex, -1);
  EXPECT_EQ(info.manoeuvreFamily, 0);
  EXPECT_EQ(info.currentStreetName[0], 0);
  EXPECT_EQ(info.matchedPosition.mercatorX, 1111);
  EXPECT_EQ(follower.updates, 1) << "nothing is followed without a manager";
  EXPECT_EQ(Last().guidanceRunningChanged, 1);
  EXPECT_EQ(Last().followedRouteIdChanged, 1);
  EXPECT_EQ(Last().remainingDistanceChanged, 1);
}

TEST_F(GuidanceInfoUpdaterTest, WithoutAJobProviderOnlyThePositionRecordsChange) {
  follower.provider = nullptr;
  updater.Update(Sample(1000, 2000));
  EXPECT_EQ(Notifications(), 0);
  EXPECT_EQ(info.positionValid, 1);
  EXPECT_EQ(info.position.mercatorX, 1000);
  EXPECT_EQ(info.position.fixKind, 2);
  EXPECT_EQ(info.position.latitudeValid, 1);
  EXPECT_EQ(info.matchedPosition.latitudeValid, 0);
  // Without a provider Update returns before it takes the update lock or opens a bracket, so the
  // new position reaches no listener by itself.
  EXPECT_EQ(updateLock.taken, 0);
}

TEST_F(GuidanceInfoUpdaterTest, RulesRunInOrderInsideTheUpdateAndTheRepeatRequestEndsWithIt) {
  std::vector<int> log;
  auto* first = new RecordingRule(&log, 1, &tracker);
  auto* second = new RecordingRule(&log, 2, &tracker);
  updater.AddRule(first);
  updater.AddRule(second);
  tracker.RequestRepeat();
  updater.Update(Sample(1000, 2000));
  EXPECT_EQ(log, (std::vector<int>{1, 2}));
  EXPECT_TRUE(first->sawRepeat);
  EXPECT_EQ(first->sawLockDepth, 1) << "rules run inside the update bracket";
  // A request lives for one update, used or not. If it stayed, a rule could repeat its text much
  // later, when it no longer fits.
  EXPECT_FALSE(tracker.IsRepeatRequested()) << "cleared even though no rule used it";
  EXPECT_EQ(updateLock.holds, 0);
  // The lock is taken once for the whole update, the rules included, and not once for each step.
  EXPECT_EQ(updateLock.taken, 1);
}

// Asks for a repeat while the rules run, as the user-interface thread may, in the update given.
class RepeatAskingRule : public GuidanceRule {
 public:
  RepeatAskingRule(AnnouncementTracker* tracker, int askAt) : tracker_(tracker), askAt_(askAt) {}
  int Execute(GuidanceInfo*, const PositionSample&) override {
    // Counts before it compares, so askAt starts at 1 and the request is made in that update
    // alone.
    if (++updates_ == askAt_) tracker_->RequestRepeat();
    return 1;
  }

 private:
  AnnouncementTracker* tracker_;
  int askAt_;
  int updates_ = 0;
};

// The rule that spoke last: counts the updates that ask it to speak again.
class RepeatedRule : public GuidanceRule {
 public:
  explicit RepeatedRule(AnnouncementTracker* tracker) : tracker_(tracker) {}
  int Execute(GuidanceInfo*, const PositionSample&) override {
    // True only if the tracker has this rule recorded as the last one that spoke, which is why the
    // test calls Record first.
    if (tracker_->IsRepeatFor(this)) ++repeats;
    return 1;
  }
  int repeats = 0;

 private:
  AnnouncementTracker* tracker_;
};

TEST_F(GuidanceInfoUpdaterTest, ARepeatAskedForWhileTheRulesRunIsSaidOnceInTheNextUpdate) {
  auto* asking = new RepeatAskingRule(&tracker, 2);
  auto* repeated = new RepeatedRule(&tracker);
  // The asking rule has to be added first. It then runs before the repeated rule in the same
  // update, which would catch the request at once if the updater had not fixed its requests before
  // the rules run.
  updater.AddRule(asking);
  updater.AddRule(repeated);
  tracker.Record(repeated);
  updater.Update(Sample(1000, 2000));
  updater.Update(Sample(1000, 2000));
  EXPECT_EQ(repeated->repeats, 0) << "asked for after the update took the requests";
  EXPECT_TRUE(tracker.IsRepeatRequested()) << "left standing for the next update";
  // The third update of the test takes the request and repeats once; the fourth and fifth find
  // none, so the count stays at 1.
  for (int i = 0; i < 3; ++i) updater.Update(Sample(1000, 2000));
  EXPECT_EQ(repeated->repeats, 1) << "one request, one repeat";
  EXPECT_FALSE(tracker.IsRepeatRequested());
}

TEST_F(GuidanceInfoUpdaterTest, SyncWaitsForTheUpdateLock) {
  // Takes the update lock and gives it back. Since an update holds that lock while it works, Sync
  // returns only once a running one has ended.
  updater.Sync();
  EXPECT_EQ(updateLock.taken, 1);
  EXPECT_EQ(updateLock.holds, 0);
}

TEST_F(GuidanceInfoUpdaterTest, SettingsAreReadAtStartAndTheCountryWrittenAtShutdown) {
  MemorySettings settings;
  settings.values["StoppedMode"] = 5;
  settings.values["CountryCode"] = 43;
  updater.SetSettingsStore(&settings);

  updater.LoadSettings();
  EXPECT_EQ(updater.GetStoppedMode(), 1) << "any non-zero value is stopped mode";
  EXPECT_EQ(info.countryCode, 43);
  EXPECT_EQ(info.changes.countryCodeChanged, 1);
  EXPECT_EQ(follower.info, &info) << "the follower gets the snapshot";

  updater.SetStoppedMode(0);
  EXPECT_EQ(settings.values["StoppedMode"], 0u);
  // The repeated call with the same value is the one write counted below: SetStoppedMode stores
  // each time, changed or not, while the two updates add no write.
  const int writesBefore = settings.writes;
  updater.SetStoppedMode(0);
  updater.Update(Sample(1000, 2000));
  route.countryCode = 420;
  updater.Update(Sample(1000, 2000));
  EXPECT_EQ(settings.values["CountryCode"], 43u) << "the country is written only at shutdown";
  EXPECT_EQ(settings.writes, writesBefore + 1);

  // Saving writes the country last seen, 420, and also detaches the follower, so this belongs at
  // the end of the updater's use.
  updater.SaveSettings();
  EXPECT_EQ(settings.values["CountryCode"], 420u);
  EXPECT_EQ(follower.info, nullptr) << "the follower lets go of the snapshot";
}

TEST_F(GuidanceInfoUpdaterTest, WithoutASettingsStoreNothingIsReadOrWritten) {
  info.countryCode = 31;
  updater.LoadSettings();
  // The mode still takes effect in memory; without a store it is merely not kept.
  updater.SetStoppedMode(1);
  updater.SaveSettings();
  EXPECT_EQ(info.countryCode, 31);
  EXPECT_EQ(updater.GetStoppedMode(), 1);
  EXPECT_EQ(follower.info, nullptr);
}

TEST_F(GuidanceInfoUpdaterTest, ModesAndRepeatRequestsFromAnotherThreadWhileUpdating) {
  std::atomic<bool> stop{false};
  std::thread ui([&] {
    for (int i = 0; !stop.load(); ++i) {
      // Both modes are off in 8 of every 15 rounds, so updates that write and updates that hold
      // back alternate at random with the main thread.
      updater.SetSuspended(static_cast<std::uint8_t>(i % 3 == 0));
      updater.SetStoppedMode(static_cast<std::uint8_t>(i % 5 == 0));
      tracker.RequestRepeat();
    }
  });
  // Nothing is checked inside the loop, because whether a given update was held depends on timing.
  for (int i = 0; i < 500; ++i) updater.Update(Sample(1000 + i, 2000));
  stop.store(true);
  ui.join();
  // Only after the join do these values last. The final update then runs with both modes off, must
  // publish its position and takes whatever repeat request the other thread left.
  updater.SetSuspended(0);
  updater.SetStoppedMode(0);
  updater.Update(Sample(2000, 2000));
  EXPECT_EQ(info.position.mercatorX, 2000);
  EXPECT_EQ(info.remainingDistance, 5300);
  EXPECT_FALSE(tracker.IsRepeatRequested());
}
