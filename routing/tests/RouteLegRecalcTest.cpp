// When a guided leg on the fixture map (support/LegHarness.h) asks for a recalculation, of which
// type and from where: type 2 when asked (the next route replaces the held one), type 3 when the
// route does not reach the destination link, type 4 after the vehicle left the departure area.
#include <gtest/gtest.h>

#include "support/LegHarness.h"

namespace {

// Each test here starts from a leg that is calculated but has no route yet: SetUp starts the
// harness and runs the first calculation, and the test then builds the route with BuildAll or by
// stepping. It moves the vehicle or changes the destination link, lets the leg ask for another
// calculation, runs that with Calculate and builds again. What was asked is read from the calls
// that h.forward recorded, and what came of it from the leg's current route and the listener
// callbacks.
class LegRecalcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(h.Start());
    ASSERT_TRUE(h.leg->StartCalculation(true, true, &h.controller));
    ASSERT_TRUE(h.Calculate());
  }

  // Filters the recorded calls in their order, so the first calculation from SetUp is left out.
  // The record grows over the whole test: a test that has already recalculated must compare
  // against an earlier count.
  std::vector<ForwardingService::Call> Recalculations() {
    std::vector<ForwardingService::Call> out;
    for (const auto& c : h.forward.Calls()) {
      if (c.recalculation) out.push_back(c);
    }
    return out;
  }

  // Sets the flag by hand under the route's exclusive lock. It belongs to one Route object, so it
  // has to be set again once a recalculation has put another route in its place.
  void Match(Route* route) {
    RwLock* lock = route->GetLock();
    lock->LockExclusive();
    route->matched = 1;
    lock->UnlockExclusive();
  }

  LegHarness h;
};

// Plays both parts a client of the leg can have: the holder that acquires and releases a route,
// and the listener that gets the result of a rebuild. It only records the callbacks, in order of
// arrival.
class Holder : public RouteHolder, public RerouteResultListener {
 public:
  void OnRouteRemoved(Route*) override { events.push_back("removed"); }
  void OnRouteSuperseded(Route* old) override {
    events.push_back("superseded");
    supersededRoute = old;
  }
  void OnRouteComplete(Route*) override { events.push_back("complete"); }
  void OnRouteDeleted(Route*) override { events.push_back("deleted"); }
  void OnRerouteResult(int result) override { results.push_back(result); }
  std::vector<std::string> events;
  std::vector<int> results;
  Route* supersededRoute = nullptr;
};

TEST_F(LegRecalcTest, RequestedRecalculationIsType2AndItsRouteSupersedesTheHeldOne) {
  ASSERT_TRUE(h.BuildAll());
  Holder holder;
  Route* held = h.leg->AcquireRoute(&holder, false);
  ASSERT_EQ(held, h.leg->GetRoute());
  // The vehicle is moved before the request because the calculation starts from where it stands at
  // that moment: 50 past the start of link 3.
  h.owner.SetVehicle(MapPoint(3 * LegHarness::kSpacing + 50, 0), 90, 30, h.Link(h.main[3]));
  h.leg->RequestRecalculation(42);
  ASSERT_EQ(Recalculations().size(), 1u);
  EXPECT_EQ(Recalculations()[0].calcType, RouteLeg::kRequestedType);
  EXPECT_EQ(Recalculations()[0].from, MapPoint(3 * LegHarness::kSpacing + 50, 0)) << "from the vehicle";
  ASSERT_TRUE(h.Calculate());
  EXPECT_EQ(h.leg->GetState(), RouteLeg::kCalculated);
  ASSERT_TRUE(h.BuildAll());
  Route* next = h.leg->GetRoute();
  ASSERT_NE(next, held) << "a requested recalculation never keeps the old route";
  EXPECT_EQ(holder.supersededRoute, held);
  EXPECT_EQ(next->trafficMessageId, 42) << "the value goes to the next route";
  EXPECT_EQ(next->GetSegmentAt(0)->linkId, h.Link(h.main[3])) << "it starts where the vehicle is";
  EXPECT_TRUE(h.leg->IsKnownRoute(held)) << "the held version stays until it is given back";
  // Releasing clears the caller's pointer, so the checks that need the old route come before this
  // call.
  h.leg->ReleaseRoute(&held, &holder);
  EXPECT_EQ(held, nullptr);
  EXPECT_FALSE(h.events.calledUnderLock);
}

// The cases run in order on the same leg. With the vehicle on link 0, where the route begins, the
// same Route object stays and the result is 0; on link 5 a different one takes its place, starting
// at that link, and the result is 1.
TEST_F(LegRecalcTest, RebuildKeepsTheRouteWhileTheVehicleIsOnItsFirstLink) {
  ASSERT_TRUE(h.BuildAll());
  Holder holder;
  Route* held = h.leg->AcquireRoute(&holder, false);
  struct Case {
    const char* what;
    int link;
    int answer;
    int result;
  };
  const Case cases[] = {
      {"on the first link: the route is kept", 0, RouteListener::kAccepted, 0},
      {"further on: a route from the vehicle's link", 5, RouteListener::kAccepted, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    holder.results.clear();
    // Read afresh for each case, as the comparison below is with the route that was current just
    // before this request.
    Route* current = h.leg->GetRoute();
    h.owner.SetVehicle(MapPoint(c.link * LegHarness::kSpacing + 20, 0), 90, 30,
                       h.Link(h.main[static_cast<std::size_t>(c.link)]));
    // The return value only says that the request was taken; the outcome reaches the holder as a
    // result, checked after the build.
    EXPECT_EQ(h.leg->RequestRecalculation(current, &holder), c.answer);
    EXPECT_EQ(h.leg->GetState(), RouteLeg::kCalculated);
    ASSERT_TRUE(h.BuildAll());
    ASSERT_EQ(holder.results.size(), 1u);
    EXPECT_EQ(holder.results[0], c.result);
    EXPECT_EQ(h.leg->GetRoute() == current, c.result == 0);
    EXPECT_EQ(h.leg->GetRoute()->GetSegmentAt(0)->linkId, h.Link(h.main[static_cast<std::size_t>(c.link)]));
  }
  EXPECT_TRUE(Recalculations().empty()) << "a rebuild uses the calculation there is";
  h.leg->ReleaseRoute(&held, &holder);
}

TEST_F(LegRecalcTest, RouteShortOfTheDestinationLinkIsRecalculatedWithType3) {
  // The destination lies on the link beyond the junction, where the calculation did not go.
  h.leg->SetDestinationLink(h.Link(h.beyond));
  // The destination link was changed after the calculation but before the first step, so the
  // mismatch shows only while the route is being built. The bound ends the loop if no
  // recalculation is ever asked for.
  for (int step = 0; step < 100 && Recalculations().empty(); ++step) {
    h.leg->Step();
    h.RunController();
  }
  ASSERT_EQ(Recalculations().size(), 1u);
  EXPECT_EQ(Recalculations()[0].calcType, RouteLeg::kCannotContinueType);
  EXPECT_FALSE(h.leg->IsComplete());
}

TEST_F(LegRecalcTest, DepartureCheckRecalculatesWithType4FromAheadOfTheVehicle) {
  ASSERT_TRUE(h.BuildAll());
  for (int i = 0; i < 5; ++i) h.leg->Step();
  ASSERT_EQ(h.leg->GetSubState(), 0);
  Route* route = h.leg->GetRoute();
  Match(route);
  // The calculation's departure area: 100 m around the start. The record of the next calculation
  // carries the same.
  h.forward.SetDeparture(100, MapPoint(0, 0));
  // This requested recalculation is here to bring in a record that carries the departure area set
  // above; the cases then run against that record.
  h.owner.SetVehicle(MapPoint(2 * LegHarness::kSpacing, 0), 90, 36, h.Link(h.main[2]));
  h.leg->RequestRecalculation(0);
  ASSERT_TRUE(h.Calculate());
  ASSERT_TRUE(h.BuildAll());
  for (int i = 0; i < 5 && h.leg->GetSubState() != 0; ++i) h.leg->Step();
  Match(h.leg->GetRoute());
  // The count already includes the requested recalculation, so the cases are measured from here.
  const std::size_t before = Recalculations().size();
  struct Case {
    const char* what;
    MapPoint vehicle;
    int heading;
    bool headingValid;
    int speed;
    bool recalculates;
    MapPoint from;
  };
  const int x = 2 * LegHarness::kSpacing;
  const Case cases[] = {
      {"inside the area: nothing", MapPoint(60, 0), 90, true, 36, false, {}},
      // 36 km/h: 10 m/s for 15 s, 150 m to the east.
      {"moving: from 15 seconds ahead", MapPoint(x, 0), 90, true, 36, true, MapPoint(x + 150, 0)},
      {"moving north", MapPoint(x, 0), 0, true, 36, true, MapPoint(x, 150)},
      {"standing: from the vehicle", MapPoint(x, 0), 90, true, 0, true, MapPoint(x, 0)},
      {"no heading: from the vehicle", MapPoint(x, 0), 90, false, 36, true, MapPoint(x, 0)},
  };
  // Runs on through the cases and grows only where one should recalculate, so a surplus call in a
  // case that expects none fails there.
  std::size_t expected = before;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    h.owner.SetVehicle(c.vehicle, c.heading, c.speed, h.Link(h.main[2]), c.headingValid);
    // A single step is enough for the check to run and, outside the area, to send the call.
    h.leg->Step();
    if (c.recalculates) ++expected;
    const auto calls = Recalculations();
    ASSERT_EQ(calls.size(), expected);
    if (c.recalculates) {
      EXPECT_EQ(calls.back().calcType, RouteLeg::kDepartureType);
      EXPECT_EQ(calls.back().from, c.from);
      // Its result replaces the record; the route stays until the follower asks for a rebuild.
      ASSERT_TRUE(h.Calculate());
      EXPECT_FALSE(h.leg->IsRecalculating());
      EXPECT_EQ(h.leg->GetState(), RouteLeg::kRoute);
    }
  }
  EXPECT_FALSE(h.events.calledUnderLock);
}

}  // namespace

namespace {

// SetUp replaces the base version instead of calling it, because the harness must be started with
// other arguments. The test relies on the links eq and loopTarget, which lead to the destination
// by way of the link beyond the junction.
class LegLoopTest : public LegRecalcTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(h.Start({}, false, true));
    ASSERT_TRUE(h.leg->StartCalculation(true, true, &h.controller));
    ASSERT_TRUE(h.Calculate());
  }
};

// A recalculation while the vehicle is 50 m before the junction at X, where the new route turns
// left into North Road; the guidance predicts that the driver goes straight on, which leads to
// the destination too. (The controller has no worker: the test queues its manoeuvre.)
TEST_F(LegLoopTest, FreshRouteFollowsThePredictedLinkWhenTheTurnIsTooClose) {
  GuidanceController quiet;
  ASSERT_TRUE(h.BuildAll());
  // The first route is built with the harness's controller, which is then exchanged for the quiet
  // one, so that the fresh route finds an empty queue and waits in sub-state 4.
  h.leg->DetachGuidance();
  h.leg->AttachGuidance(&quiet);
  const int x = LegHarness::kMainLinks * LegHarness::kSpacing - 50;
  h.owner.SetVehicle(MapPoint(x, 0), 90, 36, h.Link(h.main[LegHarness::kMainLinks - 1]));
  h.leg->RequestRecalculation(0);
  ASSERT_TRUE(h.Calculate());
  for (int i = 0; i < 20 && h.leg->GetSubState() != 4; ++i) h.leg->Step();
  ASSERT_EQ(h.leg->GetSubState(), 4) << "the fresh route waits for its manoeuvres";
  Route* route = h.leg->GetRoute();
  {
    Shared hold(route);
    ASSERT_GE(route->GetSegmentCount(), 2);
    ASSERT_EQ(route->GetSegmentAt(1)->linkId, h.Link(h.north1));
  }
  auto turn = std::make_unique<Manoeuvre>();
  // The manoeuvre sits on segment 0, the link the vehicle is on, and is marked as the first of the
  // route. The route turns into north1 after it, while predictedLink names the link straight
  // ahead.
  turn->routeIndex = 0;
  turn->firstOfRoute = 1;
  turn->junction.exitSector = 4;
  turn->junction.armMask = 0x0111;
  // Link ids are unsigned but this field is signed; the cast keeps the bits.
  turn->predictedLink = static_cast<std::int32_t>(h.Link(h.beyond));
  quiet.GetQueue()->Append(std::move(turn));
  // This step takes up the queued manoeuvre; the loop after it builds what remains of the changed
  // route.
  h.leg->Step();
  for (int i = 0; i < 20 && !h.leg->IsComplete(); ++i) h.leg->Step();
  Shared hold(route);
  // The last link of Main Street, then beyond, eq and loopTarget: north1 is gone from index 1.
  ASSERT_EQ(route->GetSegmentCount(), 4);
  EXPECT_EQ(route->GetSegmentAt(1)->linkId, h.Link(h.beyond)) << "the route goes on straight ahead";
  EXPECT_EQ(route->GetSegmentAt(2)->linkId, h.Link(h.eq));
  EXPECT_EQ(route->GetSegmentAt(3)->linkId, h.Link(h.loopTarget));
  EXPECT_TRUE(route->GetSegmentAt(3)->flags.IsFlag1());
  const RouteSegment* at = route->GetSegmentAt(0);
  // Going straight on leaves no turn to announce, so the segment counts as written but holds no
  // manoeuvre, only the two side marks.
  EXPECT_EQ(at->manoeuvre.isSet, 0u);
  EXPECT_EQ(at->manoeuvre.tagB, 1) << "arms on the left";
  EXPECT_EQ(at->manoeuvre.tagA, 1) << "arms on the right";
  EXPECT_TRUE(at->flags.IsFlag4000());
  // The quiet controller is a local and is destroyed before the fixture's leg, so the leg has to
  // let go of it first.
  h.leg->DetachGuidance();
}

}  // namespace
