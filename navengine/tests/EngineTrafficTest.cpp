// Traffic in the whole engine: CreateNavEngine on the program's host services over a drawn map that
// the map compiler gave its derived TMC table, a catalogue of event types from the test (the host
// has none yet). What creation wires for traffic; radio messages that the test receiver delivers on
// the user-interface thread through the host's TMC adapter reach the guidance snapshot's own
// listeners as one change set, an update replaces and a cancellation removes; without a catalogue
// the radio source stays inert; teardown while batches are being located and with watcher calls
// still queued.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/TmcInputAdapter.h"
#include "engine/EngineStorage.h"
#include "engine/Observer.h"
#include "engine/ScopedLock.h"
#include "engine/TmcInput.h"
#include "navengine/NavEngine.h"
#include "navengine/TrafficOnRouteCheck.h"
#include "navengine/TrafficRouteWatcher.h"
#include "guidance/GuidanceChangeSet.h"
#include "guidance/GuidanceInfo.h"
#include "routing/calc/RouteCalculator.h"
#include "routing/calc/RouteTrafficAccess.h"
#include "routing/job/RoutingManager.h"
#include "support/EngineOnHost.h"
#include "traffic/model/TrafficChangeSet.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/sources/MessageSource.h"
#include "traffic/sources/OnlineTrafficSource.h"
#include "traffic/sources/TmcTrafficSource.h"
#include "traffic/sources/TrafficInfoHub.h"
#include "traffic/tests/support/MessageSourceTestSupport.h"
#include "traffic/tests/support/TmcMatcherMap.h"
#include "traffic/tests/support/TmcTestReceiver.h"
#include "traffic/tests/support/TrafficPeer.h"

namespace {

bool TrafficWaitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 30000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// Ends the test program with a message when a test has not finished within its bound: a teardown
// that waits for ever shows up as a failure naming the step, not as a run that never ends.
class Watchdog {
 public:
  Watchdog(int seconds, std::string what) : what_(std::move(what)) {
    thread_ = std::thread([this, seconds] {
      std::unique_lock<std::mutex> hold(mutex_);
      if (!done_.wait_for(hold, std::chrono::seconds(seconds), [this] { return finished_; })) {
        std::fprintf(stderr, "watchdog: %s did not finish within %d s (%s)\n", what_.c_str(), seconds, step_.c_str());
        std::abort();
      }
    });
  }
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      finished_ = true;
    }
    done_.notify_all();
    thread_.join();
  }
  void Step(std::string step) {
    std::lock_guard<std::mutex> hold(mutex_);
    step_ = std::move(step);
  }

 private:
  std::string what_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::string step_;
  std::thread thread_;
};

// A screen's view of the snapshot: the traffic change set of every update that brought one.
class TrafficScreen : public Observer {
 public:
  void Update(GuidanceInfo*, GuidanceChangeSet* changes) override {
    if (changes == nullptr || changes->trafficChanges == nullptr) return;
    std::lock_guard<std::mutex> hold(mutex_);
    sets_.push_back(*changes->trafficChanges);
  }
  std::vector<TrafficChangeSet> Sets() {
    std::lock_guard<std::mutex> hold(mutex_);
    return sets_;
  }

 private:
  std::mutex mutex_;
  std::vector<TrafficChangeSet> sets_;
};

TmcBroadcast Jam(std::uint16_t loc) {
  TmcBroadcast b;
  b.loc = loc;
  b.le = 1;
  b.ld = 1;
  b.events = {{101, 4}};
  return b;
}

TmcBroadcast ClosedBothWays(std::uint16_t loc) {
  TmcBroadcast b;
  b.loc = loc;
  b.events = {{401, 0}, {665, 0}};
  return b;
}

TmcBroadcast Cancelled(std::uint16_t loc) {
  TmcBroadcast b;
  b.loc = loc;
  b.cancel = true;
  return b;
}

// The host's TMC adapter as the receiver binding calls it.
class AdapterInput : public TmcInput {
 public:
  explicit AdapterInput(TmcInputAdapter* adapter) : adapter_(adapter) {}
  void OnData(TmcRecordList* records) override { adapter_->OnData(records); }
  void OnEvent(std::uint32_t serviceMask) override { adapter_->OnEvent(serviceMask); }
  void OnEventWithParam(std::uint32_t serviceMask, std::uint32_t seconds) override {
    adapter_->OnEventWithParam(serviceMask, seconds);
  }

 private:
  TmcInputAdapter* adapter_;
};

class EngineTrafficTest : public ::testing::Test {
 protected:
  EngineTrafficTest() : h(map.compilation->writer.Build()) {
    FillTrafficCatalog(catalog);
    h.params.ttiLayers = &catalog;
  }
  ~EngineTrafficTest() override {
    // As the host's Stop: no delivery reaches the engine once it goes.
    h.host->GetTmcInputAdapter().SetTarget(nullptr);
    if (h.engine != nullptr) h.engine->GetGuidanceInfo()->RemoveListener(&screen);
    h.Destroy();
  }

  // Makes the engine, binds the radio source and listens to the snapshot.
  TmcTrafficSource* Start() {
    NavEngine* engine = h.Create();
    if (engine == nullptr) return nullptr;
    engine->GetGuidanceInfo()->AddListener(&screen);
    engine->BindTrafficSources(true);
    h.host->GetTmcInputAdapter().SetTarget(engine->GetTmcInput());
    auto* source = dynamic_cast<TmcTrafficSource*>(engine->GetTrafficSources()[1]);
    if (source != nullptr) source->statusListener = &status;
    return source;
  }

  std::vector<TrafficMessage*> StoreMessages() {
    std::vector<TrafficMessage*> out;
    TrafficMessageStore& store = h.engine->GetTrafficHub()->store;
    ScopedLock hold(h.engine->GetGuidanceInfo()->lock);
    MapPosition p = store.messages.GetStartPosition();
    while (p != nullptr) {
      std::int32_t id = 0;
      TrafficMessage* m = nullptr;
      store.messages.GetNextAssoc(p, id, m);
      out.push_back(m);
    }
    return out;
  }

  bool WaitForBatches(int finished) {
    return TrafficWaitUntil([&] { return status.Count(MessageSource::kStatusFinished) >= finished; });
  }

  TmcMatcherMap map;
  ttidouble::TtiCatalog catalog;
  StatusLog status;
  TrafficScreen screen;
  EngineOnHost h;
};

TEST_F(EngineTrafficTest, CreationWiresTheTrafficPartsToEachOther) {
  ASSERT_NE(Start(), nullptr);
  NavEngine* engine = h.engine;
  TrafficInfoHub* hub = engine->GetTrafficHub();
  ASSERT_NE(hub, nullptr);
  EXPECT_EQ(engine->GetGuidanceInfo()->trafficStore, &hub->store);
  EXPECT_EQ(hub->store.GetLockable(), engine->GetGuidanceInfo()->lock) << "the store's lock is the snapshot's";
  EXPECT_EQ(hub->store.onRouteCheck, engine->GetTrafficOnRouteCheck());
  EXPECT_EQ(engine->GetTrafficOnRouteCheck()->GetGuidanceInfo(), engine->GetGuidanceInfo());
  EXPECT_EQ(engine->GetFollower().trafficWatcher, static_cast<TrafficRouteWatcherApi*>(engine->GetTrafficRouteWatcher()));
  // Route calculation reaches the store through the routing manager.
  RoutingManager* routing = engine->GetRoutingManager();
  ASSERT_NE(routing, nullptr);
  EXPECT_EQ(routing->GetTrafficAccess()->GetStore(), &hub->store);
  EXPECT_EQ(routing->GetCalculator()->GetMapper().GetTraffic(), routing->GetTrafficAccess());
  // The radio source's input is what the engine hands out.
  EXPECT_EQ(engine->GetTmcInput(), dynamic_cast<TmcTrafficSource*>(engine->GetTrafficSources()[1])->GetTmcInput());
}

// The receiver delivers on the test's thread (the user-interface thread): the records are filed,
// decoded and located on the engine's resolver worker, and the merge reaches the snapshot, whose
// listeners get the located messages as one change set.
TEST_F(EngineTrafficTest, RadioMessagesReachTheSnapshotsListenersAsOneChangeSet) {
  ASSERT_NE(Start(), nullptr);
  const TmcDerivedLocation* l2 = map.Find("B1", "L2");
  const TmcDerivedLocation* l3 = map.Find("B1", "L3");
  ASSERT_NE(l2, nullptr);
  ASSERT_NE(l3, nullptr);
  AdapterInput input(&h.host->GetTmcInputAdapter());
  TmcTestReceiver receiver(&input);
  ASSERT_EQ(receiver.Deliver({Jam(l2->code), ClosedBothWays(l3->code)}), 2);
  ASSERT_TRUE(WaitForBatches(1));

  std::vector<TrafficMessage*> stored = StoreMessages();
  ASSERT_EQ(stored.size(), 3u) << "the jam, and the closure in each direction";
  std::vector<std::int32_t> storedIds;
  for (TrafficMessage* m : stored) {
    EXPECT_GT(m->detail->links.GetSize(), 0) << "location " << m->detail->situationKey;
    EXPECT_TRUE(m->IsRouteRelevant());
    storedIds.push_back(m->id);
  }
  std::vector<TrafficChangeSet> sets = screen.Sets();
  ASSERT_EQ(sets.size(), 1u) << "one update of the snapshot for the batch";
  EXPECT_NE(sets[0].changed, 0);
  EXPECT_NE(sets[0].detailMessages, 0);
  std::vector<std::int32_t> announced;
  for (int i = 0; i < sets[0].ids.GetSize(); ++i) announced.push_back(sets[0].ids[i]);
  std::sort(announced.begin(), announced.end());
  std::sort(storedIds.begin(), storedIds.end());
  EXPECT_EQ(announced, storedIds);

  // An update of the jam replaces its message within one change set; cancelling the closure
  // removes both of its messages.
  TmcBroadcast update = Jam(l2->code);
  update.events = {{101, 9}};
  receiver.Deliver({update});
  ASSERT_TRUE(WaitForBatches(2));
  sets = screen.Sets();
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[1].ids.GetSize(), 1);
  EXPECT_EQ(sets[1].removedCount, 1);
  EXPECT_EQ(StoreMessages().size(), 3u);
  receiver.Deliver({Cancelled(l3->code)});
  ASSERT_TRUE(WaitForBatches(3));
  sets = screen.Sets();
  ASSERT_EQ(sets.size(), 3u);
  EXPECT_EQ(sets[2].ids.GetSize(), 0);
  EXPECT_EQ(sets[2].removedCount, 2);
  stored = StoreMessages();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]->detail->situationKey, l2->code);
  EXPECT_EQ(stored[0]->events[0].value, 9);
}

// The host has no catalogue of event types before the map view comes: the radio source then
// decodes nothing; its batches end with every record withdrawn and nothing stored.
TEST_F(EngineTrafficTest, WithoutACatalogueTheRadioSourceStaysInert) {
  h.params.ttiLayers = nullptr;
  ASSERT_NE(Start(), nullptr);
  const TmcDerivedLocation* l2 = map.Find("B1", "L2");
  ASSERT_NE(l2, nullptr);
  AdapterInput input(&h.host->GetTmcInputAdapter());
  TmcTestReceiver receiver(&input);
  for (int round = 1; round <= 3; ++round) {
    receiver.Deliver({Jam(l2->code), ClosedBothWays(static_cast<std::uint16_t>(l2->code + 1))});
    ASSERT_TRUE(WaitForBatches(round));
  }
  EXPECT_TRUE(StoreMessages().empty());
  EXPECT_TRUE(screen.Sets().empty() || screen.Sets().back().ids.GetSize() == 0);
}

// The engine goes while radio batches are on their way through the resolver and deliveries keep
// coming from a device thread until the host cuts the adapter; and with deliveries of the traffic
// watchers still queued for the user-interface thread, which runs its queue after the engine went.
// Every traffic object is freed once (the sanitizer build checks it).
TEST_F(EngineTrafficTest, TeardownWhileBatchesAreLocatedAndWatcherCallsAreQueued) {
  const TmcDerivedLocation* l2 = map.Find("B1", "L2");
  const TmcDerivedLocation* l3 = map.Find("B1", "L3");
  ASSERT_NE(l2, nullptr);
  ASSERT_NE(l3, nullptr);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_NE(Start(), nullptr);
    std::atomic<bool> stop{false};
    std::atomic<int> deliveries{0};
    std::thread device([&] {
      AdapterInput input(&h.host->GetTmcInputAdapter());
  TmcTestReceiver receiver(&input);
      for (std::uint16_t i = 0; !stop.load(); ++i) {
        receiver.Deliver({Jam(i % 2 == 0 ? l2->code : l3->code), ClosedBothWays(l3->code)});
        ++deliveries;
        std::this_thread::yield();
      }
    });
    ASSERT_TRUE(TrafficWaitUntil([&] { return deliveries.load() > 5 + round * 20; }));
    // A delivery of the route watcher and a reroute request of the on-route check wait for the
    // user-interface thread.
    h.engine->GetTrafficRouteWatcher()->Notify(1);
    h.host->GetCallQueue().Post(h.engine->GetTrafficOnRouteCheck(), TrafficOnRouteCheck::kRerouteCall, 0, 0, nullptr);
    EXPECT_GE(h.host->GetCallQueue().GetPendingCount(), 2u);

    h.host->GetTmcInputAdapter().SetTarget(nullptr);
    h.engine->GetGuidanceInfo()->RemoveListener(&screen);
    h.Destroy();
    stop.store(true);
    device.join();
    EXPECT_EQ(h.host->GetCallQueue().GetPendingCount(), 0u) << "the engine's calls were withdrawn";
    h.host->GetCallQueue().RunPending();
    EXPECT_EQ(h.workers->DestroyedRunning(), 0);
  }
  EXPECT_EQ(h.workers->Destroyed(), h.workers->Made());
  EXPECT_EQ(h.locks->Destroyed(), h.locks->Made());
}

// The online source gets the host's XML parser; without the host's connection service its Start
// ends at once (3), without an XML parser a reply from the service on loopback ends the cycle
// (the reply cannot be read) and nothing is stored: the source stays inert, never a crash.
class EngineOnlineTrafficTest : public EngineTrafficTest {
 protected:
  OnlineTrafficSource* StartOnline() {
    if (Start() == nullptr) return nullptr;
    OnlineTrafficSource* online = h.engine->GetOnlineSource();
    if (online == nullptr) return nullptr;
    EngineStorage* folder = h.params.storage->GetStorage(8);
    folder->WriteText("Host", "127.0.0.1");
    folder->WriteValue("Port", peer.Port());
    online->statusListener = &onlineStatus;
    return online;
  }
  bool WaitIdle(OnlineTrafficSource* online) {
    return TrafficWaitUntil([&] { return online->IsIdle(); });
  }
  int FinalStatuses() {
    int n = 0;
    for (const std::int32_t code : {0, 3, 5, 6, 7, 8, 9}) n += onlineStatus.Count(code);
    return n;
  }

  TrafficPeer peer;
  StatusLog onlineStatus;
};

TEST_F(EngineOnlineTrafficTest, TheOnlineSourceReadsWithTheHostsXmlParser) {
  OnlineTrafficSource* online = StartOnline();
  ASSERT_NE(online, nullptr);
  ASSERT_NE(h.params.xmlParser, nullptr);
  EXPECT_EQ(online->GetSetup().xmlParser, h.params.xmlParser);
}

TEST_F(EngineOnlineTrafficTest, WithoutTheConnectionServiceAStartEndsAtOnce) {
  h.params.onlineService = nullptr;
  OnlineTrafficSource* online = StartOnline();
  ASSERT_NE(online, nullptr);
  online->Start(nullptr);
  EXPECT_TRUE(WaitIdle(online));
  EXPECT_EQ(onlineStatus.Count(OnlineTrafficSource::kStatusCannotConnect), 1);
  EXPECT_EQ(peer.RequestCount(), 0);
}

TEST_F(EngineOnlineTrafficTest, WithoutAnXmlParserAReplyIsNotReadAndNothingIsStored) {
  h.params.xmlParser = nullptr;
  OnlineTrafficSource* online = StartOnline();
  ASSERT_NE(online, nullptr);
  PeerReply reply;
  reply.inlineTmc = OnlineTmc(1, {5001});
  peer.Push(reply);
  online->Start(nullptr);
  ASSERT_TRUE(TrafficWaitUntil([&] { return FinalStatuses() > 0; }));
  EXPECT_TRUE(WaitIdle(online));
  EXPECT_EQ(onlineStatus.Count(MessageSource::kStatusFinished), 0);
  EXPECT_TRUE(StoreMessages().empty());
}

// The engine goes while an online cycle runs against the service on loopback, in each phase a
// cycle can be in: connecting and waiting for a late reply, in a download that stalls after the
// reply document, between a lost connection and its retry, and while the reply's messages are
// located and merged (the merge writes the last-reply file). As the host's Stop does, the
// connection's worker stops first, then the engine is destroyed. Nothing waits for ever (the
// watchdog ends the program otherwise), and every worker and lock the engine made is given back once.
TEST_F(EngineOnlineTrafficTest, TeardownWhileAnOnlineCycleRuns) {
  const TmcDerivedLocation* l2 = map.Find("B1", "L2");
  const TmcDerivedLocation* l3 = map.Find("B1", "L3");
  ASSERT_NE(l2, nullptr);
  ASSERT_NE(l3, nullptr);
  PeerReply located;
  located.inlineTmc = OnlineTmc(1, {l2->code});
  located.parts.push_back({'V', OnlineTmc(2, {l3->code}), true});
  PeerReply late = located;
  late.delayMs = 1500;
  PeerReply stalled = located;
  stalled.stall = true;
  PeerReply cut = located;
  cut.parts.push_back({'V', std::string(4000, ' ') + OnlineTmc(3, {l2->code + 1}), false});
  cut.cutAfter = 100;

  struct Phase {
    const char* name;
    std::vector<PeerReply> replies;
    // Reached when the teardown begins.
    std::function<bool(TrafficPeer&, StatusLog&)> reached;
  };
  const std::vector<Phase> phases = {
      {"waiting for a late reply", {late}, [](TrafficPeer& service, StatusLog&) { return service.RequestCount() >= 1; }},
      {"stalled download", {stalled},
       [](TrafficPeer&, StatusLog& log) { return log.Count(OnlineTrafficSource::kStatusParsed) >= 1; }},
      {"retrying a lost connection", {cut, late},
       [](TrafficPeer&, StatusLog& log) { return log.Count(OnlineTrafficSource::kStatusRetrying) >= 1; }},
      {"locating the reply", {located},
       [](TrafficPeer&, StatusLog& log) { return log.Count(OnlineTrafficSource::kStatusParsed) >= 1; }},
  };

  Watchdog watchdog(240, "the teardown during an online cycle");
  int round = 0;
  for (const Phase& phase : phases) {
    for (const int delayMs : {0, 2, 20}) {
      const std::string name = std::string(phase.name) + ", round " + std::to_string(++round);
      SCOPED_TRACE(name);
      watchdog.Step(name + ": start");
      TrafficPeer service;
      StatusLog log;
      OnlineTrafficSource* online = StartOnline();
      ASSERT_NE(online, nullptr);
      h.params.storage->GetStorage(8)->WriteValue("Port", service.Port());
      online->statusListener = &log;
      for (const PeerReply& reply : phase.replies) service.Push(reply);
      online->Start(nullptr);
      ASSERT_TRUE(TrafficWaitUntil([&] { return phase.reached(service, log); }));
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));

      // The host's order: the connection's worker first, then the engine.
      watchdog.Step(name + ": stopping the connection");
      h.host->GetOnlineService().GetClient().Stop();
      h.host->GetTmcInputAdapter().SetTarget(nullptr);
      h.engine->GetGuidanceInfo()->RemoveListener(&screen);
      watchdog.Step(name + ": destroying the engine");
      h.Destroy();
      EXPECT_EQ(h.workers->DestroyedRunning(), 0);
      EXPECT_EQ(h.workers->Destroyed(), h.workers->Made());
      EXPECT_EQ(h.locks->Destroyed(), h.locks->Made());
    }
  }
}

}  // namespace
