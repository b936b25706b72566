/*
 * Drives one RouteLeg step by step on the test thread, with fakes in place of its owner, map
 * access and calculation service. The service fake records requests but delivers no result: a test
 * plays the service's part by calling OnRouteCalculated, or the map's by calling OnDataReady. The
 * leg's listener calls are turned into strings, so a test compares the order of events as well as
 * the states. The fake owner supplies the lock factory, which lets the recorder notice a listener
 * called while a watched lock is held.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/LockFactory.h"
#include "routing/leg/RouteLeg.h"
#include "support/HeldLocks.h"

namespace {

// Watches the leg's own locks; the routes' reader/writer locks are not watched.
class Locks : public HeldLocks {
 public:
  RwLock* CreateRwLock() override { return new HeldRwLock; }
};

// The parts of a request the tests compare; recalculation tells which of the service's two request
// methods was called.
struct Calc {
  int calcType;
  bool recalculation;
  int priority;
  MapPoint from;
};

class FakeService : public LegCalculationService {
 public:
  // The call is recorded and an id is given even when accept is false, so a refused request still
  // counts in calls.
  bool RequestRoute(const LegCalculationRequest& r, int* id) override {
    calls.push_back({r.calcType, false, r.priority, r.from});
    *id = ++lastId;
    return accept;
  }
  bool RequestRecalculation(const LegCalculationRequest& r, int* id) override {
    calls.push_back({r.calcType, true, r.priority, r.from});
    *id = ++lastId;
    return accept;
  }
  bool Cancel(int id, bool silent) override {
    cancels.push_back({id, silent});
    return true;
  }
  // The leg gives up ownership here. The record is deleted at once, so entries in discarded may be
  // compared as addresses but not dereferenced.
  void DiscardRoute(RouteTraceRegistry* route) override {
    discarded.push_back(route);
    delete route;
  }
  std::int32_t GetServiceValue() override { return 0; }

  bool accept = true;
  int lastId = 0;
  std::vector<Calc> calls;
  std::vector<std::pair<int, bool>> cancels;
  std::vector<RouteTraceRegistry*> discarded;
};

class FakeMap : public LegMapAccess {
 public:
  // The outputs are filled in before returning, even for a pending search. Returning 0 lets the
  // leg go on within the same call; 1 makes it wait until the test calls OnDataReady with the id
  // 100 set here.
  int SubmitBlockSearch(const MapPoint& point, int* failed, std::uint8_t* found, NavJobCallback*, int* id,
                        std::uintptr_t) override {
    searched.push_back(point);
    *id = 100;
    *failed = 0;
    *found = hasData ? 1 : 0;
    return pending ? 1 : 0;
  }
  int SubmitNearestLink(const MapPoint&, std::int16_t, int* failed, std::uint32_t* link, NavJobCallback*, int* id,
                        std::uintptr_t) override {
    *id = 200;
    *failed = 0;
    *link = vehicleLink;
    return 0;
  }
  void CancelAll() override { ++cancelAll; }

  bool hasData = true;
  bool pending = false;
  std::uint32_t vehicleLink = 0x123;
  std::vector<MapPoint> searched;
  int cancelAll = 0;
};

class FakeOwner : public LegOwner {
 public:
  LockFactory* GetLockFactory() override { return &locks; }
  bool GetLatestSample(PositionSample* s) override {
    *s = sample;
    return true;
  }
  bool GetVehicleLink(std::uint32_t* link) override {
    *link = 0x123;
    return true;
  }
  // The map is a member of the owner, so releasing it has nothing to do.
  LegMapAccess* GetMapAccess(RouteLeg*) override { return &map; }
  void ReleaseMapAccess(RouteLeg*, LegMapAccess*) override {}
  std::int32_t GetOwnerValue() override { return 7; }

  Locks locks;
  FakeMap map;
  PositionSample sample;
};

// Records the events and whether any lock of the leg was held when they came.
class Recorder : public LegListener {
 public:
  explicit Recorder(Locks* locks) : locks_(locks) {}
  void OnCalculationStarted(RouteLeg*) override { Note("started"); }
  void OnProgress(RouteLeg*, int p) override { Note("progress " + std::to_string(p)); }
  void OnCalculationEnded(RouteLeg*, int code) override { Note("ended " + std::to_string(code)); }
  void OnRecalculationStarted(RouteLeg*, int kind) override { Note("recalc started " + std::to_string(kind)); }
  void OnRecalculationEnded(RouteLeg*, int kind, int code) override {
    Note("recalc ended " + std::to_string(kind) + " " + std::to_string(code));
  }
  void OnRoutePublished(RouteLeg*) override { Note("published"); }
  void OnRouteComplete(RouteLeg*) override { Note("complete"); }
  void OnLegStopped(RouteLeg*) override { Note("stopped"); }

  std::vector<std::string> events;
  bool calledUnderLock = false;

 private:
  // The flag is never reset by the recorder, so one check at the end of a test covers all events
  // before it, including those cleared from the list.
  void Note(const std::string& e) {
    if (locks_->AnyHeld()) calledUnderLock = true;
    events.push_back(e);
  }
  Locks* locks_;
};

// The start point (1000, 2000) and the vehicle's position (5000, 6000) differ on purpose: the from
// of a request shows which of them the leg calculated from.
class RouteLegTest : public ::testing::Test {
 protected:
  RouteLegTest() {
    owner.sample.mapPosition = MapPoint(5000, 6000);
    leg = std::make_unique<RouteLeg>(&owner, MapPoint(1000, 2000), 0x456, MapPoint(9000, 9000),
                                     std::vector<TraceRoutePoint>{}, RouteOptions(), 3);
    leg->SetCalculationService(&service);
    leg->AddListener(&recorder);
  }
  // The leg goes first, while the owner, service and recorder it points to still exist.
  ~RouteLegTest() override { leg.reset(); }

  // A record without any trace. The tests pass it to the leg and do not delete it; a record the
  // leg gives up ends in DiscardRoute.
  static RouteTraceRegistry* NewRecord() { return new RouteTraceRegistry(nullptr, nullptr, nullptr); }

  FakeOwner owner;
  FakeService service;
  // Takes the address of the owner's locks, so owner must stay declared before it.
  Recorder recorder{&owner.locks};
  std::unique_ptr<RouteLeg> leg;
};

// The rows run on one leg, so the second starts while the first row's calculation is still out.
// StartCalculation returns true in each row: a failure shows in the state and the "ended" event,
// and "started" comes only when the service accepts.
TEST_F(RouteLegTest, FirstCalculationAfterTheBlockSearch) {
  struct Case {
    const char* what;
    bool hasData;
    bool accept;
    int state;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"map data at the start: type 4 requested", true, true, RouteLeg::kCalculating, {"started"}},
      {"no map data at the start", false, true, RouteLeg::kIdle, {"ended 6"}},
      {"the service refuses", true, false, RouteLeg::kIdle, {"ended 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    recorder.events.clear();
    service.calls.clear();
    owner.map.hasData = c.hasData;
    service.accept = c.accept;
    ASSERT_TRUE(leg->StartCalculation(true, false, nullptr));
    EXPECT_EQ(leg->GetState(), c.state);
    EXPECT_EQ(recorder.events, c.events);
    // Without map data the service is not asked at all; a refusing service was asked once. The
    // assertion also guards the indexing below.
    ASSERT_EQ(service.calls.size(), c.hasData ? 1u : 0u);
    if (c.hasData) {
      EXPECT_EQ(service.calls[0].calcType, RouteLeg::kFirstCalculation);
      EXPECT_FALSE(service.calls[0].recalculation);
      EXPECT_EQ(service.calls[0].from, MapPoint(1000, 2000)) << "without guidance the leg starts at its start point";
      EXPECT_EQ(service.calls[0].priority, RouteLeg::kPlanningPriority);
    }
  }
  EXPECT_FALSE(recorder.calledUnderLock);
}

TEST_F(RouteLegTest, GuidedStartNeedsAControllerAndStartsAtTheVehicle) {
  EXPECT_FALSE(leg->StartCalculation(true, true, nullptr));
  owner.map.pending = true;
  ASSERT_TRUE(leg->StartCalculation(true, false, nullptr));
  EXPECT_TRUE(service.calls.empty()) << "the calculation waits for the block search";
  // The id must be the one the fake map gave out for the block search.
  leg->OnDataReady(100, RouteLeg::kTagBlockSearch, 0);
  ASSERT_EQ(service.calls.size(), 1u);
  EXPECT_EQ(leg->GetSubState(), 2);
}

TEST_F(RouteLegTest, ResultsAndRecalculations) {
  ASSERT_TRUE(leg->StartCalculation(false, false, nullptr));
  leg->OnRouteCalculated(0, NewRecord());
  EXPECT_EQ(leg->GetState(), RouteLeg::kCalculated);
  EXPECT_TRUE(leg->HasResult());

  // A requested recalculation: type 2 from the vehicle; a second request while it is out does
  // nothing.
  leg->RequestRecalculation(11);
  leg->RequestRecalculation(12);
  // The first calculation plus one recalculation; a third call would mean that request 12 got
  // through.
  ASSERT_EQ(service.calls.size(), 2u);
  EXPECT_EQ(service.calls[1].calcType, RouteLeg::kRequestedType);
  EXPECT_TRUE(service.calls[1].recalculation);
  // A requested recalculation starts at the vehicle even though this leg runs without guidance.
  EXPECT_EQ(service.calls[1].from, MapPoint(5000, 6000));
  EXPECT_TRUE(leg->IsRecalculating());

  // Its result replaces the record (the old one goes back to the service) and forbids keeping the
  // old route.
  leg->OnRouteCalculated(0, NewRecord());
  // One record, the first, was replaced; the second is now the leg's result and is not discarded.
  EXPECT_EQ(service.discarded.size(), 1u);
  EXPECT_FALSE(leg->IsRecalculating());
  EXPECT_EQ(leg->GetSubState(), 3);
  // A recalculation has its own pair of events, so "started" is not repeated. The kind reported is
  // 1 although the request's type is kRequestedType; the last 0 is the result code.
  const std::vector<std::string> expected = {"started", "ended 0", "recalc started 1", "recalc ended 1 0"};
  EXPECT_EQ(recorder.events, expected);
  EXPECT_FALSE(recorder.calledUnderLock);
}

TEST_F(RouteLegTest, StoppedLegReleasesALateResultAtOnce) {
  ASSERT_TRUE(leg->StartCalculation(false, false, nullptr));
  leg->OnLegFinished(nullptr);
  EXPECT_EQ(leg->GetState(), RouteLeg::kStopped);
  // Kept for its address alone: the fake has deleted the record by the time it is compared.
  RouteTraceRegistry* late = NewRecord();
  leg->OnRouteCalculated(0, late);
  ASSERT_EQ(service.discarded.size(), 1u);
  EXPECT_EQ(service.discarded[0], late);
  // Must be asked before Step, which turns the stopped leg idle; an idle leg without a calculation
  // answers kNotPossible instead.
  EXPECT_EQ(leg->RequestRecalculation(nullptr, nullptr), RouteListener::kLegFinished);
  leg->Step();
  EXPECT_EQ(leg->GetState(), RouteLeg::kIdle) << "the next step resets a stopped leg";
  EXPECT_FALSE(recorder.calledUnderLock);
}

// A route that cannot be continued from the link the route starts on (no trace entry for it in
// either direction) is recalculated with type 3.
TEST_F(RouteLegTest, LinkWithoutTraceEntryRecalculatesWithType3) {
  ASSERT_TRUE(leg->StartCalculation(true, false, nullptr));
  leg->OnRouteCalculated(0, NewRecord());
  // This step tries to build the route from the empty record, finds no entry for the start link
  // and sends the second request itself.
  EXPECT_TRUE(leg->Step());
  ASSERT_EQ(service.calls.size(), 2u);
  EXPECT_EQ(service.calls[1].calcType, RouteLeg::kCannotContinueType);
  EXPECT_EQ(service.calls[1].from, MapPoint(1000, 2000));
  EXPECT_EQ(leg->GetState(), RouteLeg::kCalculated) << "building failed: the calculated state is kept";
  EXPECT_FALSE(recorder.calledUnderLock);
}

// The answer depends on how far the leg is: kNotPossible before any calculation,
// kAlreadyRecalculating when a result has come but no Step has run since.
TEST_F(RouteLegTest, RebuildRequestAnswers) {
  EXPECT_EQ(leg->RequestRecalculation(nullptr, nullptr), RouteListener::kNotPossible);
  ASSERT_TRUE(leg->StartCalculation(false, false, nullptr));
  leg->OnRouteCalculated(0, NewRecord());
  EXPECT_EQ(leg->RequestRecalculation(nullptr, nullptr), RouteListener::kAlreadyRecalculating);
}

// Of the reports 0, 30, 30 one event remains: 0 right after the start is no change, and neither is
// the second 30.
TEST_F(RouteLegTest, ProgressIsReportedOnChange) {
  ASSERT_TRUE(leg->StartCalculation(false, false, nullptr));
  leg->OnProgress(0);
  leg->OnProgress(30);
  leg->OnProgress(30);
  const std::vector<std::string> expected = {"started", "progress 30"};
  EXPECT_EQ(recorder.events, expected);
}

// A fresh leg has no end link to give and returns false. Once a result without a trace is in, the
// link set by SetDestinationLink, 0x789, is returned.
TEST_F(RouteLegTest, EndLinkWithoutTraceIsTheDestinationLink) {
  std::uint32_t link = 0;
  EXPECT_FALSE(leg->GetEndLink(&link));
  leg->SetDestinationLink(0x789);
  ASSERT_TRUE(leg->StartCalculation(false, false, nullptr));
  leg->OnRouteCalculated(0, NewRecord());
  ASSERT_TRUE(leg->GetEndLink(&link));
  EXPECT_EQ(link, 0x789u);
}

}  // namespace
