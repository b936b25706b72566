// Manoeuvre announcements end to end: positions replayed through the snapshot updater with the
// twelve snapshot rules over a scripted route, and what the voice output is handed.
#include <gtest/gtest.h>

#include <vector>

#include "guidance/GuidanceInfo.h"
#include "guidance/notices/AnnouncementTracker.h"
#include "guidance/snapshot/GuidanceInfoUpdater.h"
#include "support/GuidanceRuleSet.h"
#include "support/SnapshotFakes.h"
#include "support/SnapshotTestSupport.h"

namespace {

// The road ahead: a right turn (exit 12 of a junction with arms at 0, 8 and 12) at segment 4, and
// 100 m after it a left turn (exit 4, arms 0, 4 and 8) onto a class-2 road.
class ManoeuvreAnnouncementTest : public ::testing::Test {
 protected:
  ManoeuvreAnnouncementTest() {
    info.lock = &snapshotLock;
    info.AddListener(&recorder);

    route.values.routeId = 21;
    route.values.revision = 1;
    route.values.segmentCount = 12;
    route.values.activeRoute = 1;
    route.position.currentSegment = 2;
    route.position.followingManoeuvre = 6;
    route.SetNextManoeuvre(4, 1, 12, 0x1101, 5);
    route.followingCode = 5;
    route.followingGap = 100;
    route.followingFamily = 1;
    route.followingExit = 4;
    route.followingArms = 0x0111;
    route.followingKind = 2;

    job.legs = {{&route, MapPoint(9000, 9000)}};
    provider.job = &job;
    follower.provider = &provider;
    follower.followedRouteId = 21;
    follower.matchCount = 0;

    updater.SetGuidanceInfo(&info);
    updater.SetFollower(&follower);
    updater.SetTracker(&tracker);
    rules.AddTo(updater, &tracker);
  }

  void SetRoadClasses(int manoeuvreClass, int currentClass) {
    route.nextKind = manoeuvreClass;
    route.currentKind = currentClass;
  }

  // One position with the manoeuvre dist metres ahead along the route.
  void DriveAt(int dist, int speed, std::uint32_t tick = 0) {
    route.position.distanceToNextManoeuvre = dist;
    route.remainingDistance = dist + 3000;
    recorder.tag = dist;
    PositionSample s;
    s.mapPosition = MapPoint(1000, 2000);
    s.speed = static_cast<std::int16_t>(speed);
    s.heading = 90;
    s.headingValid = 1;
    s.fixValid = 1;
    s.tick = tick;
    updater.Update(s);
  }

  NoticeRecorder recorder;
  RecursiveTestLock snapshotLock;
  GuidanceInfo info;
  AnnouncementTracker tracker;
  FakeRoute route;
  FakeRouteJob job;
  FakeJobProvider provider;
  FakeFollower follower;
  GuidanceRuleSet rules;
  GuidanceInfoUpdater updater;
};

struct Stage {
  int dist;  // raw distance at which it is heard first
  int kind;
  int subCode;
  int type;
  int distanceKm;
  int linkedKind;  // -1 none
};

std::ostream& operator<<(std::ostream& os, const Stage& s) {
  return os << "stage{dist " << s.dist << " kind " << s.kind << " sub " << s.subCode << "}";
}

}  // namespace

// A class-0 approach at 80 km/h: the reaction distance is 200 + 64 = 264 m, the far threshold
// 2 x 2400 m; the stages follow at m = 2400, 1049 and 125 (raw 2664, 1313 and 389 m).
TEST_F(ManoeuvreAnnouncementTest, ApproachAnnouncesFarThenInThreeStages) {
  struct Case {
    const char* name;
    int manoeuvreClass;
    int speed;
    int from;
    std::vector<Stage> stages;
    std::vector<int> announcementStages;  // announcementStage at the stage updates
  } cases[] = {
      {"class 0 at 80 km/h",
       0,
       80,
       6000,
       {{6000, 32, 29, 0, 6, -1}, {2664, 2, 2, 1, 0, -1}, {1313, 2, 15, 1, 0, 5}, {389, 2, 1, 1, 0, 5}},
       {0, 1, 2, 3}},
      // Class 3 has no first window: the far threshold is 2 x 325 m, then two stages.
      {"class 3 at 50 km/h", 3, 50, 1500, {{1500, 32, 20, 0, 1, -1}, {380, 2, 8, 1, 0, 5}, {100, 2, 1, 1, 0, 5}}, {0, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.heard.clear();
    SetRoadClasses(c.manoeuvreClass, c.manoeuvreClass);
    std::vector<int> stagesSeen;
    for (int dist = c.from; dist >= 0; --dist) {
      const std::size_t before = recorder.heard.size();
      DriveAt(dist, c.speed);
      if (recorder.heard.size() != before) stagesSeen.push_back(info.announcementStage);
    }
    ASSERT_EQ(recorder.heard.size(), c.stages.size());
    for (std::size_t i = 0; i < c.stages.size(); ++i) {
      const Stage& want = c.stages[i];
      const HeardNotice& got = recorder.heard[i];
      SCOPED_TRACE(want);
      EXPECT_EQ(got.tag, want.dist) << got;
      EXPECT_EQ(got.kind, want.kind) << got;
      EXPECT_EQ(got.subCode, want.subCode) << got;
      EXPECT_EQ(got.type, want.type) << got;
      EXPECT_EQ(got.distanceKm, want.distanceKm) << got;
      if (want.linkedKind >= 0) {
        EXPECT_EQ(got.linkedKind, want.linkedKind) << got;
        EXPECT_EQ(got.linkedType, 1) << got;
      }
    }
    EXPECT_EQ(stagesSeen, c.announcementStages);
    // The next manoeuvre moves on: a new approach for the next test case.
    route.position.nextManoeuvre += 10;
    route.values.revision += 1;
  }
}

// Right after a turn the road of the next manoeuvre may still be being read: its first two stages
// wait for it (a stage said before it would name no road, and the next one the road), the last
// stage never waits. Class 3 at 50 km/h: far at 1500 m, second stage at 380 m, last at 100 m.
TEST_F(ManoeuvreAnnouncementTest, TheEarlierStagesWaitForTheRoadOfTheManoeuvre) {
  struct Case {
    const char* what;
    int knownFrom;  // the road is known from this distance on (-1: never)
    std::vector<int> heardAt;
  } cases[] = {
      {"the road known all along", 1500, {1500, 380, 100}},
      {"the road known 10 m into the second window", 370, {1500, 370, 100}},
      {"the road never known", -1, {1500, 100}},
  };
  SetRoadClasses(3, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    recorder.heard.clear();
    for (int dist = 1500; dist >= 0; --dist) {
      route.nextRoadPending = dist > c.knownFrom;
      DriveAt(dist, 50);
    }
    std::vector<int> heardAt;
    for (const HeardNotice& n : recorder.heard) heardAt.push_back(n.tag);
    EXPECT_EQ(heardAt, c.heardAt);
    route.position.nextManoeuvre += 10;
    route.values.revision += 1;
  }
  route.nextRoadPending = false;
}

// A fix a second: the last announcement comes at the last fix before its window begins (m =
// ThirdWindowHigh), not at the first fix inside it, which would be up to a second's drive late.
TEST_F(ManoeuvreAnnouncementTest, TheLastStageStartsBeforeItsWindowIsPassedBetweenTwoFixes) {
  struct Case {
    int roadClass;
    int speed;
    int windowEdge;  // raw metres where m reaches the last window: its high end + reaction distance
  } cases[] = {{7, 120, 25 + 96 + 15}, {7, 130, 25 + 104 + 15}, {2, 50, 65 + 40 + 15}, {4, 90, 40 + 72 + 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "class " << c.roadClass << " at " << c.speed << " km/h");
    SetRoadClasses(c.roadClass, c.roadClass);
    route.position.nextManoeuvre += 10;
    recorder.heard.clear();
    const int step = c.speed * 1000 / 3600;
    int last = -1;
    std::uint32_t tick = 1000;
    for (int dist = 600; dist >= 0; dist -= step, tick += 1000) {
      DriveAt(dist, c.speed, tick);
      if (!recorder.heard.empty() && recorder.heard.back().subCode == 1 && last < 0) last = dist;
    }
    ASSERT_GE(last, 0) << "no last announcement";
    EXPECT_GE(last, c.windowEdge) << "heard after the window had begun";
    EXPECT_LT(last, c.windowEdge + step) << "heard more than a fix early";
    EXPECT_GE(last * 3.6 / c.speed, 3.99) << "seconds of warning";
  }
}

TEST_F(ManoeuvreAnnouncementTest, FirstStageHasNoFollowUpAndLaterStagesLinkTheCloseTurn) {
  SetRoadClasses(0, 0);
  for (int dist = 3000; dist >= 1000; --dist) DriveAt(dist, 80);
  ASSERT_EQ(recorder.heard.size(), 2u);
  EXPECT_EQ(recorder.heard[0].subCode, 2);
  EXPECT_EQ(recorder.heard[0].linkedKind, -1) << "no follow-up to a first announcement";
  EXPECT_EQ(recorder.heard[1].subCode, 15);
  EXPECT_EQ(recorder.heard[1].linkedKind, 5) << recorder.heard[1];
  EXPECT_EQ(recorder.heard[1].linkedSubCode, 0);

  // Once the following turn lies beyond its follow-up gap (350 m for class 2) it is not linked.
  route.followingGap = 400;
  for (int dist = 999; dist >= 0; --dist) DriveAt(dist, 80);
  ASSERT_EQ(recorder.heard.size(), 3u);
  EXPECT_EQ(recorder.heard[2].subCode, 1);
  EXPECT_EQ(recorder.heard[2].linkedKind, -1) << recorder.heard[2];
}

TEST_F(ManoeuvreAnnouncementTest, FarManoeuvreShowsStraightOnWithItsCodeAsFollowingAndTheDistanceOnlyFalls) {
  SetRoadClasses(0, 0);
  DriveAt(3000, 80);
  EXPECT_EQ(info.manoeuvreFamily, 1);
  EXPECT_EQ(info.manoeuvreExit, 8);
  EXPECT_EQ(info.manoeuvreArms, 257);
  EXPECT_EQ(info.followingCode, 2) << "the real turn, coarse code right";
  EXPECT_EQ(info.manoeuvreDistance, 3000);
  EXPECT_EQ(info.announcementRange, 1049);

  DriveAt(1400, 80);
  EXPECT_EQ(info.manoeuvreExit, 8) << "beyond 1049 m once the reaction distance is taken off";
  DriveAt(1300, 80);
  EXPECT_EQ(info.manoeuvreExit, 12) << "near: the real picture";
  EXPECT_EQ(info.followingCode, 5);
  EXPECT_EQ(info.manoeuvreDistance, 1300);
  DriveAt(1350, 80);
  EXPECT_EQ(info.manoeuvreDistance, 1300) << "the shown distance never grows for the same manoeuvre";
  DriveAt(1300, 0);
  EXPECT_EQ(info.manoeuvreExit, 12) << "slowing down does not bring the straight-on arrow back";
}

// The screens show the distance still to drive: waiting at a light before the turn, at any speed
// and road class, the distance left stays on the screen and does not read "0 m".
TEST_F(ManoeuvreAnnouncementTest, TheShownDistanceIsWhatIsLeftToDrive) {
  struct Case {
    int roadClass;
    int dist;
    int speed;
  } cases[] = {{2, 15, 0}, {2, 40, 30}, {0, 150, 0}, {0, 600, 120}, {7, 5, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "class " << c.roadClass << " at " << c.dist << " m, " << c.speed << " km/h");
    SetRoadClasses(c.roadClass, c.roadClass);
    route.position.nextManoeuvre += 10;  // a fresh manoeuvre for each case
    for (int second = 0; second < 30; ++second) DriveAt(c.dist, c.speed);
    EXPECT_EQ(info.manoeuvreDistance, c.dist);
    EXPECT_EQ(info.manoeuvreDistanceValid, 1);
  }
}

TEST_F(ManoeuvreAnnouncementTest, FarAnnouncementKilometresAreRoundedCoarserWithDistance) {
  struct Case {
    int metres;
    int km;
  } cases[] = {{899, 0}, {900, 1}, {49700, 50}, {51600, 50}, {120600, 120}, {436600, 440}, {1234000, 1200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.metres);
    EXPECT_EQ(AnnouncementComposerRule::FarKilometres(c.metres), c.km);
  }

  SetRoadClasses(0, 0);
  DriveAt(51600 + 264, 80);
  ASSERT_EQ(recorder.heard.size(), 1u);
  EXPECT_EQ(recorder.heard[0].kind, 32);
  EXPECT_EQ(recorder.heard[0].distanceKm, 50);
  EXPECT_EQ(recorder.heard[0].subCode, 53);
}

TEST_F(ManoeuvreAnnouncementTest, FarAnnouncementIsMadeOncePerManoeuvre) {
  SetRoadClasses(0, 0);
  DriveAt(9000, 80);
  DriveAt(8000, 80);
  DriveAt(7000, 80);
  EXPECT_EQ(recorder.heard.size(), 1u);
  // A recalculated route (new revision) may announce it again.
  route.values.revision = 2;
  DriveAt(6500, 80);
  ASSERT_EQ(recorder.heard.size(), 2u);
  EXPECT_EQ(recorder.heard[1].kind, 32);
}

TEST_F(ManoeuvreAnnouncementTest, SideRoadsBeforeTheTurnAreCountedInTheLastStage) {
  // Class 2 at 30 km/h: third window [0, 65], final threshold 20 m, side-road minimum 25 m.
  struct Case {
    const char* name;
    int sideRoads;
    int sideRoadDistance;  // from the vehicle to the first side road
    int expectedSubCode;   // 0: held back at the first update of the window
  } cases[] = {
      {"no side road", 0, 0, 1},
      {"one side road just before the turn", 1, 90, 44},
      {"two side roads", 2, 90, 45},
      {"side road far before the turn holds the announcement", 1, 40, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetRoadClasses(2, 2);
    route.position.countA = static_cast<std::uint8_t>(c.sideRoads);
    route.position.distanceToA = c.sideRoadDistance;
    route.position.nextManoeuvre += 10;  // a fresh manoeuvre for each case
    recorder.heard.clear();
    // reaction 24 + 15 = 39 m: m = 65 at 104 m.
    DriveAt(105, 30);
    DriveAt(104, 30);
    if (c.expectedSubCode == 0) {
      EXPECT_TRUE(recorder.heard.empty() || recorder.heard.back().tag != 104);
    } else {
      ASSERT_FALSE(recorder.heard.empty());
      EXPECT_EQ(recorder.heard.back().tag, 104);
      EXPECT_EQ(recorder.heard.back().subCode, c.expectedSubCode);
    }
  }
}

TEST_F(ManoeuvreAnnouncementTest, TurnBackRequestRepeatsEveryThirtyUpdates) {
  // Turning back (exit 0) marked with flag 0x200: from the last stage on the request comes every
  // 30 updates while the vehicle keeps driving.
  route.SetNextManoeuvre(4, 1, 0, 0x0101, 5);
  route.nextFlag200 = true;
  SetRoadClasses(4, 4);
  for (int dist = 300; dist >= 60; --dist) DriveAt(dist, 30);
  for (int i = 0; i < 61; ++i) DriveAt(60, 30);
  std::vector<HeardNotice> requests;
  for (const HeardNotice& h : recorder.heard) {
    if (h.subCode == 51) requests.push_back(h);
  }
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].tag, 79) << "with the last stage (m = 40)";
  EXPECT_EQ(requests[0].kind, 7);
  EXPECT_EQ(requests[1].update - requests[0].update, 30);
  EXPECT_EQ(requests[2].update - requests[1].update, 30);
}

TEST_F(ManoeuvreAnnouncementTest, RepeatReplaysOnlyTheRuleThatSpokeLast) {
  // The composer spoke last: a repeat gives its announcement again with the current distance.
  SetRoadClasses(0, 0);
  for (int dist = 1400; dist >= 1000; --dist) DriveAt(dist, 80);
  ASSERT_EQ(tracker.GetLastRule(), rules.composer);
  recorder.heard.clear();
  tracker.RequestRepeat();
  DriveAt(999, 80);
  ASSERT_EQ(recorder.heard.size(), 1u);
  EXPECT_EQ(recorder.heard[0].notice, &rules.composer->GetNoticeRecord());
  EXPECT_EQ(recorder.heard[0].subCode, 12) << "distance code of 735 m";
  EXPECT_FALSE(tracker.IsRepeatRequested());
  DriveAt(998, 80);
  EXPECT_EQ(recorder.heard.size(), 1u) << "one repeat per request";

  // Waiting for guidance, the vehicle approaches the route: the approach notice speaks after
  // three updates, and a repeat replays it, not the composer.
  follower.state = 0;
  follower.matchCount = 4;
  follower.distanceFromRoute = 500;
  info.targetDistance = 500;
  recorder.heard.clear();
  for (int i = 0; i < 5; ++i) DriveAt(998, 80);
  ASSERT_EQ(info.approaching, 1);
  ASSERT_EQ(recorder.heard.size(), 1u);
  EXPECT_EQ(recorder.heard[0].type, 6);
  EXPECT_EQ(recorder.heard[0].subCode, 59);
  ASSERT_EQ(tracker.GetLastRule(), rules.approachNotice);
  recorder.heard.clear();
  tracker.RequestRepeat();
  DriveAt(998, 80);
  ASSERT_EQ(recorder.heard.size(), 1u);
  EXPECT_EQ(recorder.heard[0].notice, &rules.approachNotice->GetNoticeRecord());
  EXPECT_EQ(recorder.heard[0].subCode, 59);
  EXPECT_FALSE(tracker.IsRepeatRequested());
}

TEST_F(ManoeuvreAnnouncementTest, NewRouteLowersTheFarThreshold) {
  // Class 0: 2 x 2400 m normally, trunc(2400 x 1.3) = 3120 m in the update of a new route.
  struct Case {
    const char* name;
    std::uint8_t newRoute;
    int dist;
    bool far;
  } cases[] = {{"plain, 3500 m", 0, 3500, false}, {"new route, 3500 m", 1, 3500, true}, {"new route, 3100 m", 1, 3100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetRoadClasses(0, 0);
    route.position.nextManoeuvre += 10;
    route.values.revision += 1;
    recorder.heard.clear();
    follower.newRouteByte = c.newRoute;
    DriveAt(c.dist, 80);
    EXPECT_EQ(info.newRoute, c.newRoute);
    const bool far = !recorder.heard.empty() && recorder.heard.back().kind == 32;
    EXPECT_EQ(far, c.far);
  }
}

TEST_F(ManoeuvreAnnouncementTest, FinishedLegIsAnnouncedWhenFollowingEnds) {
  SetRoadClasses(2, 2);
  DriveAt(200, 30);
  follower.state = 3;
  follower.near = 1;
  follower.reached = 1;
  follower.legFinished = true;
  recorder.heard.clear();
  DriveAt(20, 30);
  ASSERT_EQ(recorder.heard.size(), 1u);
  EXPECT_EQ(recorder.heard[0].kind, 26);
  EXPECT_EQ(recorder.heard[0].subCode, 1);
  EXPECT_EQ(info.destinationReached, 1);
}

TEST_F(ManoeuvreAnnouncementTest, GrowingDistanceOnARoundaboutSegmentStartsTheStagesAgain) {
  // Class 4 at 30 km/h: second window [50, 225]; reaction 39 m.
  SetRoadClasses(4, 4);
  route.flag80000 = true;
  for (int dist = 300; dist >= 200; --dist) DriveAt(dist, 30);
  ASSERT_EQ(recorder.heard.size(), 1u) << "second stage at m = 225";
  recorder.heard.clear();
  DriveAt(205, 30);  // grew by 5 m: nothing
  EXPECT_TRUE(recorder.heard.empty());
  DriveAt(215, 30);  // grew by more than 8 m over the last raw distance
  ASSERT_EQ(recorder.heard.size(), 1u) << "the stage is said again";
  EXPECT_EQ(recorder.heard[0].subCode, 5) << "distance code of the least distance, 161 m";

  route.flag80000 = false;
  recorder.heard.clear();
  DriveAt(240, 30);
  EXPECT_TRUE(recorder.heard.empty()) << "elsewhere a growing distance changes nothing";
}
