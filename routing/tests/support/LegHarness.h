// A route leg on a fixture map: the real route calculator and service (behind a calculation
// service that forwards the leg's requests and records their types), the real map-data server
// behind the leg's map access, and a real guidance controller reading the same map. Workers are
// stepped by hand unless a test starts threads of its own.
//
//   y=400                       T  (destination at half of the last link)
//                               |  "North Road"
//   y=200                       +
//                               |
//   y=0    S--+--+-- ... --+----X----E      "Main Street", 50 links of 200 (X at x=10000)
//          (the vehicle standing on the first link, heading east; blocks of 2000 x 2000)
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/LockFactory.h"
#include "engine/mapserver/MapDataServer.h"
#include "guidance/controller/GuidanceController.h"
#include "routing/Route.h"
#include "routing/leg/MapServerLegAccess.h"
#include "routing/leg/RouteLeg.h"
#include "support/CalcHarness.h"
#include "support/HeldLocks.h"

// A real reader/writer lock (shared holds nest on one thread; a writer may also read).
class KnownRwLock : public RwLock {
 public:
  int LockShared() override {
    std::unique_lock<std::mutex> hold(m_);
    const auto me = std::this_thread::get_id();
    cv_.wait(hold, [&] { return writers_ == 0 || writer_ == me; });
    ++readers_;
    return 1;
  }
  int LockExclusive() override {
    std::unique_lock<std::mutex> hold(m_);
    const auto me = std::this_thread::get_id();
    if (writers_ > 0 && writer_ == me) {
      ++writers_;
      return 1;
    }
    cv_.wait(hold, [&] { return writers_ == 0 && readers_ == 0; });
    writers_ = 1;
    writer_ = me;
    return 1;
  }
  int UnlockShared() override {
    std::lock_guard<std::mutex> hold(m_);
    --readers_;
    cv_.notify_all();
    return 1;
  }
  int UnlockExclusive() override {
    std::lock_guard<std::mutex> hold(m_);
    if (--writers_ == 0) writer_ = std::thread::id();
    cv_.notify_all();
    return 1;
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  int readers_ = 0;
  int writers_ = 0;
  std::thread::id writer_{};
};

// Watches the leg's own locks; routes get real reader/writer locks, not watched.
class KnownLocks : public HeldLocks {
 public:
  RwLock* CreateRwLock() override { return new KnownRwLock; }
};

// A shared hold of a route's lock for a scope.
struct Shared {
  explicit Shared(Route* r) : route(r) {
    if (route->GetLock() != nullptr) route->GetLock()->LockShared();
  }
  ~Shared() {
    if (route->GetLock() != nullptr) route->GetLock()->UnlockShared();
  }
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;
  Route* route;
};

class HandWorkers : public WorkerFactory {
 public:
  WorkerHandle* CreateWorker(WorkerTask*) override { return new ManualWorker; }
};

// Forwards the leg's requests to the real calculation service, with the destination link as the
// only waypoint, and records every request. Results pass through it: it can give them the
// departure check's limit, which the calculator leaves at 0.
class ForwardingService : public LegCalculationService, public RouteCalcResultListener {
 public:
  struct Call {
    int calcType;
    bool recalculation;
    MapPoint from;
  };
  explicit ForwardingService(RouteCalculationService* service) : service_(service) {}
  bool RequestRoute(const LegCalculationRequest& r, int* id) override { return Forward(r, false, id); }
  bool RequestRecalculation(const LegCalculationRequest& r, int* id) override { return Forward(r, true, id); }
  bool Cancel(int id, bool silent) override { return service_->Cancel(id, silent); }
  void DiscardRoute(RouteTraceRegistry* route) override { service_->DiscardRoute(route); }
  std::int32_t GetServiceValue() override { return 0; }

  std::vector<Call> Calls() {
    std::lock_guard<std::mutex> hold(m_);
    return calls_;
  }
  void OnRouteCalculated(int status, RouteTraceRegistry* route) override {
    RouteCalcResultListener* to = nullptr;
    {
      std::lock_guard<std::mutex> hold(m_);
      to = listener_;
      if (route != nullptr) {
        route->departureLimit = departureLimit;
        route->departureReference = departureReference;
      }
    }
    if (to != nullptr) to->OnRouteCalculated(status, route);
  }
  void SetDeparture(std::int32_t limit, const MapPoint& reference) {
    std::lock_guard<std::mutex> hold(m_);
    departureLimit = limit;
    departureReference = reference;
  }

  WaypointLinkEntry target;

 private:
  bool Forward(const LegCalculationRequest& r, bool recalculation, int* id) {
    {
      std::lock_guard<std::mutex> hold(m_);
      calls_.push_back({r.calcType, recalculation, r.from});
      listener_ = r.result;
    }
    // The service keeps the list until the calculation ran.
    const WaypointLinkEntry* const* entries = targets_;
    if (recalculation) {
      return service_->RequestRecalculation(r.priority, r.from, r.to, r.calcType, {entries, 1}, r.options,
                                            r.startSource, r.progress, this, id);
    }
    return service_->RequestRoute(r.priority, r.from, r.to, r.calcType, {entries, 1}, r.options, r.startSource,
                                  r.progress, this, id);
  }

  RouteCalculationService* service_;
  const WaypointLinkEntry* targets_[1] = {&target};
  RouteCalcResultListener* listener_ = nullptr;
  std::int32_t departureLimit = 0;
  MapPoint departureReference;
  std::mutex m_;
  std::vector<Call> calls_;
};

// The route job as the leg sees it: the vehicle, the locks and the leg's map access.
class GridOwner : public LegOwner {
 public:
  LockFactory* GetLockFactory() override { return &locks; }
  bool GetLatestSample(PositionSample* s) override {
    std::lock_guard<std::mutex> hold(m_);
    *s = sample;
    return true;
  }
  bool GetVehicleLink(std::uint32_t* link) override {
    std::lock_guard<std::mutex> hold(m_);
    *link = vehicleLink;
    return true;
  }
  LegMapAccess* GetMapAccess(RouteLeg*) override { return access; }
  void ReleaseMapAccess(RouteLeg*, LegMapAccess*) override {}
  std::int32_t GetOwnerValue() override { return 7; }

  void SetVehicle(const MapPoint& p, int heading, int speed, std::uint32_t link, bool headingValid = true) {
    std::lock_guard<std::mutex> hold(m_);
    sample.mapPosition = p;
    sample.heading = static_cast<std::int16_t>(heading);
    sample.headingValid = headingValid ? 1 : 0;
    sample.speed = static_cast<std::int16_t>(speed);
    vehicleLink = link;
  }

  // The next position sample from the dispatcher, a second later.
  void NextSample() {
    std::lock_guard<std::mutex> hold(m_);
    ++sample.sequence;
    sample.tick += 1000;
  }

  KnownLocks locks;
  LegMapAccess* access = nullptr;

 private:
  std::mutex m_;
  PositionSample sample;
  std::uint32_t vehicleLink = 0;
};

// Records the leg's events and whether a lock of the leg was held when one came.
class LegEvents : public LegListener {
 public:
  explicit LegEvents(KnownLocks* locks) : locks_(locks) {}
  void OnCalculationStarted(RouteLeg*) override { Note("started"); }
  void OnProgress(RouteLeg*, int) override {}
  void OnCalculationEnded(RouteLeg*, int code) override { Note("ended " + std::to_string(code)); }
  void OnRecalculationStarted(RouteLeg*, int kind) override { Note("recalc started " + std::to_string(kind)); }
  void OnRecalculationEnded(RouteLeg*, int kind, int code) override {
    Note("recalc ended " + std::to_string(kind) + " " + std::to_string(code));
  }
  void OnRoutePublished(RouteLeg*) override { Note("published"); }
  void OnRouteComplete(RouteLeg*) override { Note("complete"); }
  void OnLegStopped(RouteLeg*) override { Note("stopped"); }

  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> hold(m_);
    return events_;
  }
  int Count(const std::string& e) {
    std::lock_guard<std::mutex> hold(m_);
    int n = 0;
    for (const std::string& x : events_) n += x == e ? 1 : 0;
    return n;
  }
  std::atomic<bool> calledUnderLock{false};

 private:
  void Note(const std::string& e) {
    if (locks_->AnyHeld()) calledUnderLock = true;
    std::lock_guard<std::mutex> hold(m_);
    events_.push_back(e);
  }
  KnownLocks* locks_;
  std::mutex m_;
  std::vector<std::string> events_;
};

class LegHarness {
 public:
  static constexpr int kMainLinks = 50;
  static constexpr int kSpacing = 200;

  LegHarness() : forward(&calc.service) {}
  ~LegHarness() {
    leg.reset();
    controller.Shutdown();
    server.Disconnect();
    server.CancelAll();
    owner.locks.Mark();
  }

  // Draws the map (labels: road numbers per link of Main Street, empty for none), brings the
  // calculator, the map server and the controller up and makes the leg.
  // With threaded, the controller (and its map server) run on worker threads of their own. With
  // loop, the destination lies on a link D east of North Road's first link, reached by turning
  // left at X and right at U (400 m), or a little longer by going straight on at X and turning
  // left at E:
  //          U----Q===D===R
  //          |    )        (E to Q bends a little to the east)
  //     -----X----E
  bool Start(const std::vector<std::vector<std::string>>& labels = {}, bool threaded = false, bool loop = false) {
    RoutingNetworkWriter& net = calc.net;
    net.SetCellSize(0, 2000);
    std::vector<int> row;
    for (int i = 0; i <= kMainLinks + 1; ++i) row.push_back(net.AddNode(i * kSpacing, 0));
    for (int i = 0; i < kMainLinks; ++i) {
      RoadSpec road;
      road.name = "Main Street";
      if (i < static_cast<int>(labels.size())) {
        // Flag byte: kind 2 (road number), bit 0 set: written for travel in the drawing order.
        for (const std::string& l : labels[static_cast<std::size_t>(i)]) road.labels.push_back({5, l, 0});
      }
      main.push_back(net.AddLink(row[static_cast<std::size_t>(i)], row[static_cast<std::size_t>(i) + 1], 0, road));
    }
    RoadSpec east;
    east.name = "Main Street";
    beyond = net.AddLink(row[kMainLinks], row[kMainLinks + 1], 0, east);
    const int up1 = net.AddNode(kMainLinks * kSpacing, kSpacing);
    const int up2 = net.AddNode(kMainLinks * kSpacing, 2 * kSpacing);
    RoadSpec north;
    north.name = "North Road";
    north1 = net.AddLink(row[kMainLinks], up1, 0, north);
    north2 = net.AddLink(up1, up2, 0, north);
    int target = north2;
    if (loop) {
      const int q = net.AddNode(kMainLinks * kSpacing + kSpacing, kSpacing);
      const int r = net.AddNode(kMainLinks * kSpacing + 2 * kSpacing, kSpacing);
      uq = net.AddLink(up1, q, 0, RoadSpec{});
      eq = net.AddLink(row[kMainLinks + 1], q, 0, RoadSpec{},
                       {MapPoint(kMainLinks * kSpacing + kSpacing + kSpacing / 4, kSpacing / 2)});
      target = loopTarget = net.AddLink(q, r, 0, RoadSpec{});
    }
    // The start's block search looks for blocks of the upper levels: a short motorway apart.
    net.SetCellSize(2, 100000);
    net.AddLink(net.AddNode(0, 3000), net.AddNode(5000, 3000), 2, RoadSpec{});
    if (!calc.Start()) return false;
    server.SetMapFiles(calc.map.Info());
    server.SetBlockCache(calc.map.Cache());
    if (!server.CreateServices(&serverLocks, &serverWorkers) || !server.Connect()) return false;
    access = std::make_unique<MapServerLegAccess>(&server, &serverLocks);
    owner.access = access.get();
    controller.SetLocks(owner.locks.CreateLock(), owner.locks.CreateLock(), owner.locks.CreateLock());
    WorkerFactory* workers = threaded ? static_cast<WorkerFactory*>(&serverWorkers) : &hand;
    if (controller.Init(workers, &serverLocks, calc.map.Cache(), calc.map.Info()) != 1) return false;
    forward.target = {50, 2, Link(target)};
    destination = loop ? MapPoint(kMainLinks * kSpacing + kSpacing * 3 / 2, kSpacing)
                       : MapPoint(kMainLinks * kSpacing, kSpacing * 3 / 2);
    owner.SetVehicle(MapPoint(kSpacing / 3, 0), 90, 0, Link(main[0]));
    leg = std::make_unique<RouteLeg>(&owner, destination, std::vector<TraceRoutePoint>{}, RouteOptions(), 0);
    leg->SetCalculationService(&forward);
    leg->SetDestinationLink(Link(target));
    leg->AddListener(&events);
    return true;
  }

  std::uint32_t Link(int link) const { return calc.net.GetLinkId(link); }
  // Runs the calculations that are queued.
  bool Calculate() { return calc.RunUntilIdle(); }
  // Steps the leg (and the controller) until its route is complete (one step at least).
  bool BuildAll(int budget = 200) {
    for (int step = 0; step < budget; ++step) {
      leg->Step();
      RunController();
      if (leg->GetState() == RouteLeg::kRoute && leg->IsComplete()) return true;
    }
    return false;
  }
  // Steps the controller until it has nothing left to do.
  void RunController(int budget = 100000) {
    for (int i = 0; i < budget && controller.Step(); ++i) {
    }
  }

  CalcHarness calc;
  TestLockFactory serverLocks;
  TestWorkerFactory serverWorkers;
  HandWorkers hand;
  MapDataServer server;
  std::unique_ptr<MapServerLegAccess> access;
  GuidanceController controller;
  ForwardingService forward;
  GridOwner owner;
  LegEvents events{&owner.locks};
  std::unique_ptr<RouteLeg> leg;
  std::vector<int> main;
  int beyond = -1, north1 = -1, north2 = -1;
  int uq = -1, eq = -1, loopTarget = -1;
  MapPoint destination;
};
