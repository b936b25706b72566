// The engine's locks under load from every side at once: fixes through the host's position feed
// (the engine's position worker runs the listeners), route requests, stops and recalculations from
// a user-interface thread, snapshot readers and borrowers of the route job, guidance suspension,
// stopped mode and guidance switching, traffic segments, clears and expiry runs, radio messages
// from a device thread and from the user-interface thread (located, merged into the store, read by
// route calculations with traffic information and the on-route check's reroutes), and map render
// requests whose worker asks the map layers (roads, route, traffic, items), for a few seconds on
// the town fixture map.
// Every lock the engine makes, and the host's engine and guidance locks, record the order in
// which each thread takes them: no two locks may ever be taken in both orders, and every thread
// must come back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "app/PositionRecord.h"
#include "engine/ComponentRegistry.h"
#include "engine/DateTime.h"
#include "engine/GeoMath.h"
#include "engine/MapPoint.h"
#include "engine/Observer.h"
#include "engine/PoiTypeCatalog.h"
#include "engine/ScopedLock.h"
#include "navengine/NavEngine.h"
#include "navengine/ObjectIdMap.h"
#include "navengine/TrafficMessageExpiry.h"
#include "traffic/sources/MessageBook.h"
#include "traffic/sources/TmcTrafficSource.h"
#include "traffic/sources/TrafficInfoHub.h"
#include "traffic/tests/support/MessageSourceTestSupport.h"
#include "traffic/tests/support/TmcTestReceiver.h"
#include "guidance/GuidanceInfo.h"
#include "render/MapRenderApi.h"
#include "render/tests/support/FakeRenderLayers.h"
#include "routing/DestinationList.h"
#include "routing/RouteJobAccess.h"
#include "routing/RouteJobApi.h"
#include "routing/RouteOptions.h"
#include "routing/calc/RouteCalculator.h"
#include "routing/job/RoutingManager.h"
#include "routing/request/RouteRequestManager.h"
#include "routing/resolver/RoutePointResolver.h"
#include "search/AddressInput.h"
#include "search/MapItemProvider.h"
#include "search/SearchInputFactory.h"
#include "search/SearchServiceHolder.h"
#include "support/EngineOnHost.h"
#include "support/LockOrderChecker.h"
#include "support/OsmFixture.h"
#include "engine/tests/support/TtiCatalogDouble.h"
#include "tools/mapc/MapCompiler.h"
#include "traffic/sources/SegmentItem.h"
#include "traffic/sources/SegmentTrafficSource.h"
#include "traffic/sources/OnlineTrafficSource.h"
#include "traffic/sources/TmcLocationResolver.h"
#include "traffic/tests/support/TrafficPeer.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/tmc/TmcLocationClient.h"
#include "traffic/tmc/TmcLocationRequest.h"
#include "traffic/tmc/TmcMessageRecord.h"
#include "app/XmlParserAdapter.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kLoad = std::chrono::milliseconds(3000);
constexpr auto kMaxLoad = std::chrono::seconds(60);
// How long the threads get to come back once the load ends; longer means a deadlock.
constexpr auto kComeBack = std::chrono::seconds(60);

// The town: 5 x 5 crossings 0.001 degrees apart (66 m east, 111 m north), every row and every
// column a two-way residential street of its own name.
//
//   row 4  +---+---+---+---+
//          |   |   |   |   |
//   ...
//   row 0  +---+---+---+---+   the car goes to and fro along row 0
//        col 0           col 4
// Row 0 is the main road B 1 and column 2 the L 2: the map gets derived TMC locations along them.
constexpr int kGrid = 5;

// The town's map; the derived TMC locations of the L 2 go to locations (the B 1's are left alone:
// closures and jams there would send the routes away from the row the car drives).
std::vector<std::uint8_t> GridTown(std::vector<std::uint16_t>& locations) {
  OsmFixture osm;
  osm.Node(900000, 2.5, 2.5, {{"shop", "bakery"}, {"addr:country", "DE"}});
  auto id = [](int row, int col) { return static_cast<std::int64_t>(row * 10 + col + 1); };
  for (int row = 0; row < kGrid; ++row) {
    for (int col = 0; col < kGrid; ++col) osm.Node(id(row, col), row, col);
  }
  for (int i = 0; i < kGrid; ++i) {
    std::vector<std::int64_t> across, along;
    for (int j = 0; j < kGrid; ++j) {
      across.push_back(id(i, j));
      along.push_back(id(j, i));
    }
    if (i == 0) {
      osm.Way(100 + i, across, {{"highway", "primary"}, {"ref", "B 1"}, {"name", "Row 0"}});
    } else {
      osm.Way(100 + i, across, {{"highway", "residential"}, {"name", "Row " + std::to_string(i)}});
    }
    if (i == 2) {
      osm.Way(200 + i, along, {{"highway", "secondary"}, {"ref", "L 2"}, {"name", "Column 2"}});
    } else {
      osm.Way(200 + i, along, {{"highway", "residential"}, {"name", "Column " + std::to_string(i)}});
    }
  }
  MapCompilerOptions options;
  options.inputs = {osm.Write("town.osm")};
  MapCompiler compiler;
  std::unique_ptr<MapCompilation> compilation;
  if (!compiler.Run(options, compilation)) return {};
  for (const TmcDerivedTable& table : compilation->tmcTables) {
    for (const TmcDerivedLocation& location : table.locations) {
      if (location.road == "L2") locations.push_back(location.code);
    }
  }
  return compilation->writer.Build();
}

GeoCoord GridPoint(double row, double col) {
  return GeoCoord(OsmFixture::kLat + row * OsmFixture::kStep, OsmFixture::kLon + col * OsmFixture::kStep);
}

DestinationRecord StressDestinationAt(double row, double col) {
  const GeoCoord c = GridPoint(row, col);
  DestinationRecord d;
  d.latitude = c.latitude;
  d.longitude = c.longitude;
  d.geocodeType = 0;
  return d;
}

// Reads the snapshot the way a screen does at every change.
class ScreenObserver : public Observer {
 public:
  void Update(GuidanceInfo* info, GuidanceChangeSet* changes) override {
    if (info == nullptr || changes == nullptr) return;
    ++updates;
    if (info->GetCurrentRoadName() != nullptr) ++named;
    if (info->followState == 1) ++following;
    if (const RouteRequestStatus* status = info->GetRouteRequestStatus(7)) {
      if (status->state == RouteRequestManager::kReady) ++ready;
      if (status->state == RouteRequestManager::kFailed) ++failed;
      lastFailed.store(status->state == RouteRequestManager::kFailed);
    }
    sink += info->GetTotalRemainingDistance();
  }
  std::atomic<int> updates{0};
  std::atomic<int> named{0};
  std::atomic<int> following{0};
  std::atomic<int> ready{0};
  std::atomic<int> failed{0};
  std::atomic<bool> lastFailed{false};  // the last status seen was a failed request
  std::atomic<std::int64_t> sink{0};
};

// A batch of TMC records that owns its records, and the sender that withdraws failed records and
// deletes each batch handed back, as the message sources do.
class TmcBatch : public TmcLocationRequest {
 public:
  TmcBatch(int count, std::uint16_t code, TmcLocationClient* sender) {
    for (int i = 0; i < count; ++i) {
      auto record = std::make_unique<TmcMessageRecord>();
      record->ltc = 13;
      record->ltn = 63;
      record->loc = static_cast<std::uint16_t>(code + i);
      record->le = 1;
      record->message = std::make_unique<TrafficMessage>();
      record->message->detail = std::make_unique<TrafficMessageDetail>();
      list.push_back(record.get());
      owned.push_back(std::move(record));
    }
    records = &list;
    current = list.front();
    client = sender;
  }
  std::vector<std::unique_ptr<TmcMessageRecord>> owned;
  std::vector<TmcMessageRecord*> list;
};

class TmcSender : public TmcLocationClient {
 public:
  void OnProgress(std::int32_t status, TmcLocationRequest* request) override {
    if (status != 0 && status != 6 && request->current != nullptr) request->current->withdrawn = 1;
    ++progress;
  }
  void OnCompleted(TmcLocationRequest* request) override {
    ++completed;
    delete request;
  }
  void OnAborted(TmcLocationRequest* request) override {
    ++aborted;
    delete request;
  }
  std::atomic<int> progress{0};
  std::atomic<int> completed{0};
  std::atomic<int> aborted{0};
};

// A radio message on one of the town's derived locations (or a code the table does not have):
// stationary traffic, a closure in both directions or a cancellation.
TmcBroadcast RadioMessage(const std::vector<std::uint16_t>& locations, std::mt19937& random) {
  TmcBroadcast b;
  const std::size_t pick = random() % (locations.size() + 1);
  b.loc = pick < locations.size() ? locations[pick] : std::uint16_t{4321};
  b.le = static_cast<std::uint8_t>(random() % 3);
  b.ld = static_cast<std::uint8_t>(random() % 2);
  switch (random() % 4) {
    case 0:
      b.events = {{401, 0}, {665, 0}};
      break;
    case 1:
      b.cancel = true;
      break;
    default:
      b.events = {{101, static_cast<std::int32_t>(random() % 10)}};
      break;
  }
  return b;
}

// Every POI category of the map shown at the map view's scales, for the POI map item worker.
class TapCategories : public PoiTypeCatalog {
 public:
  struct Type : PoiTypeInfo {
    const char* GetName() const override { return "any"; }
    std::uint8_t GetPriority() const override { return 0; }
    std::uint16_t GetZoomMin() const override { return 1; }
    std::uint16_t GetZoomMax() const override { return 50; }
  };
  // Locked as the map view's type table locks: recursive, a leaf under any engine lock.
  const PoiTypeInfo* FindByCode(std::uint32_t, std::uint32_t) override {
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    return &type_;
  }
  const PoiTypeInfo* GetTypeAt(std::int32_t i) override {
    std::lock_guard<std::recursive_mutex> hold(mutex_);
    return i == 0 ? &type_ : nullptr;
  }
  std::int32_t GetCount() override { return 1; }
  void Lock() override { mutex_.lock(); }
  void Unlock() override { mutex_.unlock(); }

 private:
  Type type_;
  std::recursive_mutex mutex_;
};

// Takes the map item reports.
class TapListener : public MapItemListener {
 public:
  void OnResults(MapItemProvider*, const DynMapItemArray& items, int) override { found += static_cast<int>(items.size()); }
  std::atomic<int> found{0};
};

class LockOrderStressTest : public ::testing::Test {
 protected:
  LockOrderStressTest() : h(GridTown(townLocations)) {
    engineLock.reset(checker.Wrap(h.params.engineLock, "engineLock", false));
    guidanceLock.reset(checker.Wrap(h.params.guidanceLock, "guidanceLock", false));
    h.params.engineLock = engineLock.get();
    h.params.guidanceLock = guidanceLock.get();
    h.params.lockFactory = checker.Factory(h.params.lockFactory);
    FillTrafficCatalog(tapEvents);
    h.params.poiLayers = &tapCategories;
    h.params.ttiLayers = &tapEvents;
  }

  // Runs body on a thread of its own until stop is set, counting its rounds.
  void Spawn(const char* name, std::function<void(std::mt19937&)> body) {
    auto* done = &finished.emplace_back(false);
    auto* rounds = &counts.emplace_back(0);
    names.push_back(name);
    threads.emplace_back([this, body, done, rounds, seed = static_cast<unsigned>(threads.size())] {
      std::mt19937 random(seed * 7919u + 1u);
      while (!stop.load()) {
        body(random);
        ++*rounds;
      }
      done->store(true);
    });
  }

  std::vector<std::uint16_t> townLocations;
  // The wrapped host locks outlive the engine, which goes with h; so does the TMC sender, to which
  // the engine's teardown hands back the batches it still holds.
  LockOrderChecker checker;
  TmcSender tmcSender;
  StatusLog radioStatus;  // the radio source's, which the engine's teardown may still tell
  std::unique_ptr<Lockable> engineLock;
  std::unique_ptr<Lockable> guidanceLock;
  TapCategories tapCategories;
  ttidouble::TtiCatalog tapEvents;
  TapListener taps;  // outlives the engine, whose POI worker may still report while it stops
  // The online traffic service and the XML reader the engine's online source is given.
  TrafficPeer onlinePeer;
  XmlParserAdapter onlineParser;
  EngineOnHost h;
  std::atomic<bool> stop{false};
  // Set when the load has run for kLoad without a route calculated and followed (a slow sanitizer
  // build on a busy machine, where a route rarely survives the screens' churn from its hand-over
  // until it is followed): the screens then ask for one route (again when the ask failed) and
  // leave it and guidance alone, while every other thread keeps up its load.
  std::atomic<bool> settle{false};
  std::vector<std::thread> threads;
  std::deque<std::atomic<bool>> finished;
  std::deque<std::atomic<int>> counts;
  std::vector<const char*> names;
};

TEST_F(LockOrderStressTest, EveryThreadComesBackAndTheEngineWideLocksKeepTheirOrder) {
  // As in the program, every post asks for a run under a lock of its own (the invoker's queue),
  // from whatever engine thread posts and whatever engine locks it holds.
  // Shared with the request: an early failed assertion leaves it to the fixture's teardown.
  struct RunAsks {
    std::mutex lock;
    int count = 0;
  };
  const auto runAsks = std::make_shared<RunAsks>();
  h.host->GetCallQueue().SetRunRequest([runAsks] {
    std::lock_guard<std::mutex> asked(runAsks->lock);
    ++runAsks->count;
  });
  NavEngine* engine = h.Create();
  ASSERT_NE(engine, nullptr);
  ASSERT_TRUE(engine->GetMapFileSet().GetInfo()->IsUsable()) << "the town did not compile";
  ASSERT_FALSE(townLocations.empty()) << "the town's main roads have no derived TMC locations";
  h.host->GetPositionFeed().SetTarget(engine->GetPositionDispatcher());
  GuidanceInfo* info = engine->GetGuidanceInfo();
  ScreenObserver screen;
  info->AddListener(&screen);
  RouteRequestManager* requests = engine->GetRouteRequestManager();
  RoutingManager* routing = engine->GetRoutingManager();
  RouteCalculator* calculator = routing->GetCalculator();
  ASSERT_NE(calculator, nullptr);
  ASSERT_TRUE(checker.Name(calculator->GetScheduler().GetLockable(), "calculationScheduler"));
  ASSERT_TRUE(checker.Name(calculator->GetLock(), "calculator"));
  // The radio source's input, as the host binds it.
  engine->BindTrafficSources(true);
  TmcInput* radio = engine->GetTmcInput();
  ASSERT_NE(radio, nullptr);
  auto* radioSource = dynamic_cast<TmcTrafficSource*>(engine->GetTrafficSources()[1]);
  ASSERT_NE(radioSource, nullptr);
  ASSERT_TRUE(checker.Name(radioSource->GetLock(), "radioSource"));
  ASSERT_NE(radioSource->GetBook(), nullptr);
  ASSERT_TRUE(checker.Name(radioSource->GetBook()->GetLock(), "radioBook"));
  radioSource->statusListener = &radioStatus;

  // The device thread: a car going to and fro along row 0, about 10 m a second of fix time, with a
  // fix now and then at a standstill or half a block off the road.
  Spawn("position", [&, step = 0](std::mt19937& random) mutable {
    const int lap = step % 52;
    const double col = (lap < 26 ? lap : 52 - lap) * 0.15;
    const double row = random() % 10 == 0 ? 0.5 : 0.0;
    PositionRecord record;
    const GeoCoord at = GridPoint(row, col);
    record.latitude = at.latitude;
    record.latitudeValid = 1;
    record.longitude = at.longitude;
    record.longitudeValid = 1;
    record.course = lap < 60 ? 90.0 : 270.0;
    record.courseValid = 1;
    record.speed = random() % 8 == 0 ? 0.0 : 36.0;
    record.speedValid = 1;
    record.satellites = 8;
    record.satellitesValid = 1;
    record.fixStatus = PositionRecord::kValidFix;
    record.tick = static_cast<std::uint32_t>(100000 + step * 1000);
    ++step;
    h.host->GetPositionFeed().OnPosition(record);
    std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 1500));
  });

  // The user-interface thread: routes to either end of the town and back, stopped, cleared,
  // recalculated and collected at random.
  Spawn("requests", [&, settled = false](std::mt19937& random) mutable {
    if (settle.load()) {
      // Asked again while the last ask failed: a destination is refused while the resolver steps
      // an input job of the address thread, and such an ask ends with no destination found.
      if (!settled || screen.lastFailed.load()) {
        settled = true;
        screen.lastFailed.store(false);
        DestinationList list;
        list.AddCopy(StressDestinationAt(4, 4));
        RouteOptions options;
        if (requests->StartWithDestinations(list, options, false)) requests->ContinueRequest();
      }
      h.host->GetCallQueue().RunPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return;
    }
    static const double kTargets[][2] = {{4, 4}, {4, 0}, {0, 4}, {2, 2.5}};
    const auto& target = kTargets[random() % 4];
    switch (random() % 8) {
      case 0:
      case 1:
      case 2: {
        DestinationList list;
        list.AddCopy(StressDestinationAt(target[0], target[1]));
        RouteOptions options;
        // Automatic traffic avoidance: the on-route check looks at the traffic ahead.
        options.useTrafficInfo = true;
        options.trafficJamAvoidanceMode = 0;
        if (requests->StartWithDestinations(list, options, false)) requests->ContinueRequest();
        break;
      }
      case 3:
        requests->Stop();
        break;
      case 4:
        requests->ClearRoute();
        break;
      case 5:
        // Recalculate, or avoid the next traffic message as the on-route check asks.
        requests->OnEvent(random() % 2 == 0 ? 4 : 3, 0);
        break;
      case 6:
        requests->SetDestination(StressDestinationAt(target[0], target[1]));
        break;
      default: {
        ObjectIdMap jobs;
        engine->CollectRouteJobs(random() % 2 == 0, &jobs);
        DestinationRecord restored;
        std::uint32_t age = 0;
        requests->RestoreServiceRequest(restored, age);
        break;
      }
    }
    // Radio messages delivered on this thread, as the receiver binding may.
    if (random() % 4 == 0) {
      TmcTestReceiver receiver(radio);
      receiver.Deliver({RadioMessage(townLocations, random)});
    }
    // The calls the engine posted to the user-interface thread (the traffic watchers' deliveries,
    // the on-route check's reroute requests).
    h.host->GetCallQueue().RunPending();
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 25));
  });

  // Two screens reading the snapshot, one of them also borrowing the route job.
  for (int reader = 0; reader < 2; ++reader) {
    Spawn("snapshot", [&, reader](std::mt19937& random) {
      {
        ScopedLock hold(info->lock);
        screen.sink += info->manoeuvreDistance + info->followState + info->remainingDistance;
        if (const RouteRequestStatus* status = info->GetRouteRequestStatus(requests->GetId())) {
          screen.sink += status->state;
        }
      }
      if (reader == 1) {
        RouteJobApi* job = nullptr;
        if (routing->GetCurrentJob(&job)) {
          screen.sink += job->GetLegCount();
          routing->ReleaseJob(&job);
        }
        engine->WaitForRouteFollower();
      }
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 800));
    });
  }

  // Traffic: stretches of the route ahead handed to the segment source (the routing manager's
  // resolver takes the follower's and the route's locks, the commit the item set's and then the
  // store's), the source cleared, and the expiry run from the user-interface thread's timer.
  auto* segments = dynamic_cast<SegmentTrafficSource*>(engine->GetTrafficSources()[2]);
  ASSERT_NE(segments, nullptr);
  ASSERT_TRUE(checker.Name(segments->itemSet.GetLock(), "segmentItems"));
  Spawn("traffic", [&](std::mt19937& random) {
    switch (random() % 5) {
      case 0:
        segments->ClearMessages();
        break;
      case 1:
        engine->GetTrafficMessageExpiry()->RemoveExpired(DateTime(2026, 12, 12, 12, 0, 0), random() % 2 == 0 ? 0 : 60);
        break;
      default: {
        std::vector<SegmentItem*> items{new SegmentItem(static_cast<std::int32_t>(100 + random() % 2000))};
        SegmentItem* item = items[0];
        // An item that nothing resolved (no route) stays the caller's.
        if (!segments->BuildMessages(items)) delete item;
        break;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1 + random() % 10));
  });

  // The radio receiver's own thread: a few messages at a time, now and then cancelled by service.
  std::atomic<int> radioDelivered{0};
  Spawn("radio", [&](std::mt19937& random) {
    TmcTestReceiver receiver(radio);
    if (random() % 10 == 0) {
      receiver.Cancel(1u << 3);
    } else {
      std::vector<TmcBroadcast> messages;
      for (int i = 0, n = 1 + static_cast<int>(random() % 3); i < n; ++i) messages.push_back(RadioMessage(townLocations, random));
      radioDelivered += receiver.Deliver(messages);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2 + random() % 10));
  });

  // TMC batches for the location resolver, whose worker steps the matcher over the map data,
  // aborted now and then by their sender.
  TmcLocationResolver* tmc = engine->GetTmcLocationResolver();
  ASSERT_NE(tmc, nullptr);
  ASSERT_TRUE(checker.Name(tmc->GetMatcherLock(), "tmcMatcher"));
  ASSERT_TRUE(checker.Name(tmc->GetScheduler().GetLockable(), "tmcScheduler"));
  Spawn("tmc", [&](std::mt19937& random) {
    if (random() % 4 == 0) {
      tmc->AbortActive();
    } else if (!tmc->GetScheduler().HasWaitingRequest()) {
      auto* batch = new TmcBatch(1 + static_cast<int>(random() % 4), static_cast<std::uint16_t>(1 + random() % 50), &tmcSender);
      if (!tmc->Submit(batch)) delete batch;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1 + random() % 5));
  });

  // Online traffic: requests to a service on loopback whose replies are parsed under engineLock
  // and the store's lock and processed with neither held, stopped now and then during the
  // download, while the TMC batches above hold the resolver.
  OnlineTrafficSource* online = engine->GetOnlineSource();
  ASSERT_NE(online, nullptr);
  online->SetXmlParser(&onlineParser);
  online->SetResolverWait(200);
  EngineStorage* trafficFolder = h.params.storage->GetStorage(8);
  ASSERT_NE(trafficFolder, nullptr);
  trafficFolder->WriteText("Host", "127.0.0.1");
  trafficFolder->WriteValue("Port", onlinePeer.Port());
  ASSERT_TRUE(checker.Name(online->GetLock(), "onlineSource"));
  ASSERT_TRUE(checker.Name(online->GetConnectionLock(), "onlineConnection"));
  ASSERT_TRUE(checker.Name(online->GetOnlineBook().GetLock(), "onlineBook"));
  Spawn("online", [&, id = 1](std::mt19937& random) mutable {
    PeerReply reply;
    reply.inlineTmc = OnlineTmc(id, {1 + static_cast<int>(random() % 50)});
    reply.parts.push_back({'V', OnlineTmc(id + 1, {1 + static_cast<int>(random() % 50)}), true});
    id += 2;
    onlinePeer.Push(reply);
    online->Start(nullptr);
    if (random() % 3 == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(random() % 20));
      online->Stop();
    }
    for (int i = 0; i < 500 && !online->IsIdle(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::this_thread::sleep_for(std::chrono::milliseconds(1 + random() % 10));
  });

  // A map screen: render requests over the town, cancelled now and then, drawn by a render engine
  // whose worker asks the layers under its render lock.
  MapRenderApi* renderer = engine->CreateMapRenderer(1, nullptr);
  ASSERT_NE(renderer, nullptr);
  ComponentRegistry* registry = engine->GetComponentRegistry();
  registry->Find(3)->Activate();  // the road layer; the routing manager switches the route layer
  rendertest::FakeCanvas renderCanvas;
  rendertest::RecordingRenderListener rendered;
  IdList renderIds;
  for (const std::uint32_t id : {1u, 2u, 3u, 6u, 7u, 8u}) renderIds.Add(id);
  MapPoint townCentre;
  townCentre.SetFromGeoCoord(GridPoint(2, 2));
  Spawn("render", [&](std::mt19937& random) {
    MapViewSettings view = rendertest::View(480, 272, static_cast<std::int16_t>(random() % 360));
    view.centreX = townCentre.x + static_cast<int>(random() % 400) - 200;
    view.centreY = townCentre.y + static_cast<int>(random() % 400) - 200;
    view.perspective = static_cast<std::uint8_t>(random() % 2);
    renderer->SubmitRequest(&renderCanvas, &view, &rendered, random() % 2 == 0 ? &renderIds : nullptr);
    if (random() % 8 == 0) {
      renderer->CancelRequest(&renderCanvas, nullptr, false, false);
      renderer->CancelRequest(&renderCanvas, &rendered, true, random() % 2 == 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1 + random() % 5));
  });

  // A destination screen: the address input typed, set and fetched on the place and postcode
  // levels, cancelled now and then; its job is stepped under the resolver's step lock and its
  // listeners are told after it.
  SearchInput* made = nullptr;
  ASSERT_EQ(SearchInputFactory::Instance().Create(SearchInputFactory::kAddressInput, &made), SearchInputFactory::kOk);
  std::unique_ptr<AddressInput> address(static_cast<AddressInput*>(made));
  ASSERT_NE(address, nullptr);
  DestinationList addressCountries;
  std::vector<std::uint16_t> countryCodes;
  engine->GetRoutePointResolver()->CollectCountryCodes(countryCodes);
  for (const std::uint16_t code : countryCodes) {
    DestinationRecord country;
    country.countryCode = static_cast<std::int16_t>(code);
    addressCountries.AddCopy(country);
  }
  Spawn("address", [&](std::mt19937& random) {
    const char* texts[] = {"T", "TOWN", "1", "X"};
    switch (random() % 6) {
      case 0:
        address->SelectLevel(2 + static_cast<int>(random() % 2), &addressCountries);
        break;
      case 1:
        address->SetLevelText(texts[random() % 4]);
        break;
      case 2:
        address->FetchItems(0, 10);
        break;
      case 3:
        address->Cancel();
        break;
      default:
        address->TypeChar(static_cast<std::uint8_t>('A' + random() % 26));
        break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1 + random() % 5));
  });

  // Taps on the map: the POIs and the named roads (their addresses completed through the resolver,
  // which the address input and the route requests keep busy) and the traffic messages under the
  // tapped spot, cancelled now and then.
  MapItemProvider* poiItems = engine->GetSearchService()->GetPoiItemWorker();
  MapItemProvider* trafficItems = engine->GetSearchService()->GetTrafficItemWorker();
  MapItemProvider* roadItems = engine->GetSearchService()->GetRoadItemWorker();
  ASSERT_NE(poiItems, nullptr);
  ASSERT_NE(trafficItems, nullptr);
  ASSERT_NE(roadItems, nullptr);
  const IntRect townExtent = engine->GetMapFileSet().GetInfo()->GetEntries().GetAt(0)->GetHeader()->bounds;
  Spawn("map taps", [&](std::mt19937& random) {
    const std::int32_t width = std::max(1, townExtent.right - townExtent.left);
    const std::int32_t height = std::max(1, townExtent.top - townExtent.bottom);
    const std::int32_t x = townExtent.left + static_cast<std::int32_t>(random() % static_cast<unsigned>(width));
    const std::int32_t y = townExtent.bottom + static_cast<std::int32_t>(random() % static_cast<unsigned>(height));
    const IntRect tap(x - 200, y + 200, x + 200, y - 200);
    poiItems->Search(tap, {10, static_cast<std::uint16_t>(5 + random() % 60)}, &taps);
    trafficItems->Search(tap, {10, 20}, &taps);
    // The road worker refuses a tap while one runs.
    roadItems->Search(tap, {10, static_cast<std::uint16_t>(1 + random() % 13)}, &taps);
    if (random() % 5 == 0) poiItems->Cancel();
    if (random() % 7 == 0) roadItems->Cancel();
    std::this_thread::sleep_for(std::chrono::milliseconds(1 + random() % 5));
  });

  // Guidance switches from the screens.
  Spawn("guidance", [&](std::mt19937& random) {
    if (settle.load()) {
      engine->ResumeGuidanceUpdates();
      engine->LeaveStoppedMode();
      engine->SetGuidanceActive(true);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return;
    }
    switch (random() % 6) {
      case 0:
        engine->SuspendGuidanceUpdates();
        break;
      case 1:
        engine->ResumeGuidanceUpdates();
        break;
      case 2:
        engine->EnterStoppedMode();
        break;
      case 3:
        engine->LeaveStoppedMode();
        break;
      case 4:
        engine->SetGuidanceActive(random() % 2 == 0);
        break;
      default:
        engine->RepeatLastAnnouncement();
        break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1 + random() % 10));
  });

  // The load goes on for kLoad, and longer on a slow machine (a sanitizer build) until routes
  // have been calculated and followed under it.
  std::this_thread::sleep_for(kLoad);
  if (screen.ready.load() == 0 || screen.following.load() == 0) settle.store(true);
  for (auto until = Clock::now() + kMaxLoad; Clock::now() < until;) {
    if (screen.ready.load() > 0 && screen.following.load() > 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  stop.store(true);
  const auto deadline = Clock::now() + kComeBack;
  bool allBack = false;
  while (!allBack && Clock::now() < deadline) {
    allBack = true;
    for (const auto& done : finished) allBack = allBack && done.load();
    if (!allBack) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!allBack) {
    // A deadlocked thread cannot be joined: say which ones hang and end the program.
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (!finished[i].load()) std::fprintf(stderr, "thread '%s' did not come back\n", names[i]);
    }
    for (const std::string& cycle : checker.Cycles()) std::fprintf(stderr, "lock cycle: %s\n", cycle.c_str());
    std::fflush(stderr);
    std::abort();
  }
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_GT(counts[i].load(), 0);
  }
  for (int i = 0; i < 5000 && !online->IsIdle(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  online->Stop();
  EXPECT_GT(onlinePeer.RequestCount(), 0);
  // The address input goes once the resolver no longer holds its job.
  address->Cancel();
  for (int i = 0; i < 3000 && engine->GetRoutePointResolver()->QueuedJobCount() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(engine->GetRoutePointResolver()->QueuedJobCount(), 0);
  address.reset();
  // The render engine goes before its canvas and listener.
  EXPECT_EQ(engine->DestroyMapRenderer(renderer), 1);
  EXPECT_GT(rendered.Done() + rendered.Cancelled(), 0);  // the render worker completed requests

  // The engine did its work under the load: positions reached the snapshot, routes were
  // calculated and followed, and nested locks were taken (so the order was watched).
  engine->ResumeGuidanceUpdates();
  engine->LeaveStoppedMode();
  EXPECT_GT(screen.updates.load(), 0);
  EXPECT_GT(screen.ready.load(), 0) << "no route was calculated under the load";
  EXPECT_GT(screen.following.load(), 0) << "no route was followed under the load";
  EXPECT_GT(checker.NestedAcquisitions(), 0u);

  // The engine-wide locks (the host's engineLock and the snapshot's lock, which the request
  // manager takes first in every operation and callback) are never part of a cycle that threads
  // of their own could close.
  std::string engineWide;
  std::string scheduler;
  std::string others;
  for (const std::string& cycle : checker.Cycles()) {
    const bool wide = cycle.find("engineLock") != std::string::npos || cycle.find("guidanceLock") != std::string::npos;
    std::string& list = wide ? engineWide : cycle.find("calculationScheduler") != std::string::npos ? scheduler : others;
    list += "\n  " + cycle;
  }
  EXPECT_TRUE(engineWide.empty()) << "the engine-wide locks taken in both orders:" << engineWide;
  // The calculation scheduler makes its listener and worker calls with its lock left, so its lock
  // is never held while another is taken.
  EXPECT_TRUE(scheduler.empty()) << "the calculation scheduler's lock in a cycle:" << scheduler;
  // No other pair of the engine's locks is taken both ways either: the route job's lock comes
  // before the follower's (the job's legs tell the follower of their routes while the job is
  // held), and the calculation service cancels with its lock left (the calculator asks the
  // service for the start under its own lock).
  EXPECT_TRUE(others.empty()) << "engine locks taken in both orders:" << others;
  EXPECT_GT(tmcSender.progress.load(), 0) << "the location resolver dealt with no record";
  EXPECT_GT(radioDelivered.load(), 0);
  RecordProperty("radioDelivered", radioDelivered.load());
  RecordProperty("radioFinished", radioStatus.Count(MessageSource::kStatusFinished));
  RecordProperty("lockEdges", checker.EdgeCount());
  RecordProperty("routesReady", screen.ready.load());

  // Radio messages were placed on the main roads (the store holds what was not cancelled).
  int radioPlaced = 0;
  {
    TrafficMessageStore& store = engine->GetTrafficHub()->store;
    ScopedLock hold(info->lock);
    MapPosition p = store.messages.GetStartPosition();
    while (p != nullptr) {
      std::int32_t id = 0;
      TrafficMessage* m = nullptr;
      store.messages.GetNextAssoc(p, id, m);
      if (m != nullptr && m->detail && m->detail->situationKey > 0 && m->detail->links.GetSize() > 0) ++radioPlaced;
    }
  }
  RecordProperty("radioPlaced", radioPlaced);

  h.host->GetPositionFeed().SetTarget(nullptr);
  info->RemoveListener(&screen);
  // The host's order: the online connection's worker stops before the engine goes (after a Stop
  // the worker may still be processing the reply of a cycle that had just ended).
  h.host->GetOnlineService().GetClient().Stop();
  h.Destroy();
  std::lock_guard<std::mutex> asked(runAsks->lock);
  RecordProperty("uiRunRequests", runAsks->count);
}

}  // namespace
