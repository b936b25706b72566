// The route point resolver's searches and queued input jobs over stand-in jobs: the states it
// steps them in, the events its listener hears (never under one of its locks), the search around
// the vehicle that waits for a position, cancelling, the search input's slot, and the country
// codes of the map files. The resolver's worker is stepped by the test.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/LockFactory.h"
#include "engine/RoutePoint.h"
#include "routing/DestinationRecord.h"
#include "routing/resolver/RoutePointResolver.h"
#include "support/HeldLocks.h"
#include "support/MapServerFixture.h"

namespace {

// Workers that never run: the test calls Step itself.
class IdleWorker : public WorkerHandle {
 public:
  // The counter belongs to the factory, which must therefore outlive its workers.
  explicit IdleWorker(std::atomic<int>* wakes) : wakes_(wakes) {}
  bool Start() override { return true; }
  bool Stop() override { return true; }
  void Pause() override {}
  void Wake() override { ++*wakes_; }
  // Returns at once, since no thread stands behind this worker.
  void WaitForWake(unsigned int) override {}
  void SetPriority(int) override {}

 private:
  std::atomic<int>* wakes_;
};

class IdleWorkers : public WorkerFactory {
 public:
  // The factory keeps no pointer to the worker it hands out, but all its workers add to the one
  // counter below.
  WorkerHandle* CreateWorker(WorkerTask*) override { return new IdleWorker(&wakes); }
  std::atomic<int> wakes{0};
};

// What happened to the stand-in searches.
struct JobLog {
  // The log lives in the factory and not in the search, so it can still be read after a search has
  // been deleted.
  int made = 0;
  int steps = 0;
  int stops = 0;
  int deleted = 0;
};

// Done after `steps` steps; then appends a point when it finds one. Progress rises in equal parts.
class FakeSearch : public ResolverSearchJob {
 public:
  // The log and the output list are borrowed. The search adds to them but frees neither.
  FakeSearch(JobLog* log, std::vector<RoutePoint*>* output, int steps, bool finds, bool progress)
      : log_(log), output_(output), steps_(steps), finds_(finds), progress_(progress) {}
  ~FakeSearch() override { ++log_->deleted; }
  void Step() override {
    ++log_->steps;
    // The count must come first in the condition: with finds_ in front, a search that finds
    // nothing would not advance and would never be done. Testing for equality adds the point once,
    // even if the search were stepped again after its end.
    if (++done_ == steps_ && finds_) output_->push_back(new RoutePoint);
  }
  bool IsDone() override { return done_ >= steps_; }
  void Stop() override { ++log_->stops; }
  // Dividing by one more than the number of steps keeps the value below 100: with three steps it
  // is 25, 50 and 75. A search without progress answers -1, for which the resolver sends no
  // progress event.
  int GetProgress() override { return progress_ ? done_ * 100 / (steps_ + 1) : -1; }

 private:
  JobLog* log_;
  std::vector<RoutePoint*>* output_;
  int steps_;
  bool finds_;
  bool progress_;
  int done_ = 0;
};

// The factory methods note what they were given and leave the rest to Make. The tests set the
// fields at the end to choose how the next search behaves.
class FakeSearches : public ResolverSearchJobFactory {
 public:
  enum Kind { kAddress, kPlace, kNearby, kPrefix };
  ResolverSearchJob* CreateAddressJob(RoutePointResolver* resolver, const DestinationRecord&, MapDataServer* server,
                                      std::vector<RoutePoint*>* output) override {
    return Make(kAddress, resolver, server, output);
  }
  ResolverSearchJob* CreatePlaceJob(RoutePointResolver* resolver, const DestinationRecord&, MapDataServer* server,
                                    std::vector<RoutePoint*>* output) override {
    return Make(kPlace, resolver, server, output);
  }
  ResolverSearchJob* CreateNearbyJob(RoutePointResolver* resolver, const DestinationRecord&, MapDataServer* server,
                                     std::vector<RoutePoint*>* output, const PositionSample& around) override {
    // Keeps the position the resolver chose, so a test can compare it with the sample it sent.
    aroundSeen = around.mapPosition;
    return Make(kNearby, resolver, server, output);
  }
  ResolverSearchJob* CreatePrefixJob(RoutePointResolver* resolver, std::uint32_t reference, MapDataServer* server,
                                     std::vector<RoutePoint*>* output) override {
    referenceSeen = reference;
    return Make(kPrefix, resolver, server, output);
  }
  ResolverSearchJob* Make(Kind kind, RoutePointResolver* resolver, MapDataServer* server,
                          std::vector<RoutePoint*>* output) {
    // Noted before the refusal below, so kinds also lists attempts for which no search was made.
    kinds.push_back(kind);
    EXPECT_NE(resolver, nullptr);
    EXPECT_NE(server, nullptr) << "searches read through the resolver's own server";
    if (refuse) return nullptr;
    ++log.made;
    // The settings are copied into the search, so changing them affects later searches and not one
    // already running.
    return new FakeSearch(&log, output, steps, finds, progress);
  }

  JobLog log;
  std::vector<Kind> kinds;
  MapPoint aroundSeen;
  std::uint32_t referenceSeen = 0;
  bool refuse = false;
  int steps = 3;
  bool finds = true;
  bool progress = true;
};

// Counts its calls in public members. The tests create these jobs on their own stack, so the
// resolver must not delete them, unlike the searches it gets from the factory.
class FakeInputJob : public ResolverInputJob {
 public:
  explicit FakeInputJob(int steps) : steps_(steps) {}
  void Step() override { ++stepped; }
  bool IsDone() override { return stepped >= steps_; }
  void Stop() override { ++stops; }
  bool IsWaitingForInput() override { return waiting; }
  int stepped = 0;
  int stops = 0;
  bool waiting = false;

 private:
  int steps_;
};

// Holds whatever was last set, so a test can see when a resolver enters itself and when it takes
// itself out.
class Slot : public ResolverSlot {
 public:
  void SetResolver(RoutePointResolver* r) override { resolver = r; }
  RoutePointResolver* GetResolver() override { return resolver; }
  RoutePointResolver* resolver = nullptr;
};

class Listener : public ResolutionListener {
 public:
  explicit Listener(HeldLocks* locks) : locks_(locks) {}
  void OnResolution(int event, int value) override {
    // The listener may call back into the resolver, as one test does with Resolve, so it must not
    // be told while a resolver lock is held.
    EXPECT_FALSE(locks_->AnyHeld()) << "told under a lock of the resolver";
    events.push_back({event, value});
    // Runs after the event has been recorded, so the callback can look at events.back().
    if (onEvent) onEvent();
  }
  std::vector<std::pair<int, int>> events;
  std::function<void()> onEvent;

 private:
  HeldLocks* locks_;
};

// The record names neither a POI nor a place. A place search with this record alone is therefore
// not turned into one around the vehicle; that takes a name as well.
DestinationRecord SearchFor(int poiSearchType) {
  DestinationRecord destination;
  destination.geocodeType = DestinationRecord::kNoCoordinates;
  destination.poiSearchType = poiSearchType;
  destination.latitude = 0.004;
  destination.longitude = 0.002;
  return destination;
}

PositionSample SampleAt(int x, int y, bool valid) {
  PositionSample sample;
  sample.fixValid = valid ? 1 : 0;
  sample.mapPosition = MapPoint(x, y);
  return sample;
}

class ResolverSearchTest : public ::testing::Test {
 protected:
  // Map files, cache, search factory and slot are all set before Init. The check on Init is an
  // EXPECT because GoogleTest's ASSERT macros return from the function, which a constructor does
  // not allow.
  ResolverSearchTest() : harness({TownMap::Build()}), listener(&locks) {
    resolver.SetMapFiles(harness.h.set.GetInfo());
    resolver.SetBlockCache(&harness.cache);
    resolver.SetSearchJobFactory(&searches);
    resolver.SetResolverSlot(&slot);
    locks.Mark();
    EXPECT_TRUE(resolver.Init(&workers, &locks));
  }
  ~ResolverSearchTest() override {
    // Shutdown comes first, while the listener, the output list and the helpers still exist. One
    // test has already shut the resolver down by then, so a second call must do no harm.
    resolver.Shutdown();
    // The points found belong to the caller of the search, here the test.
    for (RoutePoint* point : output) delete point;
  }
  // Steps until the worker has nothing more to do (or a bound is hit); answers the steps taken.
  int StepUntilIdle(int bound = 100) {
    // Step answers true while there is more to do. The last call, which answers false, is not
    // counted.
    int steps = 0;
    while (steps < bound && resolver.Step()) ++steps;
    return steps;
  }

  // The order of these members matters. Those the resolver points to are declared before it and so
  // are destroyed after it; the listener and the output go earlier, which is why the destructor
  // calls Shutdown itself.
  ServerHarness harness;
  HeldLocks locks;
  IdleWorkers workers;
  FakeSearches searches;
  Slot slot;
  RoutePointResolver resolver;
  Listener listener;
  std::vector<RoutePoint*> output;
};

TEST_F(ResolverSearchTest, SearchesAreSteppedToTheirEndWithProgressAndOneFinalEvent) {
  struct Case {
    const char* name;
    int poiSearchType;
    FakeSearches::Kind kind;
    int state;
    bool finds;
    bool progress;
  };
  const Case cases[] = {
      {"address, found", DestinationRecord::kSearchAddress, FakeSearches::kAddress, RoutePointResolver::kAddressJob,
       true, true},
      {"place, nothing", DestinationRecord::kSearchPlace, FakeSearches::kPlace, RoutePointResolver::kPlaceJob, false,
       true},
      {"near a point, found", DestinationRecord::kSearchNearPoint, FakeSearches::kNearby,
       RoutePointResolver::kNearbyJob, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    listener.events.clear();
    searches.finds = c.finds;
    searches.progress = c.progress;
    // The log runs on over all cases, so each case compares against the count at its start.
    const int deletedBefore = searches.log.deleted;
    ASSERT_TRUE(resolver.Resolve(SearchFor(c.poiSearchType), &output, &listener));
    EXPECT_EQ(searches.kinds.back(), c.kind);
    EXPECT_EQ(resolver.GetState(), c.state);
    // The first search stays the one that runs. The refused call must not disturb it, as the
    // events below show.
    EXPECT_FALSE(resolver.Resolve(SearchFor(c.poiSearchType), &output, &listener)) << "busy";

    EXPECT_EQ(StepUntilIdle(), 3) << "three steps of the search, then the worker sleeps";
    EXPECT_EQ(resolver.GetState(), RoutePointResolver::kIdle);
    EXPECT_EQ(searches.log.deleted, deletedBefore + 1);
    std::vector<std::pair<int, int>> expected;
    // After the first step 1 * 100 / 4 is 25, after the second 50. The third step ends the search,
    // so the final event takes the place of 75.
    if (c.progress) expected = {{ResolutionListener::kProgress, 25}, {ResolutionListener::kProgress, 50}};
    // The final event carries 100 whether or not something was found; only the event itself tells
    // the two apart.
    expected.push_back({c.finds ? ResolutionListener::kResolved : ResolutionListener::kNothingFound, 100});
    EXPECT_EQ(listener.events, expected);
    EXPECT_EQ(output.size(), c.finds ? 1u : 0u);
    for (RoutePoint* point : output) delete point;
    // The next case passes the same list again, and its size check counts from zero.
    output.clear();
  }
}

TEST_F(ResolverSearchTest, ASearchAroundTheVehicleWaitsForTheFirstValidPosition) {
  ASSERT_TRUE(resolver.Resolve(SearchFor(DestinationRecord::kSearchNearVehicle), &output, &listener));
  // The state stays idle while the search waits, so the state alone does not say whether a new
  // search would be accepted. IsNearbyPending gives the other half.
  EXPECT_EQ(resolver.GetState(), RoutePointResolver::kIdle);
  EXPECT_TRUE(resolver.IsNearbyPending());
  EXPECT_TRUE(searches.kinds.empty());
  EXPECT_FALSE(resolver.Resolve(SearchFor(DestinationRecord::kSearchAddress), &output, &listener))
      << "a waiting search keeps the resolver busy";
  EXPECT_FALSE(resolver.Step()) << "nothing to step while it waits";

  const PositionSample invalid = SampleAt(100, 100, false);
  // A sample without a valid fix neither starts the search nor ends the wait.
  resolver.OnPositionSample(&invalid);
  EXPECT_TRUE(resolver.IsNearbyPending());
  const PositionSample valid = SampleAt(300, 500, true);
  // The valid sample itself creates the search: the state is already kNearbyJob before the next
  // Step.
  resolver.OnPositionSample(&valid);
  EXPECT_FALSE(resolver.IsNearbyPending());
  ASSERT_EQ(searches.kinds, (std::vector<FakeSearches::Kind>{FakeSearches::kNearby}));
  EXPECT_EQ(searches.aroundSeen, MapPoint(300, 500));
  EXPECT_EQ(resolver.GetState(), RoutePointResolver::kNearbyJob);
  StepUntilIdle();
  ASSERT_FALSE(listener.events.empty());
  // The braces turn the constant into an int, so that make_pair yields the same pair type as the
  // recorded events.
  EXPECT_EQ(listener.events.back(), std::make_pair(int{ResolutionListener::kResolved}, 100));

  // With a position known, the search starts at once, around it.
  ASSERT_TRUE(resolver.Resolve(SearchFor(DestinationRecord::kSearchNearVehicle), &output, &listener));
  // The resolver kept the position from the earlier sample, so no new sample is needed and nothing
  // is pending.
  EXPECT_EQ(resolver.GetState(), RoutePointResolver::kNearbyJob);
  EXPECT_EQ(searches.aroundSeen, MapPoint(300, 500));
}

// A POI asked for by name is looked for in the place the destination names; naming none, around
// the vehicle.
TEST_F(ResolverSearchTest, APoiByNameWithoutAPlaceIsLookedForAroundTheVehicle) {
  // A known position lets the search around the vehicle start within Resolve. Without it the first
  // case would only be pending and no kind would be recorded.
  const PositionSample valid = SampleAt(300, 500, true);
  resolver.OnPositionSample(&valid);
  const struct {
    const char* name;
    std::function<void(DestinationRecord&)> place;
    FakeSearches::Kind kind;
  } cases[] = {
      {"no place", [](DestinationRecord&) {}, FakeSearches::kNearby},
      {"a city", [](DestinationRecord& d) { d.SetCity("Neubrandenburg"); }, FakeSearches::kPlace},
      {"a postcode", [](DestinationRecord& d) { d.SetZip("17033"); }, FakeSearches::kPlace},
      {"a city by its id", [](DestinationRecord& d) { d.cityClusterId = 4; }, FakeSearches::kPlace},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DestinationRecord destination = SearchFor(DestinationRecord::kSearchPlace);
    destination.SetName("Shell");
    // Applied after the name is set, so the cases differ only in the place. City, postcode or city
    // id is each enough on its own to keep the search a place search.
    c.place(destination);
    ASSERT_TRUE(resolver.Resolve(destination, &output, &listener));
    EXPECT_EQ(searches.kinds.back(), c.kind);
    // Each search has to run to its end, or the next Resolve would be refused as busy.
    StepUntilIdle();
    for (RoutePoint* point : output) delete point;
    output.clear();
  }
}

TEST_F(ResolverSearchTest, APrefixSearchReportsOnlyItsEnd) {
  ASSERT_TRUE(resolver.StartPrefixSearch(0x1234, &output, &listener));
  // The reference reaches the factory unchanged.
  EXPECT_EQ(searches.referenceSeen, 0x1234u);
  EXPECT_EQ(resolver.GetState(), RoutePointResolver::kPrefixJob);
  EXPECT_FALSE(resolver.StartPrefixSearch(0x1234, &output, &listener)) << "busy";
  StepUntilIdle();
  EXPECT_EQ(listener.events, (std::vector<std::pair<int, int>>{{ResolutionListener::kResolved, 100}}));
}

TEST_F(ResolverSearchTest, SearchesThatCannotStartAreRefused) {
  struct Case {
    const char* name;
    int poiSearchType;
    bool refuse;
  };
  const Case cases[] = {
      {"unknown search type", 7, false},
      {"the factory makes no address search", DestinationRecord::kSearchAddress, true},
      {"the factory makes no search near a point", DestinationRecord::kSearchNearPoint, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    searches.refuse = c.refuse;
    EXPECT_FALSE(resolver.Resolve(SearchFor(c.poiSearchType), &output, &listener));
    // A failed start must leave nothing behind, or the following cases would be refused as busy
    // instead of for their own reason.
    EXPECT_EQ(resolver.GetState(), RoutePointResolver::kIdle);
  }
  searches.refuse = true;
  EXPECT_FALSE(resolver.StartPrefixSearch(1, &output, &listener));
  // The caller learns of a refusal from the return value alone; the listener hears nothing.
  EXPECT_TRUE(listener.events.empty());

  // A second resolver, set up like the first but without a search factory. Init still succeeds,
  // and only the search is refused.
  RoutePointResolver without;
  without.SetMapFiles(harness.h.set.GetInfo());
  without.SetBlockCache(&harness.cache);
  ASSERT_TRUE(without.Init(&workers, &harness.locks));
  EXPECT_FALSE(without.Resolve(SearchFor(DestinationRecord::kSearchAddress), &output, &listener))
      << "no search factory";
  without.Shutdown();
}

TEST_F(ResolverSearchTest, QueuedInputJobsAreSteppedInTurnAndNotWhileWaitingForInput) {
  FakeInputJob first(2), second(1);
  // Compared with a count taken here, because setting up the resolver may already have woken the
  // worker.
  const int wakes = workers.wakes;
  resolver.QueueJob(&first);
  resolver.QueueJob(&second);
  EXPECT_GT(workers.wakes, wakes) << "queueing wakes the worker";
  EXPECT_EQ(resolver.QueuedJobCount(), 2);

  // This step only takes the first job from the queue and makes it the current one. The job itself
  // is not stepped yet, as the count of 0 below confirms.
  EXPECT_TRUE(resolver.Step());
  EXPECT_EQ(resolver.GetState(), RoutePointResolver::kInputJob);
  EXPECT_FALSE(resolver.Resolve(SearchFor(DestinationRecord::kSearchAddress), &output, &listener))
      << "refused while an input job is stepped";
  first.waiting = true;
  EXPECT_FALSE(resolver.Step()) << "a job waiting for input lets the worker sleep";
  // A waiting job stays the current one and is not stepped, however often the worker comes round.
  EXPECT_EQ(first.stepped, 0);
  first.waiting = false;
  resolver.Wake();
  StepUntilIdle();
  EXPECT_EQ(first.stepped, 2);
  // The second job gets its turn once the first is done, without a further call from outside.
  EXPECT_EQ(second.stepped, 1);
  EXPECT_EQ(resolver.QueuedJobCount(), 0);
  EXPECT_EQ(resolver.GetState(), RoutePointResolver::kIdle);
  // Stop is for jobs that are broken off. A job that reaches its own end is not stopped.
  EXPECT_EQ(first.stops + second.stops, 0);
  EXPECT_TRUE(listener.events.empty()) << "input jobs report to their input, not to the listener";
}

// A job that holds its step, or its notice after the step, until the test lets it go.
class HeldInputJob : public ResolverInputJob {
 public:
  void Step() override { Hold(inStep, releaseStep); }
  // The job is never done by itself, so only withdrawing it can bring the resolver back to idle.
  bool IsDone() override { return false; }
  void Stop() override {}
  void AfterStep() override { Hold(inNotice, releaseNotice); }
  // Atomic because the test thread and the stepping thread both use them. Each pair works as a
  // gate: the first flag says the job is inside, the second lets it out.
  std::atomic<bool> inStep{false}, releaseStep{false}, inNotice{false}, releaseNotice{false};

 private:
  // The first flag is raised before the wait, so the test knows the call is under way. Both gates
  // have to be released, or the stepping thread would spin for ever and the join would hang.
  static void Hold(std::atomic<bool>& in, std::atomic<bool>& release) {
    in = true;
    while (!release) std::this_thread::yield();
  }
};

// Withdrawing a queued job (an input being deleted) takes it off the queue; withdrawing the job
// being stepped waits until its step and its notice are over, and the worker goes idle.
TEST_F(ResolverSearchTest, WithdrawingAJobWaitsForItsStepAndItsNotice) {
  FakeInputJob queued(1);
  HeldInputJob held;
  resolver.QueueJob(&held);
  resolver.QueueJob(&queued);
  // This job is only queued and not being stepped, so the call can return at once, on the test's
  // own thread.
  resolver.WithdrawJob(&queued);
  EXPECT_EQ(resolver.QueuedJobCount(), 1);

  EXPECT_TRUE(resolver.Step());  // the held job becomes the one stepped
  // The step blocks inside the job, so it needs a thread of its own while the test watches.
  std::thread worker([&] { resolver.Step(); });
  while (!held.inStep) std::this_thread::yield();
  std::atomic<bool> withdrawn{false};
  // Withdrawing is expected to block as well, hence a third thread. The flag is set only after the
  // call has returned.
  std::thread deleter([&] {
    resolver.WithdrawJob(&held);
    withdrawn = true;
  });
  // Gives a wrong, early return time to show. A slow machine could hide such a return but could
  // not make a correct resolver fail here.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(withdrawn) << "returned during the step";
  // Lets Step return, after which the resolver goes on to AfterStep and the job stops at its
  // second gate.
  held.releaseStep = true;
  while (!held.inNotice) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(withdrawn) << "returned during the notice";
  held.releaseNotice = true;
  // Both threads use locals of this test by reference, so they must be over before these go out of
  // scope and before the results are checked.
  worker.join();
  deleter.join();
  EXPECT_TRUE(withdrawn);
  EXPECT_EQ(resolver.QueuedJobCount(), 0);
  EXPECT_EQ(resolver.GetState(), RoutePointResolver::kIdle);
  EXPECT_FALSE(resolver.Step());
  // The withdrawn job was not stepped at any time, not even after the held one had gone.
  EXPECT_EQ(queued.stepped, 0);
}

TEST_F(ResolverSearchTest, CancelStopsWhatRuns) {
  // A search: stopped, deleted, its points dropped.
  searches.steps = 5;
  // With five steps, the search is still running after the single step below.
  ASSERT_TRUE(resolver.Resolve(SearchFor(DestinationRecord::kSearchAddress), &output, &listener));
  output.push_back(new RoutePoint);
  resolver.Step();
  // Drops the progress event of the step above (100 / 6, so 16). From here on the list stays empty
  // to the end of the test, which shows that cancelling tells the listener nothing.
  listener.events.clear();
  resolver.Cancel();
  EXPECT_EQ(searches.log.stops, 1);
  EXPECT_EQ(searches.log.deleted, 1);
  EXPECT_TRUE(output.empty());
  EXPECT_EQ(resolver.GetState(), RoutePointResolver::kIdle);

  // Input jobs: the one being stepped and those queued behind it are stopped and dropped.
  FakeInputJob first(5), second(5);
  resolver.QueueJob(&first);
  resolver.QueueJob(&second);
  resolver.Step();
  // The first of the two steps makes the job the current one, the second steps it. The other job
  // is still in the queue, so Cancel meets one of each.
  resolver.Step();
  ASSERT_EQ(resolver.GetState(), RoutePointResolver::kInputJob);
  resolver.Cancel();
  EXPECT_EQ(first.stops, 1);
  EXPECT_EQ(second.stops, 1);
  EXPECT_EQ(resolver.QueuedJobCount(), 0);
  EXPECT_FALSE(resolver.Step());

  // A search waiting for the vehicle's position.
  ASSERT_TRUE(resolver.Resolve(SearchFor(DestinationRecord::kSearchNearVehicle), &output, &listener));
  resolver.Cancel();
  EXPECT_FALSE(resolver.IsNearbyPending());
  const PositionSample valid = SampleAt(1, 1, true);
  // A position arriving after the cancel must not revive the search that was waiting for it.
  resolver.OnPositionSample(&valid);
  EXPECT_EQ(resolver.GetState(), RoutePointResolver::kIdle);
  EXPECT_TRUE(listener.events.empty());
}

TEST_F(ResolverSearchTest, TheListenerMayStartTheNextSearchFromItsCall) {
  int restarted = 0;
  listener.onEvent = [&] {
    // Progress events are passed over, because the search is still running then and a new one
    // would be refused. The counter limits this to one restart, as each further search would end
    // with a final event too.
    if (listener.events.back().first != ResolutionListener::kProgress && restarted == 0) {
      ++restarted;
      // This succeeds only if the resolver has let go of the finished search before it tells the
      // listener.
      EXPECT_TRUE(resolver.Resolve(SearchFor(DestinationRecord::kSearchPlace), &output, &listener));
    }
  };
  ASSERT_TRUE(resolver.Resolve(SearchFor(DestinationRecord::kSearchAddress), &output, &listener));
  // One run covers both searches: the one started from the listener's call is picked up without
  // the worker going to sleep in between.
  StepUntilIdle();
  EXPECT_EQ(restarted, 1);
  EXPECT_EQ(searches.kinds, (std::vector<FakeSearches::Kind>{FakeSearches::kAddress, FakeSearches::kPlace}));
  // Both searches are deleted once each, so the new one was not mistaken for the one that had just
  // ended.
  EXPECT_EQ(searches.log.deleted, 2);
}

TEST_F(ResolverSearchTest, TheSearchInputReachesTheResolverOnlyWhileItRuns) {
  // The fixture's Init has already entered the resolver here and made its server the default one
  // for jobs.
  EXPECT_EQ(slot.resolver, &resolver);
  EXPECT_EQ(NavJob::GetDefaultServer(), &resolver.GetMapDataServer());

  // A slot that meanwhile holds another resolver keeps it.
  RoutePointResolver other;
  other.SetMapFiles(harness.h.set.GetInfo());
  other.SetBlockCache(&harness.cache);
  other.SetResolverSlot(&slot);
  ASSERT_TRUE(other.Init(&workers, &harness.locks));
  // The resolver initialised last takes the slot over from the earlier one.
  EXPECT_EQ(slot.resolver, &other);
  // Shutdown may clear the slot and the default server only while they still point to the resolver
  // being shut down. Clearing them regardless would cut off the other one, which is still running.
  resolver.Shutdown();
  EXPECT_EQ(slot.resolver, &other);
  EXPECT_EQ(NavJob::GetDefaultServer(), &other.GetMapDataServer());
  other.Shutdown();
  // The slot now held the resolver being shut down, so this time it is cleared.
  EXPECT_EQ(slot.resolver, nullptr);
}

// Map files with the given country codes (none: no country table).
std::vector<std::uint8_t> MapWithCountries(std::vector<std::uint8_t> codes) {
  MapFileWriter writer;
  writer.SetRegion(3, 0);
  const std::vector<std::uint8_t> page(64, 0x5A);
  const StoredBlock root = writer.AddRawBlock(page);
  writer.SetObjectIndex(1, root.offset);
  // With an empty list this loop adds nothing, which makes the file without a country table.
  for (std::uint8_t code : codes) writer.AddCountry(code);
  return writer.Build();
}

// With one file the codes come as its table holds them: 49, 7 and 33 were added and 33, 7, 49 come
// out, which is not sorted. With two files, {49, 7} and {7, 1} are merged, sorted and rid of the
// second 7, giving 1, 7, 49.
TEST(ResolverCountryCodesTest, CodesOfEveryUsableFileSortedWithoutDuplicatesFromSeveralFiles) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::uint8_t>> files;
    std::vector<std::uint16_t> expected;
  };
  const Case cases[] = {
      {"one file keeps its table's order", {{49, 7, 33}}, {33, 7, 49}},
      {"two files: sorted, duplicates dropped", {{49, 7}, {7, 1}}, {1, 7, 49}},
      {"a file without countries adds nothing", {{49}, {}}, {49}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapSetHarness h;
    // The files must all be added before Open, since the resolver is given the set as it was
    // opened.
    for (const std::vector<std::uint8_t>& codes : c.files) h.files.AddFile(MapWithCountries(codes));
    h.Open();
    // Init is not called: collecting the codes needs the map files but neither worker nor locks.
    RoutePointResolver resolver;
    resolver.SetMapFiles(h.set.GetInfo());
    std::vector<std::uint16_t> codes;
    resolver.CollectCountryCodes(codes);
    EXPECT_EQ(codes, c.expected);
  }
}

}  // namespace
