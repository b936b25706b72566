// Turns the active route into a short, steadily refilled queue of upcoming manoeuvres. Runs on a
// worker of the host: every step takes one command (work out the next junction, or a map-data
// answer for the junction in work) and hands it to its guidance context, which works out one
// junction at a time. Generation runs at most three counted manoeuvres ahead of the vehicle and
// stops at the end of the route as built so far; SetRoute and SetRoutePosition start it again.
//
// Modes: 0 off (no route), 1 waiting (queue full, or a GenerateCommand is on its way),
// 2 generating (a junction is in work; its map-data answers arrive as commands).
//
// Threads: Step runs on the controller's worker; SetRoute, SetRoutePosition and Shutdown come from
// the route leg and the routing manager; map-data answers (OnDataReady) come from the servers'
// threads. Lock order: controller lock, then the route's read lock. The command list has a lock of
// its own that guards nothing else: a map-data server calls back while it holds its request lock,
// and the controller calls its server while it holds the controller lock. No waiter is woken while
// the controller's locks are held (see DeferredWakes).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "engine/NavJob.h"
#include "engine/WorkerFactory.h"
#include "guidance/controller/GuidanceCommand.h"
#include "guidance/controller/ManoeuvreQueue.h"

class BlockCache;
class GuidanceComponents;
class GuidanceContext;
class GuidanceRequester;
class LockFactory;
class Lockable;
class MapDataServer;
class MapFilesInfo;
class Route;

class GuidanceController : public WorkerTask, public NavJobCallback {
 public:
  enum Mode : int {
    kOff = 0,
    kWaiting = 1,
    kGenerating = 2,
  };
  static constexpr std::int32_t kNone = -1;

  // components: where the context gets its layers and rules (the standard set when null).
  explicit GuidanceController(GuidanceComponents* components = nullptr);
  ~GuidanceController() override;
  GuidanceController(const GuidanceController&) = delete;
  GuidanceController& operator=(const GuidanceController&) = delete;

  // The controller lock and the queue's two locks, from the owner's lock factory; owned from now
  // on (any may be null in single-threaded use).
  void SetLocks(Lockable* controllerLock, Lockable* listLock, Lockable* waiterLock);
  // Wires the controller's own map-data server (map files, block cache, its worker and locks) and
  // hands it to the context when it connects; makes the command list's lock; registers the
  // controller with the worker factory and starts its worker. Returns 1; 0 when the controller's
  // worker cannot be made or started. Without map data the context reads no link information
  // (every link then counts as passed over).
  int Init(WorkerFactory* workers, LockFactory* locks, BlockCache* cache = nullptr,
           const MapFilesInfo* files = nullptr);

  // A map-data request of a layer (or the context) has finished: queues a RequestDoneCommand and
  // wakes the worker.
  void PostCommand(int requestId, GuidanceRequester* requester, int value);
  // The servers' callback: (request id, requester, value).
  void OnDataReady(std::uintptr_t handle, std::uintptr_t userValue, std::uintptr_t secondValue) override;

  // One command. True when a command was taken in mode 1 or 2.
  bool Step() override;

  // A new, rebuilt or no route (null turns guidance off); position is the vehicle's segment index.
  void SetRoute(int position, Route* route);
  // The vehicle passed to a new segment index.
  void SetRoutePosition(int position);
  // Stops everything: queue emptied, mode 0, commands deleted, worker stopped and deleted.
  void Shutdown();
  // True when the stored route id differs from the route's id (a null route never matches).
  bool IsNewRoute(const Route* route) const;

  ManoeuvreQueue* GetQueue() { return &queue_; }
  GuidanceContext* GetContext() const { return context_.get(); }
  Route* GetRoute() const { return route_; }
  // The server that the context and its layers read through; null until it is connected.
  MapDataServer* GetMapServer() const { return mapServer_; }

  int GetMode() const { return mode_; }
  std::int32_t GetCurrentPosition() const { return currentPosition_; }
  std::int32_t GetLastDoneIndex() const { return lastDone_; }
  int GetLastSegmentIndex() const { return lastSegmentIndex_; }
  bool IsRouteComplete() const { return routeComplete_ != 0; }
  int GetRouteId() const { return routeId_; }
  int GetCommandCount();

 private:
  // Runs the entry action of a mode: 0 clears the queue and the indices, 1 the refill check,
  // 2 the junction start.
  void SetMode(int mode);
  // Whether generation reached the end of the route as built; posts a GenerateCommand while not
  // and while the queue has room.
  void RefillCheck();
  // Works out the junction at the next index (mode 2 entry).
  void StartJunction();
  // The segment index of the next junction to work out; false when there is none.
  bool NextIndex(std::int32_t* index);
  void PostGenerate();
  std::unique_ptr<GuidanceCommand> TakeOldestCommand();
  void SetMapServer(MapDataServer* server);

  std::int32_t currentPosition_ = kNone;
  std::int32_t lastDone_ = kNone;
  int lastSegmentIndex_ = -1;
  std::uint8_t routeComplete_ = 0;
  int routeId_ = -1;
  WorkerHandle* worker_ = nullptr;
  ManoeuvreQueue queue_;
  std::deque<std::unique_ptr<GuidanceCommand>> commands_;
  std::unique_ptr<MapDataServer> server_;  // made before the context, destroyed after it
  std::unique_ptr<GuidanceContext> context_;
  Route* route_ = nullptr;
  int mode_ = kOff;
  // Generation found nothing more to do on the route as built (or no vehicle position): no
  // GenerateCommand until the route or the position changes.
  bool routeEndSeen_ = false;
  // The junction's start waits for link records (GuidanceContext::kLinkInfoPending): the answers
  // arrive as commands, and the junction starts again once none is outstanding.
  bool preparing_ = false;
  std::unique_ptr<Lockable> lock_;
  std::unique_ptr<Lockable> commandLock_;
  MapDataServer* mapServer_ = nullptr;
};
