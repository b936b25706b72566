// The follower on a recorded 37-minute car drive through Neubrandenburg (1 fix a second, stops,
// up to 110 km/h): the route drawn along the roads the car drove. Fixes below 3 km/h are left out,
// as the position dispatcher's standstill filter does.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "routing/follow/RouteFollower.h"
#include "support/NmeaTrack.h"

namespace {

const char* const kDrive = "nmea/drives/neubrandenburg-sim-car38.nmea";

bool Moving(const TrackFix& fix) { return fix.speedKmh >= 3.0; }

int CourseChange(int a, int b) {
  const int d = std::abs(a - b) % 360;
  return d > 180 ? 360 - d : d;
}

class RecordedDriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string path = SharedDataFile(kDrive);
    ASSERT_FALSE(path.empty()) << "shared data not found: " << kDrive;
    fixes = ReadRmcTrack(path);
    ASSERT_GT(fixes.size(), 2000u);
    follower.Init(&factory);
    job.jobNumber = 1;
    access.job = &job;
    follower.AttachRoutingManager(&manager);
  }
  Route* Follow(const std::vector<MapPoint>& points, std::int32_t ref) {
    const std::vector<Seg> segs = SegmentsAlong(points);
    routes.push_back(MakeFollowRoute(&leg, segs, segs.back().shape.back(), ref));
    Route* route = routes.back().get();
    if (job.routes.empty()) {
      job.routes.push_back(route);
      job.legEnds.push_back(route->targetPoint);
    } else {
      job.routes[0] = route;
    }
    return route;
  }

  std::vector<TrackFix> fixes;
  CountingLockFactory factory;
  FakeLeg leg;
  FakeJob job;
  FakeJobAccess access;
  FakeManager manager{&access};
  std::vector<std::unique_ptr<Route>> routes;
  RouteFollower follower;
};

TEST_F(RecordedDriveTest, OnTheRouteFromStartToArrival) {
  Route* route = Follow(TrackPoints(fixes, 0, fixes.size()), 1);
  ASSERT_GT(route->GetSegmentCount(), 100);
  follower.OnRouteAvailable(1, 1);
  int updates = 0;
  int offRoute = 0;
  int arrivedAt = -1;
  for (std::size_t i = 0; i < fixes.size() && arrivedAt < 0; ++i) {
    if (!Moving(fixes[i])) continue;
    const int state = follower.Update(TrackSample(fixes[i]));
    ++updates;
    if (updates > 2 && state != RouteFollower::kStateOnRoute) ++offRoute;
    bool near = false;
    bool reached = false;
    follower.CheckWaypointReached(&near, &reached);
    if (reached) arrivedAt = static_cast<int>(i);
  }
  EXPECT_EQ(offRoute, 0);
  EXPECT_EQ(leg.Count("RequestRecalculation"), 0);
  // Arrival on the destination segment, in the last seconds of the drive.
  ASSERT_GT(arrivedAt, 0);
  EXPECT_GT(arrivedAt, static_cast<int>(fixes.size()) - 60);
  EXPECT_EQ(route->position.currentSegment, route->GetSegmentCount() - 1);
  EXPECT_EQ(follower.followState, RouteFollower::kStateNotFollowing);
  EXPECT_EQ(leg.callsUnderRouteLock, 0);
}

// The route goes straight on where the car turned: the follower notices within seconds, asks for a
// new route, and follows the new one when it comes.
TEST_F(RecordedDriveTest, LeavingTheRouteAtATurnAndTakingTheNewRoute) {
  // A turn at speed after the first few minutes.
  std::size_t turn = 0;
  for (std::size_t i = 300; i + 20 < fixes.size() && turn == 0; ++i) {
    if (fixes[i].speedKmh > 25 && CourseChange(fixes[i].course, fixes[i + 15].course) >= 70) turn = i;
  }
  ASSERT_GT(turn, 0u);
  std::vector<MapPoint> points = TrackPoints(fixes, 0, turn + 1);
  // Straight on for 1 km in the car's course before the turn.
  const double course = fixes[turn].course * 3.14159265358979 / 180.0;
  const MapPoint corner = points.back();
  MapPoint c = corner;
  const double scale = 1.0 / c.GetCosLat();  // ground metres to map units
  for (int m = 50; m <= 1000; m += 50) {
    points.push_back(MapPoint(corner.x + static_cast<int>(std::sin(course) * m * scale),
                              corner.y + static_cast<int>(std::cos(course) * m * scale)));
  }
  Follow(points, 1);
  follower.OnRouteAvailable(1, 1);

  std::size_t requestedAt = 0;
  for (std::size_t i = 0; i < turn + 60 && requestedAt == 0; ++i) {
    if (!Moving(fixes[i])) continue;
    const int state = follower.Update(TrackSample(fixes[i]));
    if (leg.Count("RequestRecalculation") > 0) {
      requestedAt = i;
      EXPECT_EQ(state, RouteFollower::kStateOffRoute);
    } else if (i > 10) {
      ASSERT_EQ(state, RouteFollower::kStateOnRoute) << "fix " << i << " of a turn at " << turn;
    }
  }
  ASSERT_GT(requestedAt, turn);
  EXPECT_LT(requestedAt, turn + 30);
  EXPECT_EQ(follower.awaitingRoute, 1);
  // Still near the road the route goes on along, but heading away from it: the heading decided.
  EXPECT_EQ(follower.headingOk, 0);
  EXPECT_LT(follower.distanceFromRoute, 55);

  // The new route starts where the car is and follows the rest of its drive.
  Route* next = Follow(TrackPoints(fixes, requestedAt, fixes.size()), 2);
  follower.OnRerouteResult(1);
  job.lastHolder->OnRouteSuperseded(routes[0].get());
  int onRoute = 0;
  for (std::size_t i = requestedAt + 1; i < requestedAt + 120 && i < fixes.size(); ++i) {
    if (!Moving(fixes[i])) continue;
    onRoute += follower.Update(TrackSample(fixes[i])) == RouteFollower::kStateOnRoute ? 1 : 0;
  }
  EXPECT_EQ(follower.activeRoute, next);
  EXPECT_EQ(follower.rerouteTaken, 1);
  EXPECT_GT(onRoute, 0);
  EXPECT_EQ(follower.followState, RouteFollower::kStateOnRoute);
  EXPECT_EQ(leg.Count("RequestRecalculation"), 1);
  EXPECT_EQ(job.Holds(routes[0].get()), 0);
}

}  // namespace
