// The real route leg as the route job sees it: the leg's events become the job's leg events, the
// leg's settings reach the RouteLeg, and a leg without a calculation service reports its refusal
// as the leg's result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "routing/RouteOptions.h"
#include "routing/job/JobRouteLeg.h"
#include "routing/job/RouteLegListener.h"
#include "support/TestHost.h"

namespace {

// What the job hears, as text.
class HeardLegEvents : public RouteLegListener {
 public:
  int GetLegIndex(const RouteJobLeg*) override { return 0; }
  void OnLegProgress(RouteJobLeg*, std::uint32_t percent) override { Add("progress " + std::to_string(percent)); }
  void OnLegCalculated(RouteJobLeg*, int result) override { Add("calculated " + std::to_string(result)); }
  void OnLegValue(RouteJobLeg*, std::int32_t value) override { Add("value " + std::to_string(value)); }
  void OnLegValuePair(RouteJobLeg*, std::int32_t a, std::int32_t b) override {
    Add("pair " + std::to_string(a) + " " + std::to_string(b));
  }
  void OnLegRouteReady(RouteJobLeg*) override { Add("route ready"); }
  void OnLegRouteEnd(RouteJobLeg*) override { Add("route end"); }
  void OnLegFinished(RouteJobLeg*) override { Add("finished"); }
  void Add(const std::string& event) { events.push_back(event); }
  std::vector<std::string> events;
};

// The leg's owner: locks and a map access that finds map data at once.
class Owner : public LegOwner, public LegMapAccess {
 public:
  LockFactory* GetLockFactory() override { return &locks; }
  // This query and the vehicle link query below return false and leave their output arguments
  // unwritten, so the owner never supplies a position.
  bool GetLatestSample(PositionSample*) override { return false; }
  bool GetVehicleLink(std::uint32_t*) override { return false; }
  // The owner hands out itself as the map access, so the release below has nothing to free.
  LegMapAccess* GetMapAccess(RouteLeg*) override { return this; }
  void ReleaseMapAccess(RouteLeg*, LegMapAccess*) override {}
  std::int32_t GetOwnerValue() override { return 0; }
  // Answers within the call: failed is 0, found is 1, and the callback is never used.
  int SubmitBlockSearch(const MapPoint&, int* failed, std::uint8_t* found, NavJobCallback*, int*,
                        std::uintptr_t) override {
    *failed = 0;
    *found = 1;
    return 0;
  }
  // Fails at once and leaves the link output unwritten; the return value is 0 all the same, so the
  // failure shows only in the failed flag.
  int SubmitNearestLink(const MapPoint&, std::int16_t, int* failed, std::uint32_t*, NavJobCallback*, int*,
                        std::uintptr_t) override {
    *failed = 1;
    return 0;
  }
  void CancelAll() override {}
  TestLockFactory locks;
};

// The start position and link are filled in even when hasStart is false, so the flag alone tells
// the two tests' setups apart.
RouteJobLegSetup SetupOf(bool hasStart) {
  // Static because the setup carries only a pointer to the options, which has to stay valid after
  // this function returns.
  static const RouteOptions options;
  RouteJobLegSetup setup;
  setup.hasStart = hasStart;
  setup.startPosition = MapPoint(10, 20);
  setup.startLink = 0x1234;
  setup.endPosition = MapPoint(300, 400);
  setup.endReferences = {{50, 2, 0x5678}, {0, 1, 0x9ABC}};
  setup.options = &options;
  setup.kind = 4;
  setup.jobNumber = 7;
  return setup;
}

TEST(JobRouteLegTest, TheLegsEventsBecomeTheJobsLegEvents) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing. The
    // first argument is the JobRouteLeg under its listener interface, the second the RouteLeg
    // inside it.
    void (*raise)(LegListener& leg, RouteLeg* raw);
    const char* heard;
  };
  // A first calculation is heard as the value 0 and a recalculation as its own argument, here 2,
  // so both kinds of start reach the job through OnLegValue. The end of a recalculation passes
  // both numbers on in their order, 1 then 3.
  const Case cases[] = {
      {"calculation started", [](LegListener& l, RouteLeg* r) { l.OnCalculationStarted(r); }, "value 0"},
      {"progress", [](LegListener& l, RouteLeg* r) { l.OnProgress(r, 42); }, "progress 42"},
      {"calculation ended", [](LegListener& l, RouteLeg* r) { l.OnCalculationEnded(r, 7); }, "calculated 7"},
      {"recalculation started", [](LegListener& l, RouteLeg* r) { l.OnRecalculationStarted(r, 2); }, "value 2"},
      {"recalculation ended", [](LegListener& l, RouteLeg* r) { l.OnRecalculationEnded(r, 1, 3); }, "pair 1 3"},
      {"route published", [](LegListener& l, RouteLeg* r) { l.OnRoutePublished(r); }, "route ready"},
      {"route complete", [](LegListener& l, RouteLeg* r) { l.OnRouteComplete(r); }, "route end"},
      {"leg stopped", [](LegListener& l, RouteLeg* r) { l.OnLegStopped(r); }, "finished"},
  };
  // Owner and listener are declared before the leg, so they are destroyed after it and its
  // pointers to them stay valid throughout.
  Owner owner;
  HeardLegEvents heard;
  JobRouteLeg leg(SetupOf(true), &heard, &owner, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case, so the comparison below also proves that one leg event gives exactly
    // one job event.
    heard.events.clear();
    c.raise(leg, leg.GetLeg());
    EXPECT_EQ(heard.events, std::vector<std::string>{c.heard});
  }
}

TEST(JobRouteLegTest, ALegThatTheServiceRefusesReportsItAsItsResult) {
  Owner owner;
  HeardLegEvents heard;
  JobRouteLeg leg(SetupOf(false), &heard, &owner, nullptr);
  EXPECT_EQ(leg.GetEndPosition(), MapPoint(300, 400));
  EXPECT_EQ(leg.GetOwnerValue(), 7) << "the leg's routes carry the job's number";
  // The setup said there is no start, so one is supplied here, and the changed mark is set by hand
  // to show that starting a calculation clears it.
  leg.SetStart(MapPoint(1, 2), 0x42);
  leg.SetStartChanged(true);
  // No calculation service: the leg starts, and its request is refused at once.
  EXPECT_TRUE(leg.StartCalculation(true, false, nullptr));
  EXPECT_FALSE(leg.IsStartChanged()) << "a new calculation starts anew";
  // The refusal is already recorded when StartCalculation returns, and it is the only event:
  // neither a start value nor a finish is heard.
  EXPECT_EQ(heard.events, std::vector<std::string>{"calculated " + std::to_string(LegListener::kRefused)});
  EXPECT_FALSE(leg.HasResult());
  std::int32_t end = 0;
  EXPECT_FALSE(leg.GetEndLink(&end)) << "no calculation, no end";
  EXPECT_FALSE(leg.IsGuidanceAttached());
  EXPECT_FALSE(leg.StartCalculation(true, true, nullptr)) << "guidance without a controller";
}

}  // namespace
