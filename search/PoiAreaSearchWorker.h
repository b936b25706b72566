// The POIs under a tapped spot of the map: lists the POI blocks meeting the rectangle, loads
// them, makes an item of every POI inside the rectangle whose category is shown at the scale
// (categories of lower levels first), then completes the address of each item without a street
// through the route point resolver's link search. Runs on a worker of its own; requests, cancels
// and completions meet its step through its locks and the wake operation.
//
// Locks: the worker lock (the step, the items, the states), taken before the resolver's step lock
// (the step starts link searches); the request lock (the pending request), taken alone or after
// the worker lock. The resolver reports a link search after leaving its locks; the report takes
// the worker lock. The listener is told with no lock held.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/NavJob.h"
#include "engine/WorkerFactory.h"
#include "engine/map/BlockRef.h"
#include "engine/map/IndexRectCursor.h"
#include "routing/resolver/RoutePointResolver.h"
#include "search/BlockRequest.h"
#include "search/MapItemProvider.h"

class BlockCache;
class LockFactory;
class Lockable;
class MapFilesInfo;
class PoiTypeCatalog;
class RoutePoint;

class PoiAreaSearchWorker : public MapItemProvider,
                            private WorkerTask,
                            private NavJobCallback,
                            private ResolutionListener {
 public:
  static constexpr std::uint16_t kMaxScale = 50;
  enum State : int { kOff = 0, kIdle = 1, kLoading = 3, kScanning = 4, kCompleting = 5 };

  PoiAreaSearchWorker(BlockCache* cache, LockFactory* locks, WorkerFactory* workers, const MapFilesInfo* files,
                      PoiTypeCatalog* categories, RoutePointResolver* resolver);
  ~PoiAreaSearchWorker() override;

  bool Search(const IntRect& rect, MapItemScale scale, MapItemListener* listener) override;
  void Cancel() override;
  bool IsBusy() override;
  bool Init() override;
  // Stops the worker and withdraws what is pending; the resolver's report of a link search it
  // started may still come until the resolver is shut down, so the object stays until then.
  void Shutdown() override;

  // The scale is at most 50 and some category's scale range holds it.
  bool IsScaleShown(std::uint16_t scale);
  int GetState() const { return state_.load(); }
  // Blocks read by the searches so far (for tests).
  std::uint32_t GetBlocksAsked() const { return blocksAsked_.load(); }

 private:
  struct Request {
    IntRect rect;
    MapItemScale scale;
    MapItemListener* listener = nullptr;
  };
  struct Report {
    MapItemListener* listener = nullptr;
    DynMapItemArray items;
    int status = -1;
  };

  bool Step() override;
  void OnDataReady(std::uintptr_t handle, std::uintptr_t userValue, std::uintptr_t result) override;
  void OnResolution(int event, int value) override;

  // Under the worker lock; each answers whether the step has more to do now.
  bool Abandon(Report& report);
  bool TakeRequest(Report& report);
  bool Load();
  void Scan();
  bool Complete(Report& report);
  void ReleaseBlocks();
  void Finish(Report& report, int status);
  void Wake();

  BlockCache* cache_;
  LockFactory* lockFactory_;
  WorkerFactory* workers_;
  const MapFilesInfo* files_;
  PoiTypeCatalog* categories_;
  RoutePointResolver* resolver_;

  std::unique_ptr<Lockable> workerLock_;
  std::unique_ptr<Lockable> requestLock_;
  std::unique_ptr<Lockable> handleLock_;  // the handle while a wake uses it; taken last, alone
  std::unique_ptr<Lockable> cursorLock_;
  std::unique_ptr<WorkerHandle> handle_;

  std::atomic<int> state_{kOff};
  std::atomic<bool> requestPending_{false};
  std::atomic<bool> stop_{false};
  std::atomic<bool> listed_{false};
  std::atomic<std::uintptr_t> listing_{0};  // the user value of the listing in work
  std::uintptr_t listings_ = 0;
  std::atomic<std::uint32_t> blocksAsked_{0};
  Request pending_;  // request lock
  Request active_;   // worker lock
  int loadState_ = 0;
  BlockRectCursor cursor_{nullptr, nullptr};
  BlockKeyArray keys_;
  std::vector<std::unique_ptr<BlockRequest>> blocks_;
  DynMapItemArray items_;
  std::size_t itemCursor_ = 0;
  bool lookupPending_ = false;
  std::vector<RoutePoint*> lookup_;
};
