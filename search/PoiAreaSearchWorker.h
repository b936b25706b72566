// The POIs under a tapped spot of the map: lists the POI blocks meeting the rectangle, loads
// them, makes an item of every POI inside the rectangle whose category is shown at the scale
// (categories of lower levels first), then completes the address of each item without a street
// through the route point resolver's link search. Runs on a worker of its own; requests, cancels
// and completions meet its step through its locks and the wake operation.
//
// Locks: those of every map item worker (MapItemWorker.h); its block cursor's lock is taken under
// the worker lock or alone on the block cache's delivery, before the map data.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/NavJob.h"
#include "engine/map/BlockRef.h"
#include "engine/map/IndexRectCursor.h"
#include "search/BlockRequest.h"
#include "search/MapItemWorker.h"

class BlockCache;
class LockFactory;
class Lockable;
class MapFilesInfo;
class PoiTypeCatalog;
class RoutePoint;

class PoiAreaSearchWorker : public MapItemWorker, private NavJobCallback {
 public:
  static constexpr std::uint16_t kMaxScale = 50;
  enum State : int { kLoading = 3, kScanning = 4, kCompleting = 5 };

  PoiAreaSearchWorker(BlockCache* cache, LockFactory* locks, WorkerFactory* workers, const MapFilesInfo* files,
                      PoiTypeCatalog* categories, RoutePointResolver* resolver);
  ~PoiAreaSearchWorker() override;

  // The scale is at most 50 and some category's scale range holds it.
  bool IsScaleShown(std::uint16_t scale);
  // Blocks read by the searches so far (for tests).
  std::uint32_t GetBlocksAsked() const { return blocksAsked_.load(); }

 private:
  // A newer request replaces the running search, at any scale.
  bool AcceptsRequest(const MapItemScale&, bool) override { return true; }
  bool InitJobs() override;
  void WithdrawJobs() override;
  void AwaitWithdrawnJobs() override;
  void BeginSearch(Report& report) override;
  bool StepSearch(Report& report) override;
  // Items without a street of their own.
  bool WantsAddress(const DynMapItem& item) const override;
  void TakeAddress(DynMapItem& item, const RoutePoint& found) override;
  void OnDataReady(std::uintptr_t handle, std::uintptr_t userValue, std::uintptr_t result) override;

  // Under the worker lock; whether the step has more to do now.
  bool Load();
  void Scan();
  void ReleaseBlocks();

  PoiTypeCatalog* categories_;
  std::unique_ptr<Lockable> cursorLock_;
  std::atomic<bool> listed_{false};
  std::atomic<std::uintptr_t> listing_{0};  // the user value of the listing in work
  std::uintptr_t listings_ = 0;
  std::atomic<std::uint32_t> blocksAsked_{0};
  int loadState_ = 0;
  BlockRectCursor cursor_{nullptr, nullptr};
  BlockKeyArray keys_;
  std::vector<std::unique_ptr<BlockRequest>> blocks_;
};
