// Route jobs over a stand-in leg: the legs a job builds, how their calculation is chained and its
// progress aggregated, how guidance passes from leg to leg, restarts and recalculations.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/RoutePoint.h"
#include "routing/Route.h"
#include "routing/RouteOptions.h"
#include "routing/job/RouteJob.h"
#include "routing/job/RouteJobListener.h"

namespace {

class FakeJobLeg : public RouteJobLeg {
 public:
  explicit FakeJobLeg(const RouteJobLegSetup& setup) : setup(setup) {}

  MapPoint GetEndPosition() const override { return setup.endPosition; }
  void SetStart(const MapPoint& position, std::int32_t link) override {
    setup.hasStart = true;
    setup.startPosition = position;
    setup.startLink = link;
  }
  // Changes the link alone. The start position and hasStart keep what the setup or SetStart gave
  // them.
  void SetStartLink(std::int32_t link) override { setup.startLink = link; }
  bool StartCalculation(bool startRequested, bool attach, GuidanceController*) override {
    ++starts;
    lastStartRequested = startRequested;
    // Stored even when the start is refused, so guided shows what the job asked for, not whether
    // the leg is running.
    guided = attach;
    return !refuse;
  }
  bool IsGuidanceAttached() const override { return guided; }
  void AttachGuidance(GuidanceController*) override { guided = true; }
  void DetachGuidance() override { guided = false; }
  void Reset() override { ++resets; }
  bool GetEndLink(std::int32_t* link) override {
    // Zero stands for "end link not known". The output is then left untouched and the caller has
    // to keep the start link it already had for the next leg.
    if (endLink == 0) return false;
    *link = endLink;
    return true;
  }
  bool HasResult() const override { return hasResult; }
  bool IsStartChanged() const override { return startChanged; }
  void SetStartChanged(bool changed) override { startChanged = changed; }
  void OnPosition(const PositionSample&) override { ++positions; }
  void RequestRecalculation(std::int32_t value) override { reworkValue = value; }
  void SetOptions(const RouteOptions&) override { ++optionsSet; }
  bool TakeRoute(Route** route, RouteHolder*, int) override {
    // The parameter hides the field of the same name, so this-> is needed to reach the leg's own
    // route.
    if (this->route == nullptr) return false;
    *route = this->route;
    return true;
  }
  void ReleaseRoute(Route*, RouteHolder*) override { ++releases; }
  // The null check matters because route is null by default: without it a leg with no route would
  // claim to know a null route.
  bool IsKnownRoute(const Route* r) override { return r != nullptr && r == route; }

  RouteJobLegSetup setup;
  bool refuse = false;  // StartCalculation answers false (the leg's services are missing)
  int starts = 0;
  bool lastStartRequested = false;
  bool guided = false;
  int resets = 0;
  std::int32_t endLink = 0;
  bool hasResult = false;
  bool startChanged = false;
  int positions = 0;
  std::int32_t reworkValue = 0;
  int optionsSet = 0;
  int releases = 0;
  // Not owned: a test points it at a Route of its own, and the leg never deletes it.
  Route* route = nullptr;
};

class FakeLegFactory : public RouteJobLegFactory {
 public:
  std::unique_ptr<RouteJobLeg> CreateLeg(const RouteJobLegSetup& setup, RouteLegListener* listener) override {
    auto leg = std::make_unique<FakeJobLeg>(setup);
    // The raw pointer is noted before the return hands the unique_ptr over. Legs and listeners
    // grow together, so the same index in both belongs to one leg.
    legs.push_back(leg.get());
    listeners.push_back(listener);
    return leg;
  }
  std::vector<FakeJobLeg*> legs;
  std::vector<RouteLegListener*> listeners;
};

// Records every call as one line.
class RecordingListener : public RouteJobListener {
 public:
  void OnProgress(RouteJob*, std::uint32_t overall, std::uint32_t leg, const MapPoint&) override {
    events.push_back("progress " + std::to_string(overall) + " " + std::to_string(leg));
  }
  void OnLegCalculated(RouteJob*, const MapPoint&, int result) override {
    events.push_back("leg " + std::to_string(result));
  }
  void OnJobFinished(RouteJob*, int result) override { events.push_back("finished " + std::to_string(result)); }
  void OnLegEvent(RouteJob*, const MapPoint&, bool guided, std::int32_t value) override {
    // A bool goes through to_string as a number, so guided reads "1" or "0" in the expected lines.
    events.push_back("event " + std::to_string(guided) + " " + std::to_string(value));
  }
  void OnLegEventPair(RouteJob*, const MapPoint&, bool guided, std::int32_t a, std::int32_t b) override {
    events.push_back("pair " + std::to_string(guided) + " " + std::to_string(a) + " " + std::to_string(b));
  }
  void OnRouteAvailable(RouteJob*) override { events.push_back("available"); }
  void OnLegFinished(RouteJob*, int index, bool last) override {
    events.push_back("driven " + std::to_string(index) + " " + std::to_string(last));
  }
  std::vector<std::string> events;
};

// Removes itself from the job at its first call.
class OneShotListener : public RecordingListener {
 public:
  void OnProgress(RouteJob* job, std::uint32_t, std::uint32_t, const MapPoint&) override {
    events.push_back("once");
    // Removal happens while the job is still going through its listeners, which is the case the
    // copy in the job has to survive.
    job->RemoveListener(this);
  }
};

// Route points with values that can be told apart in a failure. Point i lies at latitude 53.51 +
// 0.01 * i with link 1000 + i, so three points have links 1000, 1001 and 1002, while the optional
// start has link 900.
struct Points {
  explicit Points(int count, bool withStart) {
    if (withStart) {
      start = std::make_unique<RoutePoint>();
      start->latitude = 53.5;
      start->longitude = 13.2;
      start->AddMapReference(0, 0, 900);
    }
    for (int i = 0; i < count; ++i) {
      owned.push_back(std::make_unique<RoutePoint>());
      owned.back()->latitude = 53.51 + 0.01 * i;
      owned.back()->longitude = 13.21 + 0.01 * i;
      owned.back()->AddMapReference(10 * i, 2, 1000 + i);
      // The points live on the heap, so these raw pointers stay valid when owned grows and moves
      // its unique_ptrs.
      points.push_back(owned.back().get());
    }
  }
  std::unique_ptr<RoutePoint> start;
  std::vector<std::unique_ptr<RoutePoint>> owned;
  std::vector<const RoutePoint*> points;
};

// Converts a point's coordinates to a map position, giving the expected value to compare with the
// positions the job put into its legs.
MapPoint PositionOf(const RoutePoint& point) {
  MapPoint position;
  position.SetFromGeoCoord(GeoCoord(point.latitude, point.longitude));
  return position;
}

// Members are destroyed in reverse order, so job goes first, while the points, listener and
// factory it was given still exist. Keep job declared last.
class RouteJobTest : public ::testing::Test {
 protected:
  // May be called again within a test. The factory and listener are not cleared, so a second job's
  // legs are appended behind the first job's, whose pointers no longer point to living legs.
  void Build(int count, bool withStart) {
    points = std::make_unique<Points>(count, withStart);
    job = std::make_unique<RouteJob>(points->start.get(), points->points, options, 7, &factory);
    job->AddListener(&listener);
  }
  // The leg reports its calculation; the job then starts the next one.
  void Calculate(int index, int result = 0) { job->OnLegCalculated(factory.legs[index], result); }

  RouteOptions options;
  FakeLegFactory factory;
  RecordingListener listener;
  std::unique_ptr<Points> points;
  std::unique_ptr<RouteJob> job;
};

TEST_F(RouteJobTest, BuildsOneLegPerPointFromTheStartThroughEachPoint) {
  Build(3, true);
  ASSERT_EQ(factory.legs.size(), 3u);
  EXPECT_EQ(job->GetLegCount(), 3);
  EXPECT_TRUE(job->HasStart());
  struct Case {
    const RoutePoint* from;
    const RoutePoint* to;
    // Expected chain of start links: the start's own 900 for leg 0, then the link of the point
    // where the previous leg ends, 1000 for leg 1 and 1001 for leg 2.
    std::int32_t startLink;
  } cases[] = {
      {points->start.get(), points->points[0], 900},
      {points->points[0], points->points[1], 1000},
      {points->points[1], points->points[2], 1001},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(factory.legs[i]->setup);
    const RouteJobLegSetup& setup = factory.legs[i]->setup;
    EXPECT_TRUE(setup.hasStart);
    EXPECT_EQ(setup.startPosition, PositionOf(*cases[i].from));
    EXPECT_EQ(setup.startLink, cases[i].startLink);
    EXPECT_EQ(setup.endPosition, PositionOf(*cases[i].to));
    EXPECT_EQ(setup.endReferences, cases[i].to->GetMapReferences());
    EXPECT_EQ(setup.kind, 7);
    // The job itself is the listener of its legs, which is why the tests can call its OnLeg...
    // methods directly in a leg's place.
    EXPECT_EQ(factory.listeners[i], job.get());
    EXPECT_EQ(job->GetLegIndex(factory.legs[i]), static_cast<int>(i));
  }
  std::vector<MapPoint> ends;
  job->GetLegEnds(ends);
  EXPECT_EQ(ends, (std::vector<MapPoint>{PositionOf(*points->points[0]), PositionOf(*points->points[1]),
                                          PositionOf(*points->points[2])}));
  EXPECT_EQ(job->GetFinalDestination(), PositionOf(*points->points[2]));
  EXPECT_EQ(job->GetCurrentLegEnd(), PositionOf(*points->points[0]));
  EXPECT_EQ(job->GetCurrentLegIndex(), 0);
}

TEST_F(RouteJobTest, WithoutAStartTheJobStartsOnlyOnceAStartIsSet) {
  Build(2, false);
  EXPECT_FALSE(job->HasStart());
  EXPECT_FALSE(factory.legs[0]->setup.hasStart);
  // Refused without touching the leg, so the job stays unstarted and a later Start can still
  // succeed.
  EXPECT_FALSE(job->Start(false));
  EXPECT_EQ(factory.legs[0]->starts, 0);

  job->SetStart(MapPoint(100, 200), 4711);
  EXPECT_EQ(factory.legs[0]->setup.startPosition, MapPoint(100, 200));
  EXPECT_EQ(factory.legs[0]->setup.startLink, 4711);
  ASSERT_TRUE(job->Start(false));
  EXPECT_EQ(factory.legs[0]->starts, 1);
  EXPECT_TRUE(factory.legs[0]->lastStartRequested);
  EXPECT_EQ(factory.legs[1]->starts, 0);

  // Once started: neither a second start nor a new start point.
  EXPECT_FALSE(job->Start(true));
  // Ignored without an error, as SetStart returns nothing; the unchanged link 4711 is the proof.
  job->SetStart(MapPoint(1, 1), 1);
  EXPECT_EQ(factory.legs[0]->setup.startLink, 4711);
}

// The requester switches guidance on from the calculation's thread while the follower's wake runs
// the position listeners again for the same fix: the leg gets guidance with the next fix, whichever
// came first. A sample made elsewhere (sequence 0) counts as new every time.
TEST_F(RouteJobTest, GuidanceSwitchedOnIsAttachedWithTheNextFix) {
  Build(1, true);
  ASSERT_TRUE(job->Start(false));
  FakeJobLeg* leg = factory.legs[0];
  PositionSample sample;
  sample.sequence = 5;
  job->SetLastPosition(sample);
  job->OnPosition();
  // Guidance is switched on between two runs with sequence 5. The second run sees a number it has
  // already handled, so attaching waits for sequence 6.
  job->EnableGuidance();
  job->OnPosition();
  EXPECT_FALSE(leg->guided) << "attached while the listeners ran again for the same fix";
  EXPECT_EQ(leg->positions, 2) << "the legs step on every run";
  sample.sequence = 6;
  job->SetLastPosition(sample);
  job->OnPosition();
  EXPECT_TRUE(leg->guided);

  Build(1, true);
  ASSERT_TRUE(job->Start(false));
  job->SetLastPosition(PositionSample());
  job->OnPosition();
  job->EnableGuidance();
  job->OnPosition();
  // The list now holds the legs of both jobs, so back() is the second job's leg; legs[0] belonged
  // to the job that Build replaced.
  EXPECT_TRUE(factory.legs.back()->guided) << "a sample without a sequence number";
}

// Overall progress is the finished legs' hundreds plus the current leg's percentage, divided by
// the leg count and rounded down. With three legs, 30 in the first gives 30 / 3 = 10, 50 in the
// second gives 150 / 3 = 50, and 99 in the third gives 299 / 3 = 99.
TEST_F(RouteJobTest, ThreeLegsAreCalculatedInTurnAndTheirProgressIsAggregated) {
  Build(3, true);
  ASSERT_TRUE(job->Start(false));
  // Has to be set before the leg is reported as calculated, because the job asks for the end link
  // at that moment to start the next leg.
  factory.legs[0]->endLink = 5550;

  job->OnLegProgress(factory.legs[0], 30);
  Calculate(0);
  EXPECT_EQ(factory.legs[1]->starts, 1) << "the next leg starts when its predecessor is calculated";
  EXPECT_EQ(factory.legs[1]->setup.startLink, 5550) << "from the link where the previous route ends";
  EXPECT_FALSE(factory.legs[1]->guided);
  EXPECT_EQ(factory.legs[2]->starts, 0);

  job->OnLegProgress(factory.legs[1], 50);
  Calculate(1);
  // Leg 1 has endLink 0, so leg 2 keeps 1001, the link of the second point, from its setup.
  EXPECT_EQ(factory.legs[2]->setup.startLink, 1001) << "kept when the leg cannot tell its end link";
  job->OnLegProgress(factory.legs[2], 99);
  Calculate(2);

  EXPECT_EQ(listener.events, (std::vector<std::string>{
                                 "progress 10 30", "progress 33 100", "leg 0",   //
                                 "progress 50 50", "progress 66 100", "leg 0",   //
                                 "progress 99 99", "progress 100 100", "leg 0",  //
                                 "finished 0"}));
}

TEST_F(RouteJobTest, AFailingLegEndsTheJobWithItsResult) {
  Build(3, true);
  ASSERT_TRUE(job->Start(false));
  Calculate(0);
  // The result 7 is passed through unchanged as the job's result, and the chain stops before leg
  // 2.
  Calculate(1, 7);
  EXPECT_EQ(listener.events.back(), "finished 7");
  EXPECT_EQ(factory.legs[2]->starts, 0);
}

TEST_F(RouteJobTest, ALegThatCannotStartEndsTheJobInsteadOfLeavingItWaiting) {
  for (int refusing : {0, 1}) {
    SCOPED_TRACE(refusing);
    // Both lists are emptied for each round, so that legs[refusing] is a leg of the new job and
    // the events come from this round alone.
    factory.legs.clear();
    listener.events.clear();
    Build(3, true);
    factory.legs[refusing]->refuse = true;
    // Start answers true even if leg 0 refuses. The failure is told through the listeners, as
    // result 3 for the leg and then for the job.
    ASSERT_TRUE(job->Start(false));
    // Leg 1 is started from within the report on leg 0, so its refusal shows up during this call.
    if (refusing == 1) Calculate(0);
    ASSERT_GE(listener.events.size(), 2u);
    // Only the last two events are compared, since in the second round leg 0's successful
    // calculation is reported before them.
    const std::vector<std::string> last(listener.events.end() - 2, listener.events.end());
    EXPECT_EQ(last, (std::vector<std::string>{"leg 3", "finished 3"}));
    EXPECT_EQ(factory.legs[2]->starts, 0);
  }
}

TEST_F(RouteJobTest, ListenersAreCalledOverACopySoOneMayRemoveItself) {
  Build(2, true);
  OneShotListener once;
  RecordingListener after;
  job->AddListener(&once);
  job->AddListener(&after);
  EXPECT_FALSE(job->AddListener(&once)) << "no listener twice";
  EXPECT_FALSE(job->AddListener(nullptr));

  // With two legs, 20 in the first leg is 20 / 2 = 10 overall, and 40 is 20. The first call
  // removes once from the job, the second shows that it is no longer called.
  job->OnLegProgress(factory.legs[0], 20);
  job->OnLegProgress(factory.legs[0], 40);
  EXPECT_EQ(once.events, (std::vector<std::string>{"once"}));
  EXPECT_EQ(after.events, (std::vector<std::string>{"progress 10 20", "progress 20 40"}))
      << "the listener after the removed one still hears the first call";
  EXPECT_EQ(listener.events.size(), 2u);
}

TEST_F(RouteJobTest, LegEventsReachTheListenersWithTheLegsEndAndGuidance) {
  Build(2, true);
  ASSERT_TRUE(job->Start(true));
  job->OnLegValue(factory.legs[0], 5);
  // Leg 1 has no guidance after Start(true), which attaches the first leg, so its event carries 0
  // where leg 0's carries 1.
  job->OnLegValuePair(factory.legs[1], 1, 2);
  job->OnLegRouteReady(factory.legs[0]);
  job->OnLegRouteReady(factory.legs[0]);
  EXPECT_EQ(listener.events, (std::vector<std::string>{"event 1 5", "pair 0 1 2", "available"}))
      << "a route is announced once";
}

TEST_F(RouteJobTest, DrivingALegToItsEndHandsGuidanceToTheNextUntilTheLast) {
  Build(2, true);
  ASSERT_TRUE(job->Start(true));
  EXPECT_TRUE(factory.legs[0]->guided);

  // Reaching a leg's end does three things: it takes guidance from that leg, gives it to the next
  // and makes that one current. The reported 0 says that this was not the last leg.
  job->OnLegFinished(factory.legs[0]);
  EXPECT_FALSE(factory.legs[0]->guided);
  EXPECT_TRUE(factory.legs[1]->guided);
  EXPECT_EQ(job->GetCurrentLegIndex(), 1);
  EXPECT_FALSE(job->IsLastLegReached());

  job->OnLegFinished(factory.legs[1]);
  EXPECT_TRUE(job->IsLastLegReached());
  EXPECT_EQ(job->GetCurrentLegIndex(), 1) << "the last leg stays current";
  EXPECT_FALSE(factory.legs[1]->guided);
  EXPECT_EQ(listener.events, (std::vector<std::string>{"driven 0 0", "driven 1 1"}));

  // Once the last leg is reached, positions no longer give it guidance back.
  job->OnPosition();
  EXPECT_FALSE(factory.legs[1]->guided);
  // The legs still get the position after the end is reached; only the guidance stays off.
  EXPECT_EQ(factory.legs[0]->positions, 1);
  EXPECT_EQ(factory.legs[1]->positions, 1);
}

TEST_F(RouteJobTest, ARouteEndFlagsTheNextLegsStartAsChanged) {
  Build(2, true);
  factory.legs[0]->endLink = 777;
  // Works without Start. The next leg takes over the end link 777 and is marked as changed, so
  // that a route calculated from its old start can be recognised as out of date.
  job->OnLegRouteEnd(factory.legs[0]);
  EXPECT_EQ(factory.legs[1]->setup.startLink, 777);
  EXPECT_TRUE(factory.legs[1]->startChanged);
  job->OnLegRouteEnd(factory.legs[1]);  // the last leg: nothing follows
}

TEST_F(RouteJobTest, RecalculationIsTakenAtTheNextPositionFromTheCurrentLeg) {
  Build(3, true);
  job->RequestRecalculation(1);
  job->OnPosition();
  // The early request has no effect at this position.
  EXPECT_FALSE(job->IsRecalculating()) << "no recalculation before Start";

  ASSERT_TRUE(job->Start(true));
  Calculate(0);
  // Makes leg 1 current, so the recalculation has to cover legs 1 and 2 and leave leg 0 as it is.
  job->OnLegFinished(factory.legs[0]);
  ASSERT_EQ(job->GetCurrentLegIndex(), 1);
  job->RequestRecalculation(1);
  EXPECT_FALSE(job->RequestRestart()) << "one pending at a time";
  const int positionsBefore = factory.legs[1]->positions;
  // The request is taken up here and uses up the whole call: the legs are not stepped with this
  // position.
  job->OnPosition();
  EXPECT_TRUE(job->IsRecalculating());
  EXPECT_EQ(factory.legs[1]->positions, positionsBefore) << "nothing else happens at that position";
  EXPECT_EQ(factory.legs[0]->resets, 0);
  EXPECT_EQ(factory.legs[1]->resets, 1);
  EXPECT_EQ(factory.legs[2]->resets, 1);

  listener.events.clear();
  job->OnLegProgress(factory.legs[1], 50);
  Calculate(1);
  Calculate(2);
  // Progress counts the two recalculated legs instead of all three: 50 / 2 = 25, then 100 / 2 =
  // 50, then 200 / 2 = 100.
  EXPECT_EQ(listener.events, (std::vector<std::string>{"progress 25 50", "progress 50 100", "leg 0",
                                                        "progress 100 100", "leg 0", "finished 0"}));
  EXPECT_FALSE(job->IsRecalculating());
}

TEST_F(RouteJobTest, RestartRecalculatesFromTheFirstLeg) {
  Build(3, true);
  EXPECT_FALSE(job->RequestRestart()) << "not before Start";
  ASSERT_TRUE(job->Start(true));
  Calculate(0);
  Calculate(1);
  Calculate(2);
  // Moves the job on to leg 1. While the first leg is still current and not driven to its end, a
  // restart would be dropped.
  job->OnLegFinished(factory.legs[0]);
  ASSERT_TRUE(job->RequestRestart());
  job->OnPosition();
  EXPECT_TRUE(job->IsRestarting());
  EXPECT_EQ(job->GetRestartLegCount(), 3);
  EXPECT_EQ(job->GetCurrentLegIndex(), 0);
  // One start comes from Start and the second from the restart, which the position triggered.
  EXPECT_EQ(factory.legs[0]->starts, 2);

  listener.events.clear();
  Calculate(0);
  Calculate(1);
  Calculate(2);
  EXPECT_EQ(listener.events.back(), "finished 0");
  EXPECT_FALSE(job->IsRestarting());
}

TEST_F(RouteJobTest, RestartOnTheFirstLegBeforeItsEndIsDropped) {
  Build(2, true);
  ASSERT_TRUE(job->Start(false));
  ASSERT_TRUE(job->RequestRestart());
  job->OnPosition();
  EXPECT_FALSE(job->IsRestarting());
  // A request still pending would make this one fail, so the true answer proves that the dropped
  // one was cleared.
  EXPECT_TRUE(job->RequestRestart()) << "the request was consumed";
}

// A one-leg job whose leg was driven to its end, calculated and flagged as moved: the partial
// restart would count no leg at all (a division by zero in the progress, and a restart that never
// ends); all legs are restarted instead.
TEST_F(RouteJobTest, RestartOfAOneLegJobAtItsEndCountsItsLeg) {
  Build(1, true);
  ASSERT_TRUE(job->Start(true));
  Calculate(0);
  job->OnLegFinished(factory.legs[0]);
  ASSERT_TRUE(job->IsLastLegReached());
  // These two flags together, a result and a moved start, select the partial restart, which counts
  // the legs before the current one. Here the current index is 0, so that count would be 0.
  factory.legs[0]->hasResult = true;
  factory.legs[0]->startChanged = true;
  ASSERT_TRUE(job->RequestRestart());
  job->OnPosition();
  ASSERT_TRUE(job->IsRestarting());
  EXPECT_EQ(job->GetRestartLegCount(), 1);
  EXPECT_FALSE(job->IsLastLegReached());

  listener.events.clear();
  job->OnLegProgress(factory.legs[0], 40);
  Calculate(0);
  // With one leg counted the overall value equals the leg's own: 40 / 1 = 40.
  EXPECT_EQ(listener.events, (std::vector<std::string>{"progress 40 40", "progress 100 100", "leg 0", "finished 0"}));
  EXPECT_FALSE(job->IsRestarting());
}

TEST_F(RouteJobTest, PartialRestartCountsTheLegsBeforeTheCurrentOne) {
  Build(3, true);
  ASSERT_TRUE(job->Start(true));
  // Two finished legs make leg 2 current. The job accepts this without any calculation having been
  // reported.
  job->OnLegFinished(factory.legs[0]);
  job->OnLegFinished(factory.legs[1]);
  factory.legs[2]->hasResult = true;
  factory.legs[2]->startChanged = true;
  ASSERT_TRUE(job->RequestRestart());
  job->OnPosition();
  // Legs 0 and 1 come before the current leg 2, so the count is 2 and each of them is worth half:
  // 100 / 2 = 50, then 200 / 2 = 100.
  EXPECT_EQ(job->GetRestartLegCount(), 2);
  listener.events.clear();
  Calculate(0);
  Calculate(1);
  EXPECT_EQ(listener.events, (std::vector<std::string>{"progress 50 100", "leg 0", "progress 100 100", "leg 0",
                                                        "finished 0"}));
  // The job finishes after leg 1; the current leg is not calculated again.
  EXPECT_EQ(factory.legs[2]->starts, 0);
}

TEST_F(RouteJobTest, RoutesOfAnotherJobAreNeitherReleasedNorFound) {
  Build(2, true);
  // Routes are matched by job number: own carries 4 like the job, other carries 5.
  job->jobNumber = 4;
  Route own(4, nullptr, nullptr);
  Route other(5, nullptr, nullptr);
  factory.legs[1]->route = &own;
  EXPECT_EQ(job->FindLegOfRoute(&own), 1);
  EXPECT_EQ(job->FindLegOfRoute(&other), -1);
  job->ReleaseRoute(&other, nullptr);
  EXPECT_EQ(factory.legs[1]->releases, 0);
  job->ReleaseRoute(&own, nullptr);
  EXPECT_EQ(factory.legs[1]->releases, 1);

  Route* taken = nullptr;
  // The current leg is 0, as nothing has been driven yet, and only leg 1 was given a route.
  EXPECT_FALSE(job->TakeCurrentRoute(&taken, nullptr, 0)) << "leg 0 has no route";
  EXPECT_TRUE(job->TakeLegRoute(1, &taken, nullptr));
  EXPECT_EQ(taken, &own);
  // With two legs the valid indexes are 0 and 1; one past the end and a negative index are
  // answered with false.
  EXPECT_FALSE(job->TakeLegRoute(2, &taken, nullptr));
  EXPECT_FALSE(job->TakeLegRoute(-1, &taken, nullptr));
}

TEST_F(RouteJobTest, ReworkAndOptionsGoToTheLegs) {
  Build(2, true);
  job->ReworkCurrentLeg(12);
  // Leg 0 is the current one in a fresh job, so the value lands there, even before Start.
  EXPECT_EQ(factory.legs[0]->reworkValue, 12);
  job->SetOptions(options);
  EXPECT_EQ(factory.legs[0]->optionsSet + factory.legs[1]->optionsSet, 2);
}

}  // namespace
