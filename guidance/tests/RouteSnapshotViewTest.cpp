// The snapshot updater's view of a real route object, alone and through an update.
#include <gtest/gtest.h>

#include <memory>

#include "guidance/GuidanceInfo.h"
#include "guidance/snapshot/GuidanceInfoUpdater.h"
#include "guidance/snapshot/RouteSnapshotView.h"
#include "routing/Route.h"
#include "routing/RouteSection.h"
#include "routing/tests/support/RouteFixture.h"
#include "support/SnapshotFakes.h"
#include "support/SnapshotTestSupport.h"

namespace {

// Three 100 m segments eastwards; the first carries its names (class 3, "Hauptstrasse") and a
// 50 km/h limit; one section in Germany with limits in km/h. The links after the first are 1200 m
// from the end of the leg.
class RouteSnapshotViewTest : public ::testing::Test {
 protected:
  // Fills the route in the order its parts depend on: segments, then the section spanning indexes
  // 0 to 2, then the details of segment 0. The values 77, 4, 1 and 5 differ from one another so
  // that a mixed-up field shows.
  RouteSnapshotViewTest() : route(5, nullptr, nullptr), view(&route, true) {
    route.AddSegment(MakeSegment({101, {Pt(0, 0), Pt(100, 0)}, 20, 13}));
    route.AddSegment(MakeSegment({102, {Pt(100, 0), Pt(200, 0)}, 18, 12}));
    route.AddSegment(MakeSegment({103, {Pt(200, 0), Pt(300, 0)}, 16, 11}));
    auto section = std::make_unique<RouteSection>(0, 2);
    section->countryCode = 49;
    section->speedUnit = RouteSection::kKmh;
    route.AddSection(std::move(section));
    RouteSegment* first = route.GetSegmentAt(0);
    first->speedLimit = 50;
    first->nameData.SetClass(3);
    first->nameData.SetOwnName("Hauptstrasse");
    first->flags.SetFlag8000(true);
    route.routeRef = 77;
    route.revision = 4;
    route.routeKind = 1;
    route.jobNumber = 5;
    route.position.currentSegment = 0;
    // Halfway along the first segment, 50 m before its end.
    route.position.matchedPoint = Pt(50, 0);
  }

  // Declared before the view, which keeps a pointer to it, so the route is built first and
  // destroyed last.
  Route route;
  RouteSnapshotView view;
};

// Lends the view of its one route.
class ViewJob : public SnapshotRouteJob {
 public:
  explicit ViewJob(RouteSnapshotView* view) : view_(view) {}
  // The same number as the route's jobNumber in the fixture.
  std::int32_t GetJobId() override { return 5; }
  MapPoint GetCurrentTarget() override { return MapPoint(300, 0); }
  int GetLegCount() override { return 1; }
  int GetCurrentLegIndex() override { return 0; }
  void GetLegTargets(std::vector<MapPoint>* targets) override { targets->push_back(MapPoint(300, 0)); }
  SnapshotRoute* LendCurrentRoute(SnapshotRouteUser*) override { return view_; }
  // The single leg and the current route are one and the same view; another leg index gets null.
  SnapshotRoute* LendLegRoute(int leg, SnapshotRouteUser*) override { return leg == 0 ? view_ : nullptr; }
  // The view belongs to the fixture and was only lent, so there is nothing to release.
  void TakeBackRoute(SnapshotRoute*, SnapshotRouteUser*) override {}
  void LetGo() override {}

 private:
  RouteSnapshotView* view_;
};

}  // namespace

TEST_F(RouteSnapshotViewTest, ForwardsTheRouteUnderTheSnapshotNames) {
  // The snapshot's names differ from the route's: routeRef comes out as routeId, routeKind as
  // modeValue and jobNumber as indexValue.
  const SnapshotRouteValues v = view.GetValues();
  EXPECT_EQ(v.routeId, 77);
  EXPECT_EQ(v.revision, 4);
  EXPECT_EQ(v.modeValue, 1);
  EXPECT_EQ(v.indexValue, 5);
  EXPECT_EQ(v.segmentCount, 3);
  EXPECT_EQ(v.activeRoute, 1);
  EXPECT_EQ(v.trafficRoute, 0);
  // trafficRoute is worked out from the message id at each GetValues call. The copy in v was taken
  // earlier and keeps its 0.
  route.trafficMessageId = 812;
  EXPECT_EQ(view.GetValues().trafficRoute, 1);

  // Despite its name this returns the country code of the section the vehicle is in.
  EXPECT_EQ(view.GetCurrentWaypointValue(), 49);
  int limit = 0;
  int unit = 0;
  // The two results come from different objects: the limit from the segment, the unit from the
  // section around it.
  EXPECT_TRUE(view.GetCurrentSegmentInfo(&limit, &unit));
  EXPECT_EQ(limit, 50);
  EXPECT_EQ(unit, RouteSection::kKmh);
  EXPECT_EQ(view.GetNamedSegmentClass(0), 3);
  EXPECT_EQ(view.GetNamedSegmentClass(1), 255) << "names not loaded";
  // Valid indexes are 0 to 2. One past the end gives the same 255 as a segment without names, so a
  // caller cannot tell the two apart.
  EXPECT_EQ(view.GetNamedSegmentClass(3), 255) << "no such segment";
  char text[97];
  ASSERT_TRUE(view.GetCurrentStreetName(text, sizeof text));
  EXPECT_STREQ(text, "Hauptstrasse");
  // 50 m are left on the first segment, and its end is 1200 m from the end of the leg: 50 + 1200 =
  // 1250.
  EXPECT_EQ(view.GetRemainingDistance(Pt(50, 0)), 1250);
  EXPECT_EQ(view.GetPosition().remainingValid, 1);
  EXPECT_EQ(view.GetFollowingManoeuvreKind(), 7) << "nothing analysed ahead reads as no class";
}

TEST_F(RouteSnapshotViewTest, ARealRouteReachesTheSnapshot) {
  // The listener and the lock are declared before info, so both outlive the snapshot that points
  // at them.
  RecordingListener listener;
  RecursiveTestLock lock;
  GuidanceInfo info;
  info.lock = &lock;
  info.AddListener(&listener);
  ViewJob job(&view);
  FakeJobProvider provider;
  provider.job = &job;
  FakeFollower follower;
  follower.provider = &provider;
  follower.matchedPoint = Pt(50, 0);
  // Equal to the fixture's routeRef, so the follower and the lent view speak of the same route.
  follower.followedRouteId = 77;
  GuidanceInfoUpdater updater;
  updater.SetGuidanceInfo(&info);
  updater.SetFollower(&follower);

  PositionSample sample;
  // The raw position lies 3 m beside the road, while the follower's matched point is on it.
  sample.mapPosition = Pt(50, 3);
  sample.heading = 90;
  sample.headingValid = 1;
  sample.speed = 40;
  updater.Update(sample);

  // Not the 1250 that the view gives for the matched point in the test above; the two expectations
  // are separate.
  EXPECT_EQ(info.remainingDistance, 1200);
  EXPECT_EQ(info.countryCode, 49);
  EXPECT_EQ(info.speedLimit, 50);
  EXPECT_EQ(info.speedLimitUnit, RouteSection::kKmh);
  EXPECT_STREQ(info.currentStreetName, "Hauptstrasse");
  EXPECT_EQ(info.roadClassCurrent, 3);
  EXPECT_EQ(info.routeRevision, 4);
  EXPECT_EQ(info.segmentCount, 3);
  EXPECT_EQ(info.currentSegmentIndex, 0);
  EXPECT_EQ(info.routeValue40, 1);
  EXPECT_EQ(info.routeFlag224, 1);
  // One Update call must lead to one notification, however many fields it fills.
  ASSERT_EQ(listener.received.size(), 1u);
  EXPECT_EQ(listener.received[0].routePositionChanged, 1);
  info.RemoveListener(&listener);
}
