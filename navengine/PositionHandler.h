// The engine component that listens to the current position and keeps the position trace (the
// last 32 positions, about one per 40 metres) across program runs in "PoTrace.trc". It also
// switches map layers 1 and 2 (road overlay and overview) on and off for the engine. As a link
// resolver of the segment traffic source it knows no links: both answers are "nothing found".
#pragma once

#include <cstdint>
#include <memory>

#include "engine/EngineComponent.h"
#include "engine/Lockable.h"
#include "engine/PositionSample.h"
#include "engine/PositionTrace.h"
#include "traffic/sources/SegmentResolver.h"

class BlockCache;
class ComponentRegistry;
class EngineStorage;
class LockFactory;
class MapFileSet;
class MapQueryProvider;
class PositionDispatcher;

class PositionHandler : public EngineComponent, public PositionSampleListener, public SegmentResolver {
 public:
  // A stored point every this many metres travelled (more than).
  static constexpr int kStoreDistance = 39;
  // A stored trace whose last point is farther than this from the first position is stale (cm).
  static constexpr int kStaleDistanceCm = 5000;
  static constexpr std::uint32_t kOverlayLayerId = 1;
  static constexpr std::uint32_t kOverviewLayerId = 2;

  PositionHandler() = default;
  // Writes the trace file once a position has arrived (the file was read then).
  ~PositionHandler() override;
  PositionHandler(const PositionHandler&) = delete;
  PositionHandler& operator=(const PositionHandler&) = delete;

  // Wiring by the engine.
  void SetEngineLock(Lockable* l) { engineLock_ = l; }
  void SetTraceStorage(EngineStorage* s) { traceStorage_ = s; }
  void SetDumpStorage(EngineStorage* s) { dumpStorage_ = s; }
  void SetBlockCache(BlockCache* c) { blockCache_ = c; }
  void SetMapFileSet(MapFileSet* m) { mapFiles_ = m; }
  void SetRegistry(ComponentRegistry* r) { registry_ = r; }
  void SetDispatcher(const PositionDispatcher* d) { trace.SetDispatcher(d); }
  // Makes the reader/writer lock, finds layers 1 and 2 and switches them on.
  void ConnectProviders(LockFactory* lockFactory);

  // EngineComponent.
  int GetState() override { return 0; }
  void Shutdown() override;
  bool GetPositionSample(PositionSample&) override { return false; }
  void Activate() override;
  void Deactivate() override;
  void Stop() override {}
  int GetKind() override { return kPositionHandler; }
  RouteJobAccess* GetJobAccess() override { return nullptr; }
  bool IsActive() override { return active != 0; }
  RouteFollower* GetRouteFollower() override { return routeFollower; }
  void SetRouteFollower(RouteFollower* follower) override { routeFollower = follower; }

  // PositionSampleListener.
  void OnPositionSample(const PositionSample* sample) override;
  // SegmentResolver: the handler follows no route and knows no segment or block.
  bool Resolve(std::int32_t, std::int32_t*, IdList*, MapPoint*, MapPoint*, MapPoint*, std::uint32_t*) override {
    return false;
  }
  bool BlockOfLink(std::uint32_t, std::uint32_t*) override { return false; }
  void OnPosition(const PositionSample& sample);

  RouteFollower* routeFollower = nullptr;
  int active = 0;
  std::int32_t accumulated = 0;  // metres since the last stored point
  PositionSample previous;
  PositionTrace trace;

 private:
  // Reads the trace file; false when it is missing or unusable (the trace is then empty).
  bool ReadTrace();
  void WriteTrace();
  void SetLastPointFrom(const PositionSample& sample);

  Lockable* engineLock_ = nullptr;
  EngineStorage* traceStorage_ = nullptr;
  EngineStorage* dumpStorage_ = nullptr;
  BlockCache* blockCache_ = nullptr;
  MapFileSet* mapFiles_ = nullptr;
  ComponentRegistry* registry_ = nullptr;
  LockFactory* lockFactory_ = nullptr;
  std::unique_ptr<RwLock> overlayLock_;
  std::unique_ptr<Lockable> overlayHold_;  // the overlay layer's view of overlayLock_
  MapQueryProvider* overlayLayer_ = nullptr;   // id 1
  MapQueryProvider* overviewLayer_ = nullptr;  // id 2
  // Set by the first position, which reads the file: only then does the trace hold what it had.
  bool traceLoaded_ = false;
};
