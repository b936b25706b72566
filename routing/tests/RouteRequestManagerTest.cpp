// The route request manager against doubles of the resolver, the routing manager and the online
// service, with the program's real route-service storage for what it persists.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/RoutePoint.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/RouteRequestStatus.h"
#include "routing/request/RouteRequestManager.h"
#include "support/RouteServiceStorage.h"
#include "../../engine/tests/support/TestHost.h"

namespace {

// Whether the lock is held at the moment of a call out of the manager.
bool Held(const TestLock& lock) { return lock.locks.load() != lock.unlocks.load(); }

// Keeps a resolution open until the test ends it. Resolve and StartLinkSearch only note what was
// asked and where the points belong; Finish later fills that place and reports to the listener, so
// a test decides what happens in between.
class FakeResolver : public RequestResolver {
 public:
  // The resolver is never asked under the manager's lock in these cases: it keeps no lock to check.
  explicit FakeResolver(TestLock& /*lock*/) {}
  // Only the address of out is kept, so the vector has to outlive this call until Finish. A second
  // call overwrites output and listener, which means Finish serves the latest request.
  bool Resolve(const DestinationRecord& destination, std::vector<RoutePoint*>* out,
               RouteRequestManager* listener) override {
    resolved.push_back(destination.GetCity());
    output = out;
    this->listener = listener;
    return accept;
  }
  // Link searches go into a list of their own, while output and listener are shared with Resolve,
  // so Finish can end either kind.
  bool StartLinkSearch(std::int32_t link, std::vector<RoutePoint*>* out, RouteRequestManager* listener) override {
    linkSearches.push_back(link);
    output = out;
    this->listener = listener;
    return accept;
  }
  void Cancel() override { ++cancels; }
  void CollectCountryCodes(std::vector<std::uint16_t>& codes) override { codes.push_back(49); }

  // Reports the end of the running resolution with points of these cities.
  void Finish(const std::vector<std::string>& cities) {
    for (const std::string& city : cities) {
      // The points are allocated here and handed over through the vector; this class does not free
      // them. The ones that reach a route job are deleted in FakeRoutingManager::StartRouteJob.
      auto* point = new RoutePoint();
      point->SetCity(city.c_str());
      output->push_back(point);
    }
    // The manager may ask for the next destination from inside this call, which replaces output
    // and listener. That is why all points are added before it and nothing is read after it.
    listener->OnResolutionEvent(1, 100);
  }

  // Answer to Resolve and StartLinkSearch. With false the call is still recorded, so a test can
  // see that the resolver was asked and refused.
  bool accept = true;
  std::vector<std::string> resolved;
  std::vector<std::int32_t> linkSearches;
  std::vector<RoutePoint*>* output = nullptr;
  RouteRequestManager* listener = nullptr;
  int cancels = 0;
};

// Stands in for route calculation: it records each call and calculates nothing. Progress and
// results are reported by the tests themselves, directly to the manager and with a job number of
// their choice.
class FakeRoutingManager : public RequestRoutingManager {
 public:
  explicit FakeRoutingManager(TestLock& lock) : lock_(lock) {}
  // Takes over the points whatever it answers: the city names are copied, then the points are
  // deleted and the vector is emptied. The start point is only read and stays with the caller.
  bool StartRouteJob(const RoutePoint* start, std::vector<RoutePoint*>& points, const RouteOptions& options,
                     std::int32_t kind, RouteRequestManager* listener) override {
    // Once set, the flag stays set, so a single check at the end of a test covers the calls made
    // before it.
    calledWithLock = calledWithLock || Held(lock_);
    ++jobsStarted;
    startCity = start != nullptr ? start->GetCity() : "";
    cities.clear();
    for (RoutePoint* point : points) {
      cities.push_back(point->GetCity());
      delete point;
    }
    // Without this the caller's vector would keep pointers to points deleted just above.
    points.clear();
    jobKind = kind;
    jobOptions = options;
    this->listener = listener;
    return accept;
  }
  void StopCurrentJob(RouteRequestManager*) override { ++stops; }
  void CancelCurrentJob() override { ++cancels; }
  void EnableGuidance(std::int32_t jobNumber) override {
    calledWithLock = calledWithLock || Held(lock_);
    // The number is noted before the hook runs, so the hand-over counts as made even if the hook
    // clears the route.
    guided.push_back(jobNumber);
    if (duringEnableGuidance) duringEnableGuidance();
  }
  void RemoveJobListener(std::int32_t jobNumber, RouteRequestManager*) override { removed.push_back(jobNumber); }
  bool RecalculateCurrentJob() override {
    calledWithLock = calledWithLock || Held(lock_);
    ++recalculations;
    // The hook runs before the answer is given, so a test can change the manager between the
    // question and the reply to it.
    if (duringRecalculation) duringRecalculation();
    return hasJob;
  }
  void ReworkCurrentLeg(std::int32_t value) override { reworked.push_back(value); }
  void UpdateOptions(const RouteOptions& options) override { jobOptions = options; }
  MapFileState GetMapFileState() override { return mapState; }

  bool accept = true;
  bool hasJob = true;  // what RecalculateCurrentJob answers
  std::function<void()> duringRecalculation;
  // Runs inside EnableGuidance, in the middle of the manager's handling of a finished job.
  std::function<void()> duringEnableGuidance;
  bool calledWithLock = false;
  int jobsStarted = 0;
  int stops = 0;
  int cancels = 0;
  int recalculations = 0;
  // Empty when the job had no start point, so it cannot be told apart from a start without a city
  // name.
  std::string startCity;
  std::vector<std::string> cities;
  std::int32_t jobKind = 0;
  RouteOptions jobOptions;
  RouteRequestManager* listener = nullptr;
  std::vector<std::int32_t> guided;
  std::vector<std::int32_t> removed;
  std::vector<std::int32_t> reworked;
  MapFileState mapState = kMapsOpen;

 private:
  TestLock& lock_;
};

// Stands in for the online service. Start answers nothing; what comes of a request is played by
// the tests through OnServiceEvent and OnServiceProgress on the manager.
class RouteRequestManagerFakeService : public OnlineRouteService {
 public:
  explicit RouteRequestManagerFakeService(TestLock& lock) : lock_(lock) {}
  void SetListener(RouteRequestManager* value) override { listener = value; }
  void Start(std::int32_t value) override {
    calledWithLock = calledWithLock || Held(lock_);
    starts.push_back(value);
  }
  void Cancel() override {
    calledWithLock = calledWithLock || Held(lock_);
    ++cancels;
  }
  void PrepareRetry() override {
    calledWithLock = calledWithLock || Held(lock_);
    ++prepares;
  }
  // The two confirmation answers are separate switches, both off by default, so a request starts
  // at once unless a test sets one.
  bool NeedsConfirmation() override { return confirmFirst; }
  bool NeedsServiceConfirmation() override { return confirmService; }
  bool GetLastAnswerTime(std::uint32_t& time) override {
    time = lastAnswer;
    // A time of 0 means that there has been no answer yet; the time is written in either case.
    return lastAnswer != 0;
  }

  RouteRequestManager* listener = nullptr;
  bool calledWithLock = false;
  bool confirmFirst = false;
  bool confirmService = false;
  std::uint32_t lastAnswer = 0;
  std::vector<std::int32_t> starts;
  int cancels = 0;
  int prepares = 0;

 private:
  TestLock& lock_;
};

// Wires one manager of kind 4, and so of id 7, to the doubles and the real storage. The online
// service is not wired here: tests that need it call SetOnlineService.
class RouteRequestManagerTest : public ::testing::Test {
 protected:
  RouteRequestManagerTest() {
    // Guidance and the doubles share one lock, which is what lets Held notice a call made while
    // the manager has it locked.
    guidance.lock = &lock;
    manager.SetKind(4);
    manager.Wire(&guidance, &routing, &resolver, &storage.Storage(), nullptr, nullptr);
  }

  // The status lives in the guidance data under the manager's id, so it is looked up by id and not
  // asked of the manager.
  const RouteRequestStatus& Status() { return *guidance.GetRouteRequestStatus(manager.GetId()); }

  static DestinationRecord Destination(const char* city) {
    DestinationRecord record;
    record.SetCity(city);
    return record;
  }
  static void Fill(DestinationList& list, const std::vector<const char*>& cities) {
    for (const char* city : cities) list.AddCopy(Destination(city));
  }

  // The order of these members matters: the lock is built first because the doubles keep
  // references to it, and the manager comes last so that it is destroyed before everything it
  // points to.
  TestLock lock;
  GuidanceInfo guidance;
  FakeResolver resolver{lock};
  FakeRoutingManager routing{lock};
  RouteRequestManagerFakeService service{lock};
  RouteServiceStorage storage;
  RouteRequestManager manager;
};

// The step is kept in the field named code. Both checks print the whole status on failure, so one
// failing line shows the other fields too.
void ExpectState(const RouteRequestStatus& status, std::int32_t state, std::int32_t step) {
  EXPECT_EQ(status.state, state) << status;
  EXPECT_EQ(status.code, step) << status;
}

TEST(RouteRequestManagerKindTest, KindsOneToFourGiveIdsFourToSeven) {
  struct Case {
    std::int32_t kind;
    bool accepted;
    std::int32_t kindAfter;
    std::int32_t id;
  };
  // An accepted kind gives the id kind + 3, so 1 gives 4 and 4 gives 7. A refused kind does not
  // keep the old one: it falls back to kind 0 and id 3.
  const Case cases[] = {{1, true, 1, 4}, {4, true, 4, 7}, {0, false, 0, 3}, {5, false, 0, 3}, {-1, false, 0, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    RouteRequestManager manager;
    // A valid kind is set first, so that the refused cases prove a reset to 0 and not just an
    // untouched default.
    manager.SetKind(2);
    EXPECT_EQ(manager.SetKind(c.kind), c.accepted);
    EXPECT_EQ(manager.GetKind(), c.kindAfter);
    EXPECT_EQ(manager.GetId(), c.id);
  }
}

// One destination ends after resolution: one point is the destination, several are candidates,
// none is a failure.
TEST_F(RouteRequestManagerTest, SetDestinationEndsInFoundCandidatesOrFailure) {
  struct Case {
    std::vector<std::string> points;
    std::int32_t state;
    int candidates;
    std::int32_t resultCode;
  };
  const Case cases[] = {
      {{"Neubrandenburg"}, 2, 0, 0},
      {{"Anklam", "Altentreptow", "Penzlin"}, 3, 3, 0},
      {{}, 5, 0, 191},
  };
  // All cases run on the same manager, so each ending has to release the active request or the
  // next SetDestination would be refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points.size());
    DestinationRecord destination = Destination("typed");
    // The search type is set on the typed destination to show below that it is carried over to
    // each candidate, although the resolved points know nothing of it.
    destination.poiSearchType = DestinationRecord::kSearchNearPoint;
    ASSERT_TRUE(manager.SetDestination(destination));
    ExpectState(Status(), 1, 4);
    EXPECT_EQ(guidance.activeRequest, &manager);
    EXPECT_EQ(resolver.resolved.back(), "typed");
    resolver.Finish(c.points);
    const RouteRequestStatus& status = Status();
    ExpectState(status, c.state, 0);
    EXPECT_EQ(status.resultCode, c.resultCode);
    EXPECT_EQ(guidance.activeRequest, nullptr);
    EXPECT_TRUE(manager.stopped);
    if (c.state == 2) {
      EXPECT_STREQ(status.destination.GetCity(), "Neubrandenburg");
      EXPECT_EQ(status.destination.origin, 7);
      EXPECT_EQ(status.destination.geocodeType, 0);
    }
    if (c.state == 3) {
      ASSERT_EQ(status.destinations.GetCount(), c.candidates);
    }
    for (int i = 0; i < c.candidates; ++i) {
      const DestinationRecord& candidate = *status.destinations.GetAt(i);
      EXPECT_STREQ(candidate.GetCity(), c.points[static_cast<std::size_t>(i)].c_str());
      EXPECT_EQ(candidate.origin, 7);
      EXPECT_EQ(candidate.geocodeType, 0);
      EXPECT_EQ(candidate.poiSearchType, DestinationRecord::kSearchNearPoint);
    }
    EXPECT_EQ(routing.jobsStarted, 0) << "a single destination never starts a route";
  }
}

TEST_F(RouteRequestManagerTest, NearVehicleSearchWaitsForContinue) {
  DestinationRecord destination = Destination("fuel");
  // This kind of search stops at step 1 with confirmFirst set. The resolver is asked only after
  // ContinueRequest, when the step becomes 4.
  destination.poiSearchType = DestinationRecord::kSearchNearVehicle;
  ASSERT_TRUE(manager.SetDestination(destination));
  ExpectState(Status(), 1, 1);
  EXPECT_EQ(Status().confirmFirst, 1);
  EXPECT_TRUE(resolver.resolved.empty());
  manager.ContinueRequest();
  ExpectState(Status(), 1, 4);
  ASSERT_EQ(resolver.resolved.size(), 1u);
  resolver.Finish({"Neubrandenburg"});
  ExpectState(Status(), 2, 0);
}

TEST_F(RouteRequestManagerTest, ResolverThatCannotStartFailsTheRequest) {
  resolver.accept = false;
  // The return value only tells whether the request was taken on. A resolver that refuses shows in
  // the status as state 5 with code 191, while the call still returns true.
  ASSERT_TRUE(manager.SetDestination(Destination("nowhere")));
  ExpectState(Status(), 5, 0);
  EXPECT_EQ(Status().resultCode, 191);
  EXPECT_EQ(Status().rawServiceCode, 191);
  EXPECT_EQ(guidance.activeRequest, nullptr);

  // Accepted straight after the failure because the failed request has given up its place as the
  // active one.
  ASSERT_TRUE(manager.StartLinkResolution(1234));
  EXPECT_EQ(resolver.linkSearches, std::vector<std::int32_t>{1234});
  ExpectState(Status(), 5, 0);

  DestinationList list;
  Fill(list, {"A", "B"});
  ASSERT_TRUE(manager.StartWithDestinations(list, RouteOptions(), false));
  ExpectState(Status(), 5, 0);
  EXPECT_EQ(guidance.activeRequest, nullptr);
}

TEST_F(RouteRequestManagerTest, StartingOperationsAreRefusedWhileAnotherManagerIsActive) {
  // Both managers share the guidance data, and its activeRequest is what shuts the second one out.
  // Their ids differ, 4 and 7, so each has a status of its own.
  RouteRequestManager other;
  other.SetKind(1);
  other.Wire(&guidance, &routing, &resolver, &storage.Storage(), nullptr, nullptr);
  ASSERT_TRUE(other.SetDestination(Destination("first")));
  DestinationList list;
  Fill(list, {"A"});
  EXPECT_FALSE(manager.SetDestination(Destination("second")));
  EXPECT_FALSE(manager.StartLinkResolution(5));
  EXPECT_FALSE(manager.StartWithDestinations(list, RouteOptions(), false));
  // With a service set, the refusal that follows cannot be put down to a missing service.
  manager.SetOnlineService(&service);
  EXPECT_FALSE(manager.StartServiceRequest(RouteOptions(), 2, 0));
  // A refused start leaves the manager's own status as it was, in state 0, and does not reach the
  // resolver or the service.
  ExpectState(Status(), 0, 0);
  EXPECT_EQ(guidance.activeRequest, &other);
  EXPECT_EQ(resolver.resolved, std::vector<std::string>{"first"});
  EXPECT_TRUE(service.starts.empty());
}

// The whole road of a route over a list: resolution of each destination, the go-ahead, the job,
// its success and what is kept for the next start.
TEST_F(RouteRequestManagerTest, RouteOverAListCompletesAndIsPersisted) {
  DestinationList list;
  Fill(list, {"Waren", "Neubrandenburg"});
  RouteOptions options;
  options.useTollRoads = false;
  // The last argument tells whether the first entry is the start of the route. With false both
  // entries are destinations and the job gets no start point.
  ASSERT_TRUE(manager.StartWithDestinations(list, options, false));
  // Step 1 means waiting for the go-ahead, but the first destination is already being resolved;
  // the two run independently.
  ExpectState(Status(), 1, 1);
  EXPECT_EQ(Status().kind, 3);
  EXPECT_STREQ(Status().destination.GetCity(), "Waren");

  // The second destination is requested from within this call, so the list is resolved one entry
  // at a time and in its order.
  resolver.Finish({"Waren resolved"});
  EXPECT_EQ(resolver.resolved, (std::vector<std::string>{"Waren", "Neubrandenburg"}));
  EXPECT_STREQ(Status().destination.GetCity(), "Waren resolved");
  EXPECT_EQ(Status().destination.origin, 7);
  resolver.Finish({"Neubrandenburg resolved"});
  ExpectState(Status(), 1, 1);
  EXPECT_EQ(routing.jobsStarted, 0) << "the job waits for the go-ahead";
  // Already true although StartRouteJob has not been called, so this flag alone does not tell that
  // the routing manager has a job.
  EXPECT_TRUE(manager.jobStarted);

  manager.ContinueRequest();
  ExpectState(Status(), 1, 5);
  ASSERT_EQ(routing.jobsStarted, 1);
  EXPECT_EQ(routing.startCity, "");
  EXPECT_EQ(routing.cities, (std::vector<std::string>{"Waren resolved", "Neubrandenburg resolved"}));
  EXPECT_EQ(routing.jobKind, 4);
  EXPECT_FALSE(routing.jobOptions.useTollRoads);
  EXPECT_EQ(routing.listener, &manager);

  // StartRouteJob answers only yes or no, so the manager first hears the job number, here 17, from
  // the reports.
  manager.OnRouteProgress(17, 40);
  EXPECT_EQ(Status().progress, 40);
  // Result 0 is success: the manager hands job 17 to guidance, goes to state 6 and gives up the
  // active request.
  manager.OnRouteJobFinished(17, 0);
  ExpectState(Status(), 6, 0);
  EXPECT_EQ(routing.guided, std::vector<std::int32_t>{17});
  EXPECT_EQ(guidance.lastSuccessfulRequest, &manager);
  EXPECT_EQ(guidance.activeRequest, nullptr);
  // Covers both StartRouteJob and EnableGuidance; the next check makes sure that the lock was also
  // released at the end.
  EXPECT_FALSE(routing.calledWithLock);
  EXPECT_FALSE(Held(lock));

  std::uint32_t time = 0;
  std::uint32_t serviceId = 0;
  std::string city;
  ASSERT_TRUE(storage.StoredNumber("DestRequestTime", time));
  EXPECT_NE(time, 0u);
  ASSERT_TRUE(storage.StoredNumber("DestServiceID", serviceId));
  EXPECT_EQ(serviceId, 7u);
  ASSERT_TRUE(storage.StoredText("DestCity", city));
  // The first destination of the list is stored, and in its resolved form, not as it was typed.
  EXPECT_EQ(city, "Waren resolved");

  // After a restart the request is found again and can be run once more.
  storage.Reopen();
  // The manager holds a plain pointer to the storage, so it is set again once the storage has been
  // reopened.
  manager.settingsStore = &storage.Storage();
  DestinationRecord restored;
  // Starts far above the limit checked below, so an age that was not written would fail the test.
  std::uint32_t age = 99999;
  ASSERT_TRUE(manager.RestoreServiceRequest(restored, age));
  EXPECT_STREQ(restored.GetCity(), "Waren resolved");
  EXPECT_LT(age, 60u);
  // Starts a new request from what was stored: it waits at step 1 for a go-ahead while its
  // destination is already being resolved.
  manager.LoadPersisted();
  ExpectState(Status(), 1, 1);
  // The route had two destinations, but only the first one comes back.
  EXPECT_EQ(manager.destinations.GetCount(), 1);
  EXPECT_EQ(resolver.resolved.back(), "Waren resolved");
  EXPECT_FALSE(manager.GetOptions().useTollRoads);

  // The last leg driven: nothing is left to restore.
  manager.OnLegFinished(17, 1, true);
  EXPECT_EQ(routing.removed, std::vector<std::int32_t>{17});
  EXPECT_FALSE(manager.RestoreServiceRequest(restored, age));
}

TEST_F(RouteRequestManagerTest, GoAheadBeforeTheLastResolutionStartsTheJobWhenItArrives) {
  DestinationList list;
  Fill(list, {"start", "end"});
  ASSERT_TRUE(manager.StartWithDestinations(list, RouteOptions(), true));
  EXPECT_STREQ(Status().destination.GetCity(), "end") << "the first destination after the start";
  // The go-ahead comes while the first entry is still being resolved. The step goes to 5 at once,
  // but the job can start only when the last entry has its point.
  manager.ContinueRequest();
  ExpectState(Status(), 1, 5);
  resolver.Finish({"start resolved"});
  EXPECT_EQ(routing.jobsStarted, 0);
  resolver.Finish({"end resolved"});
  ASSERT_EQ(routing.jobsStarted, 1);
  // With a start in the list, the first entry is passed separately and is not among the points of
  // the job.
  EXPECT_EQ(routing.startCity, "start resolved");
  EXPECT_EQ(routing.cities, std::vector<std::string>{"end resolved"});
  EXPECT_FALSE(routing.calledWithLock);
}

TEST_F(RouteRequestManagerTest, RouteOverAListFailures) {
  struct Case {
    const char* name;
    std::vector<std::string> points;  // of the only destination
    bool jobAccepted;
    int jobResult;                    // -1: no job result
    std::int32_t state;
    std::int32_t step;
    std::int32_t resultCode;
  };
  // A list needs exactly one point for its destination: two points fail with 191, where a single
  // destination would offer candidates. Job result 1 leaves state 1 and step 5 standing, while
  // result 7 and a job that does not start both give 211.
  const Case cases[] = {
      {"no point", {}, true, -1, 5, 0, 191},
      {"two points", {"a", "b"}, true, -1, 5, 0, 191},
      {"job cancelled", {"a"}, true, 1, 1, 5, 0},
      {"job failed", {"a"}, true, 7, 5, 0, 211},
      {"job not started", {"a"}, false, -1, 5, 0, 211},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    routing.accept = c.jobAccepted;
    DestinationList list;
    Fill(list, {"x"});
    ASSERT_TRUE(manager.StartWithDestinations(list, RouteOptions(), false));
    // The go-ahead is given first, so that Finish alone carries the request on to the job.
    manager.ContinueRequest();
    resolver.Finish(c.points);
    if (c.jobResult >= 0) manager.OnRouteJobFinished(3, c.jobResult);
    ExpectState(Status(), c.state, c.step);
    if (c.state == 5) {
      EXPECT_EQ(Status().resultCode, c.resultCode);
    }
    EXPECT_EQ(guidance.activeRequest == nullptr, c.state != 1);
    // The cancelled job leaves its request active; clearing the route releases it so that the next
    // case can start.
    manager.ClearRoute();
    EXPECT_EQ(guidance.activeRequest, nullptr);
  }
}

TEST_F(RouteRequestManagerTest, ServiceRequestIsRefusedWithoutServiceOrWithoutReason) {
  struct Case {
    const char* name;
    bool withService;
    bool useTraffic;
    std::uint16_t updateTime;
    std::int32_t requestType;
    std::uint32_t lastAnswer;
    std::uint32_t now;
    std::int32_t state;
  };
  // Type 1 needs traffic information and more than updateTime since the last answer: 1060 - 1000 =
  // 60 is too soon for 60, 61 is due. Type 2 looks at neither and starts even at the time of the
  // last answer.
  const Case cases[] = {
      {"no service", false, true, 60, 2, 0, 1000, 4},
      {"type 1 without traffic", true, false, 60, 1, 0, 1000, 4},
      {"type 1 too soon", true, true, 60, 1, 1000, 1060, 4},
      {"type 1 when due", true, true, 60, 1, 1000, 1061, 1},
      {"type 2 always", true, false, 0, 2, 1000, 1000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager.SetOnlineService(c.withService ? &service : nullptr);
    service.lastAnswer = c.lastAnswer;
    RouteOptions options;
    options.useTrafficInfo = c.useTraffic;
    options.trafficUpdateTime = c.updateTime;
    // True even when nothing is requested: the refusal shows only as state 4, with kind, calcMode
    // and request type filled in all the same.
    EXPECT_TRUE(manager.StartServiceRequest(options, c.requestType, c.now));
    ExpectState(Status(), c.state, c.state == 1 ? 3 : 0);
    EXPECT_EQ(Status().kind, 2);
    EXPECT_EQ(Status().calcMode, 3);
    EXPECT_EQ(Status().serviceRequestType, c.requestType);
    // The cases that did start would otherwise stay active and block the next one.
    guidance.activeRequest = nullptr;
  }
}

TEST_F(RouteRequestManagerTest, ServiceRequestStartsAtOnceOrAfterConfirmation) {
  manager.SetOnlineService(&service);
  ASSERT_TRUE(manager.StartServiceRequest(RouteOptions(), 2, 0));
  ExpectState(Status(), 1, 3);
  EXPECT_EQ(service.listener, &manager);
  EXPECT_EQ(service.starts, std::vector<std::int32_t>{0});
  EXPECT_FALSE(service.calledWithLock);

  // Stopping cancels the service and also detaches the listener, so a late event of the service
  // has nobody to report to.
  manager.Stop();
  ExpectState(Status(), 0, 0);
  EXPECT_EQ(service.cancels, 1);
  EXPECT_EQ(service.listener, nullptr);
  EXPECT_FALSE(service.calledWithLock);
  EXPECT_EQ(guidance.activeRequest, nullptr);

  service.confirmService = true;
  ASSERT_TRUE(manager.StartServiceRequest(RouteOptions(), 2, 0));
  ExpectState(Status(), 1, 1);
  EXPECT_EQ(Status().confirmService, 1);
  // The count is still 1 from the first request: the service is not started again before
  // ContinueRequest.
  EXPECT_EQ(service.starts.size(), 1u);
  manager.ContinueRequest();
  ExpectState(Status(), 1, 2);
  EXPECT_EQ(service.starts.size(), 2u);
  EXPECT_FALSE(service.calledWithLock);
}

TEST_F(RouteRequestManagerTest, ServiceEventsSetTheStatus) {
  struct Case {
    std::int32_t type;
    std::int32_t state;
    std::int32_t step;
    std::int32_t resultCode;
    std::int8_t hint;  // -1: left as it was
    bool ends;         // the request is no longer active
  };
  // A started request stands at state 1 and step 3, so types 1, 2 and 12 leave it as it is. Type 4
  // takes it back to step 1, type 0 ends it in state 4, and the others end it as failed; of these
  // type 5 alone has step 0 and code 801.
  const Case cases[] = {
      {0, 4, 7, 0, -1, true},  {1, 1, 3, 0, -1, false}, {3, 5, 7, 1, 1, true},   {4, 1, 1, 0, -1, false},
      {5, 5, 0, 801, 1, true}, {6, 5, 7, 1, 1, true},   {8, 5, 7, 1, 1, true},   {9, 5, 7, 1, 1, true},
      {11, 5, 7, 1, 0, true},  {2, 1, 3, 0, -1, false}, {12, 1, 3, 0, -1, false},
  };
  manager.SetOnlineService(&service);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Several event types leave the request active, so the place is cleared by hand before the
    // next start.
    guidance.activeRequest = nullptr;
    ASSERT_TRUE(manager.StartServiceRequest(RouteOptions(), 2, 0));
    ServiceEvent event;
    event.type = c.type;
    manager.OnServiceEvent(event);
    ExpectState(Status(), c.state, c.step);
    EXPECT_EQ(Status().resultCode, c.resultCode);
    if (c.hint >= 0) {
      EXPECT_EQ(Status().hint, c.hint);
    }
    EXPECT_EQ(guidance.activeRequest == nullptr, c.ends);
  }
}

// An unreachable service must end the request: nothing else would ever end it.
TEST_F(RouteRequestManagerTest, UnreachableServiceEndsTheRequestAsFailed) {
  manager.SetOnlineService(&service);
  ASSERT_TRUE(manager.StartServiceRequest(RouteOptions(), 2, 0));
  ServiceEvent event;
  event.type = 3;
  manager.OnServiceEvent(event);
  ExpectState(Status(), 5, 7);
  // A failed request also lets go of the service, as Stop does.
  EXPECT_EQ(service.listener, nullptr);
  EXPECT_TRUE(manager.stopped);
  EXPECT_TRUE(manager.SetDestination(Destination("next"))) << "a new request may start";
}

TEST_F(RouteRequestManagerTest, ServiceErrorCodesAreTranslated) {
  struct Case {
    std::int32_t service;
    std::int32_t result;
    bool hint;
  };
  // The codes do not follow a formula: 100 stays 100, but 110 becomes 101. Codes without a
  // translation, such as 999, 0 and -5, become 1 with the hint set, and rawServiceCode keeps what
  // the service sent.
  const Case cases[] = {{100, 100, true},   {110, 101, true},   {160, 113, false}, {210, 131, true},
                        {350, 154, false},  {351, 155, false},  {400, 170, true},  {640, 214, false},
                        {1099, 233, false}, {1902, 832, false}, {3100, 240, false}, {999, 1, true},
                        {0, 1, true},       {-5, 1, true}};
  manager.SetOnlineService(&service);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.service);
    guidance.activeRequest = nullptr;
    ASSERT_TRUE(manager.StartServiceRequest(RouteOptions(), 2, 0));
    ServiceEvent event;
    event.type = 7;
    event.code = c.service;
    manager.OnServiceEvent(event);
    ExpectState(Status(), 5, 7);
    EXPECT_EQ(Status().resultCode, c.result);
    EXPECT_EQ(Status().hint, c.hint ? 1 : 0);
    EXPECT_EQ(Status().rawServiceCode, c.service);
  }
}

TEST_F(RouteRequestManagerTest, RetryCounterAndProgressOfTheService) {
  manager.SetOnlineService(&service);
  ASSERT_TRUE(manager.StartServiceRequest(RouteOptions(), 2, 0));
  ServiceEvent retry;
  retry.type = 4;
  // The flag decides what a type 4 event does to the counter: true adds one, false sets it back to
  // 0.
  retry.flag = true;
  manager.OnServiceEvent(retry);
  manager.OnServiceEvent(retry);
  EXPECT_EQ(Status().retryCounter, 2);
  retry.flag = false;
  manager.OnServiceEvent(retry);
  EXPECT_EQ(Status().retryCounter, 0);

  const struct {
    std::int32_t percent;
    std::uint8_t progress;
  } steps[] = {{4, 0}, {5, 5}, {9, 5}, {10, 10}, {3, 10}, {90, 90}, {300, 90}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.percent);
    manager.OnServiceProgress(step.percent);
    EXPECT_EQ(Status().progress, step.progress);
  }
}

TEST_F(RouteRequestManagerTest, FailedServiceRequestIsRetried) {
  manager.SetOnlineService(&service);
  ASSERT_TRUE(manager.StartServiceRequest(RouteOptions(), 2, 0));
  ServiceEvent stopped;
  stopped.type = 5;
  manager.OnServiceEvent(stopped);
  ExpectState(Status(), 5, 0);
  // The retry needs no new options. It clears the old code 801, prepares the service once, starts
  // it again and takes back both the listener and the active request, which the failure had given
  // up.
  manager.RetryServiceRequest();
  ExpectState(Status(), 1, 3);
  EXPECT_EQ(Status().resultCode, 0);
  EXPECT_EQ(service.prepares, 1);
  EXPECT_EQ(service.starts.size(), 2u);
  EXPECT_EQ(service.listener, &manager);
  EXPECT_EQ(guidance.activeRequest, &manager);
  EXPECT_FALSE(service.calledWithLock);
}

TEST_F(RouteRequestManagerTest, RestoreNeedsATimeAndThisManagersId) {
  struct Case {
    std::uint32_t time;
    std::uint32_t serviceId;
    bool restored;
  };
  // The stored time must not be 0 and the stored id must be 7, the id of this manager. 6 belongs
  // to another kind, and 255 is what ClearPersisted writes.
  const Case cases[] = {{1000, 7, true}, {0, 7, false}, {1000, 6, false}, {1000, 255, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.serviceId);
    // Written straight to the storage, so the case does not depend on how the manager saves a
    // request.
    storage.Storage().WriteValue("DestRequestTime", c.time);
    storage.Storage().WriteValue("DestServiceID", c.serviceId);
    DestinationRecord destination;
    std::uint32_t age = 0;
    // The clock may pass a second boundary during the call: the age lies between the two readings.
    const std::uint32_t before = storage.Storage().GetTime();
    EXPECT_EQ(manager.RestoreServiceRequest(destination, age), c.restored);
    const std::uint32_t after = storage.Storage().GetTime();
    if (c.restored) {
      EXPECT_GE(age, before - c.time);
      EXPECT_LE(age, after - c.time);
    }
  }
  // Clearing keeps both entries and overwrites them with 0 and 255, either of which is enough to
  // refuse a restore.
  manager.ClearPersisted();
  std::uint32_t value = 0;
  ASSERT_TRUE(storage.StoredNumber("DestRequestTime", value));
  EXPECT_EQ(value, 0u);
  ASSERT_TRUE(storage.StoredNumber("DestServiceID", value));
  EXPECT_EQ(value, 255u);
}

TEST_F(RouteRequestManagerTest, MapFileStateShowsInTheStatus) {
  struct Case {
    RequestRoutingManager::MapFileState mapState;
    std::int32_t state;
    std::int32_t resultCode;
  };
  const Case cases[] = {{RequestRoutingManager::kMapsOpen, 0, 0},
                        {RequestRoutingManager::kMapsNotOpened, 5, 901},
                        {RequestRoutingManager::kMapsUnsupportedVersion, 5, 900}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mapState);
    RouteRequestManager fresh;
    // Each case gets its own id and therefore a fresh status, so no code is left from the case
    // before. The map state plus one has to be a valid kind from 1 to 4.
    fresh.SetKind(c.mapState + 1);
    // The settings storage is null here: reporting the map state does not depend on it.
    fresh.Wire(&guidance, &routing, &resolver, nullptr, nullptr, nullptr);
    routing.mapState = c.mapState;
    fresh.OnRoutingStatus();
    const RouteRequestStatus& status = *guidance.GetRouteRequestStatus(fresh.GetId());
    EXPECT_EQ(status.state, c.state);
    EXPECT_EQ(status.resultCode, c.resultCode);
  }
}

TEST_F(RouteRequestManagerTest, RecalculationRestartsTheStatusAndCapabilitiesAreFixed) {
  // Event 4 asks for a recalculation and makes the manager active at step 5, although it had no
  // request of its own before.
  manager.OnEvent(4, 0);
  ExpectState(Status(), 1, 5);
  EXPECT_EQ(Status().kind, 3);
  EXPECT_EQ(guidance.activeRequest, &manager);
  EXPECT_EQ(routing.recalculations, 1);
  EXPECT_FALSE(routing.calledWithLock);
  // Event 3 passes its value on unchanged to ReworkCurrentLeg.
  manager.OnEvent(3, 42);
  EXPECT_EQ(routing.reworked, std::vector<std::int32_t>{42});

  RouteJobState state;
  manager.GetCapabilities(state);
  // These answers are given while a recalculation is running; the flags at 0, 1, 3 and 4 are set.
  const bool expected[8] = {true, true, false, true, true, false, false, false};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(state.flags[i], expected[i]) << i;
}

// A recalculation asked for when the routing manager has no job (it was stopped or cleared, or
// none was ever started) gets no report: the request must end instead of calculating for ever. A
// list started while the routing manager was being asked is the request that counts then.
TEST_F(RouteRequestManagerTest, RecalculationWithoutAJobEndsTheRequest) {
  struct Case {
    const char* name;
    bool hasJob;
    bool listStartedMeanwhile;
    std::int32_t state;
    std::int32_t step;
    std::int32_t resultCode;
    bool active;
  };
  const Case cases[] = {
      {"job recalculates", true, false, 1, 5, 0, true},
      {"no job", false, false, 5, 0, 211, false},
      {"no job, a list started meanwhile", false, true, 1, 5, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    routing.hasJob = c.hasJob;
    // The hook would otherwise stay in the routing double from one case to the next.
    routing.duringRecalculation = nullptr;
    if (c.listStartedMeanwhile) {
      routing.duringRecalculation = [this] {
        DestinationList list;
        Fill(list, {"x"});
        // A failing ASSERT_TRUE leaves only the lambda here, not the test around it.
        ASSERT_TRUE(manager.StartWithDestinations(list, RouteOptions(), false));
        // Brings the list to step 5 as well, so its status looks like that of a recalculation; the
        // block after the event shows which request is really running.
        manager.ContinueRequest();
      };
    }
    // In the last case the answer "no job" arrives after the list has started, and it must not be
    // taken as the failure of that list.
    manager.OnEvent(4, 0);
    ExpectState(Status(), c.state, c.step);
    if (c.state == 5) {
      EXPECT_EQ(Status().resultCode, c.resultCode);
    }
    EXPECT_EQ(guidance.activeRequest == &manager, c.active);
    if (c.listStartedMeanwhile) {
      // The list's own calculation still ends it.
      resolver.Finish({"x resolved"});
      // A recalculation does not count as a started job, so the single one is that of the list.
      ASSERT_EQ(routing.jobsStarted, 1);
      manager.OnRouteJobFinished(9, 0);
      ExpectState(Status(), 6, 0);
    }
    EXPECT_FALSE(routing.calledWithLock);
    manager.ClearRoute();
  }
}

// The guidance update clears the snapshot's active request at every position while no route is
// followed - while a first route is calculated and while it is handed over. The route's end still
// ends the request; a route cleared during the hand-over stays cleared.
TEST_F(RouteRequestManagerTest, ActiveRequestClearedByTheGuidanceUpdateDoesNotLoseTheRoute) {
  struct Case {
    const char* name;
    bool clearDuringHandOver;
    std::int32_t state;
  };
  const Case cases[] = {{"route ready", false, 6}, {"cleared during the hand-over", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DestinationList list;
    Fill(list, {"x"});
    ASSERT_TRUE(manager.StartWithDestinations(list, RouteOptions(), false));
    manager.ContinueRequest();
    resolver.Finish({"x resolved"});
    ExpectState(Status(), 1, 5);
    guidance.activeRequest = nullptr;  // a position while nothing is followed
    // The progress has to arrive although the manager is no longer the active request.
    manager.OnRouteProgress(5, 30);
    EXPECT_EQ(Status().progress, 30);
    // Runs between the hand-over of the route and the moment the manager sets its final state.
    // After a ClearRoute in here, state 0 must stand and not be overwritten with 6.
    routing.duringEnableGuidance = [&] {
      guidance.activeRequest = nullptr;
      if (c.clearDuringHandOver) manager.ClearRoute();
    };
    manager.OnRouteJobFinished(5, 0);
    // The hook refers to variables of this loop pass, so it must not outlive it.
    routing.duringEnableGuidance = nullptr;
    ExpectState(Status(), c.state, 0);
    EXPECT_EQ(guidance.activeRequest, nullptr);
    // A late report of the same job changes nothing any more.
    manager.OnRouteJobFinished(5, 7);
    ExpectState(Status(), c.state, 0);
    manager.ClearRoute();
  }
}

}  // namespace
