// A route job of the routing manager on real route legs: the legs are calculated one after
// another by the manager's own calculator and service on a drawn map, the job's progress is
// aggregated over them, each leg starts where the previous one's route ends, and guidance goes to
// the first leg. The legs' map access is a stand-in that finds map data everywhere.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "engine/GeoMath.h"
#include "engine/RoutePoint.h"
#include "routing/RouteOptions.h"
#include "routing/job/JobRouteLeg.h"
#include "guidance/controller/GuidanceController.h"
#include "routing/Route.h"
#include "routing/calc/RouteCalculationService.h"
#include "routing/job/RouteJob.h"
#include "support/ManagerOnGrid.h"

namespace {

constexpr std::uint32_t kDirectionBit = 1u << 27;

// Map data everywhere; the vehicle's link is not known.
class EverywhereMap : public LegMapAccess {
 public:
  int SubmitBlockSearch(const MapPoint&, int* failed, std::uint8_t* found, NavJobCallback*, int* id,
                        std::uintptr_t) override {
    *failed = 0;
    *found = 1;
    *id = 1;
    return 0;
  }
  int SubmitNearestLink(const MapPoint&, std::int16_t, int* failed, std::uint32_t* link, NavJobCallback*, int* id,
                        std::uintptr_t) override {
    *failed = 1;
    *link = 0xFFFFFFFFu;
    *id = 2;
    return 0;
  }
  void CancelAll() override {}
};

class ManagerWithStandInMaps : public RoutingManager {
 public:
  std::atomic<int> made{0};
  std::atomic<int> destroyed{0};

 protected:
  LegMapAccess* CreateLegMapAccess() override {
    ++made;
    return new EverywhereMap;
  }
  void DestroyLegMapAccess(LegMapAccess* access) override {
    if (access != nullptr) ++destroyed;
    delete access;
  }
};

// A route point at a map position, anchored at the middle of a link.
std::unique_ptr<RoutePoint> PointOn(int x, int y, std::uint32_t link) {
  auto point = std::make_unique<RoutePoint>();
  const double mx = x + 0.5;
  const double my = y + 0.5;
  point->longitude = mx / (geo::kEarthRadius * geo::kDegToRad);
  point->latitude =
      (2.0 * std::atan(std::exp(my / geo::kEarthRadius)) - geo::kQuarterPi * 2.0) / (geo::kHalfDegToRad * 2.0);
  point->AddMapReference(50, 2, static_cast<std::int32_t>(link));
  return point;
}

class RouteJobOnRealLegsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(town.Build()) << town.map.Error();
    town.Wire(manager);
    ASSERT_TRUE(manager.Init(&town.workers));
  }
  void TearDown() override { manager.Shutdown(); }

  PositionSample SampleAt(int x, int y) {
    PositionSample sample;
    sample.fixValid = 1;
    sample.mapPosition = MapPoint(x, y);
    return sample;
  }
  // Positions at (x, y) until the manager has started its job; false when it never does.
  bool DriveUntilStarted(int x, int y) {
    for (int i = 0; i < 2000 && manager.IsStartPending(); ++i) {
      const PositionSample sample = SampleAt(x, y);
      manager.OnPositionSample(&sample);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return !manager.IsStartPending();
  }
  // Until neither the calculation service nor the guidance controller's queue is on its way to a
  // leg (the job's end is told while the service still delivers the last leg's result); false when
  // they never are.
  bool WaitUntilNoCallIsOnItsWay() {
    for (int i = 0; i < 5000; ++i) {
      if (!manager.GetCalculationService()->IsDelivering() &&
          !manager.GetGuidanceController()->GetQueue()->IsWaking()) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // The current job's leg (the job lent for the call).
  template <typename Use>
  void WithLeg(int index, Use use) {
    RouteJobApi* api = nullptr;
    ASSERT_TRUE(manager.GetCurrentJob(&api));
    auto* job = dynamic_cast<RouteJob*>(api);
    ASSERT_NE(job, nullptr);
    auto* leg = dynamic_cast<JobRouteLeg*>(job->GetLeg(index));
    if (leg != nullptr) use(*job, *leg);
    manager.ReleaseJob(&api);
    ASSERT_NE(leg, nullptr);
  }

  ManagerOnGrid town;
  ManagerWithStandInMaps manager;
  RouteOptions options;
  JobRecorder recorder;
};

// The vehicle at (500,0) on the bottom road; stop-overs at the middle of (2,2)-(2,3) and of
// (4,4)-(5,4), the destination at the middle of (0,5)-(1,5).
TEST_F(RouteJobOnRealLegsTest, AThreePointJobCalculatesItsLegsInTurnOnTheMap) {
  const std::uint32_t targets[] = {town.Link(town.grid.V(2, 2)), town.Link(town.grid.H(4, 4)),
                                   town.Link(town.grid.H(0, 5))};
  const auto p0 = PointOn(2000, 2500, targets[0]);
  const auto p1 = PointOn(4500, 4000, targets[1]);
  const auto p2 = PointOn(500, 5000, targets[2]);
  ASSERT_TRUE(manager.StartRouteJob(nullptr, {p0.get(), p1.get(), p2.get()}, options, 4, &recorder));

  // Before a position the job waits; at the first position on the bottom road it starts there.
  EXPECT_TRUE(manager.IsStartPending());
  WithLeg(0, [](RouteJob& job, JobRouteLeg& leg) {
    EXPECT_FALSE(job.IsStarted());
    EXPECT_EQ(leg.GetLeg()->GetState(), RouteLeg::kIdle);
  });
  ASSERT_TRUE(DriveUntilStarted(500, 0));
  ASSERT_TRUE(recorder.WaitFinished());
  WithLeg(0, [&](RouteJob& job, JobRouteLeg&) {
    EXPECT_TRUE(job.IsStarted());
    EXPECT_FALSE(job.IsWithGuidance()) << "the manager starts its jobs without guidance";
  });

  {
    std::lock_guard<std::mutex> guard(recorder.mutex);
    EXPECT_EQ(recorder.finished, (std::vector<int>{0}));
    EXPECT_EQ(recorder.legResults, (std::vector<int>{0, 0, 0}));
    ASSERT_EQ(recorder.legEnds.size(), 3u);
    EXPECT_EQ(recorder.legEnds[0].x, 2000);
    EXPECT_EQ(recorder.legEnds[2].y, 5000);
    // One percentage for the whole job: a third per leg, never going back, ending at 100.
    ASSERT_FALSE(recorder.progress.empty());
    std::vector<std::uint32_t> overall;
    for (const JobRecorder::Progress& p : recorder.progress) overall.push_back(p.overall);
    EXPECT_TRUE(std::is_sorted(overall.begin(), overall.end()));
    EXPECT_EQ(overall.back(), 100u);
    for (std::uint32_t done : {33u, 66u}) {
      EXPECT_NE(std::find(overall.begin(), overall.end(), done), overall.end()) << done;
    }
    for (const JobRecorder::Progress& p : recorder.progress) {
      EXPECT_LE(p.overall, 100u);
      EXPECT_LE(p.leg, 100u);
    }
  }

  // Every leg has its calculation; each route ends on its point's link, and the next leg starts
  // there. The first leg starts at the vehicle's link.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    WithLeg(i, [&](RouteJob&, JobRouteLeg& leg) {
      EXPECT_TRUE(leg.HasResult()) << "state " << leg.GetLeg()->GetState();
      std::int32_t end = 0;
      ASSERT_TRUE(leg.GetEndLink(&end));
      EXPECT_EQ(static_cast<std::uint32_t>(end) & ~kDirectionBit, targets[i]);
      ASSERT_EQ(leg.GetCalculation().GetLinkEntries().size(), 1u);
      EXPECT_EQ(leg.GetCalculation().GetLinkEntries()[0].link, targets[i]);
      EXPECT_EQ(leg.GetCalculation().GetLinkEntries()[0].percent, 50);
    });
  }
  EXPECT_EQ(manager.made.load(), 3);

  // Guidance switched on for the job goes to the first leg at the next position, only to it.
  RouteJobApi* api = nullptr;
  ASSERT_TRUE(manager.GetCurrentJob(&api));
  const std::int32_t number = api->jobNumber;
  manager.ReleaseJob(&api);
  manager.EnableGuidance(number);
  const PositionSample sample = SampleAt(600, 0);
  manager.OnPositionSample(&sample);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    WithLeg(i, [&](RouteJob&, JobRouteLeg& leg) { EXPECT_EQ(leg.IsGuidanceAttached(), i == 0); });
  }

  // Cancelling stops the legs, and with no calculation or guidance call on its way to them they
  // go at once with their map access (a map server and its worker each).
  ASSERT_TRUE(WaitUntilNoCallIsOnItsWay());
  manager.CancelRouteJob();
  EXPECT_EQ(manager.destroyed.load(), 3);
  manager.Shutdown();
  EXPECT_EQ(manager.destroyed.load(), 3);
}

// The same job on the legs' own map-data servers, as the engine runs it: the legs find map data
// at their starts and build their routes, which carry the job's number. The vehicle reaches the
// first leg's route before the job switches guidance on (the route is built and ready without
// guidance); guidance then still gets that route.
TEST(RouteJobOnRealMapAccessTest, AFirstLegBuiltBeforeGuidanceStillReachesIt) {
  ManagerOnGrid town;
  ASSERT_TRUE(town.Build()) << town.map.Error();
  RoutingManager manager;
  town.Wire(manager);
  ASSERT_TRUE(manager.Init(&town.workers));
  const auto p0 = PointOn(2000, 2500, town.Link(town.grid.V(2, 2)));
  const auto p1 = PointOn(4500, 4000, town.Link(town.grid.H(4, 4)));
  const auto p2 = PointOn(500, 5000, town.Link(town.grid.H(0, 5)));
  RouteOptions options;
  JobRecorder recorder;
  ASSERT_TRUE(manager.StartRouteJob(nullptr, {p0.get(), p1.get(), p2.get()}, options, 4, &recorder));
  PositionSample sample;
  sample.fixValid = 1;
  sample.mapPosition = MapPoint(500, 0);
  for (int i = 0; i < 2000 && manager.IsStartPending(); ++i) {
    manager.OnPositionSample(&sample);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(manager.IsStartPending());
  ASSERT_TRUE(recorder.WaitFinished());
  {
    std::lock_guard<std::mutex> guard(recorder.mutex);
    EXPECT_EQ(recorder.legResults, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(recorder.finished, (std::vector<int>{0}));
  }

  // The job's lent leg, for a look at its route.
  auto firstLeg = [&](auto use) {
    RouteJobApi* api = nullptr;
    ASSERT_TRUE(manager.GetCurrentJob(&api));
    auto* job = dynamic_cast<RouteJob*>(api);
    ASSERT_NE(job, nullptr);
    auto* leg = dynamic_cast<JobRouteLeg*>(job->GetLeg(0));
    ASSERT_NE(leg, nullptr);
    use(*job, *leg->GetLeg());
    manager.ReleaseJob(&api);
  };
  bool built = false;
  for (int i = 0; i < 4000 && !built; ++i) {
    manager.OnPositionSample(&sample);
    firstLeg([&](RouteJob&, RouteLeg& leg) { built = leg.IsComplete(); });
    if (!built) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(built) << "the first leg builds its route without guidance";
  GuidanceController* controller = manager.GetGuidanceController();
  EXPECT_EQ(controller->GetRoute(), nullptr);

  std::int32_t number = 0;
  firstLeg([&](RouteJob& job, RouteLeg&) { number = job.jobNumber; });
  manager.EnableGuidance(number);
  Route* guided = nullptr;
  for (int i = 0; i < 4000 && guided == nullptr; ++i) {
    manager.OnPositionSample(&sample);
    guided = controller->GetRoute();
    if (guided == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_NE(guided, nullptr) << "the first leg's route reached the guidance controller";
  EXPECT_EQ(guided->jobNumber, number);
  firstLeg([&](RouteJob& job, RouteLeg& leg) {
    EXPECT_EQ(leg.GetRoute(), guided);
    EXPECT_EQ(job.FindLegOfRoute(guided), 0);
    EXPECT_TRUE(job.GetLeg(0)->IsGuidanceAttached());
    EXPECT_FALSE(job.GetLeg(1)->IsGuidanceAttached());
  });
  manager.Shutdown();
}

}  // namespace
