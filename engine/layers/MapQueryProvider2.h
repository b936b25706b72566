// The overview map layers (registry ids 2 and 4): areas (filled outlines with a style), lines with
// their names and point symbols from the overview blocks of the level that the view's scale
// selects in the map files' level table. The instance made with the flag set (id 2, bound by the
// position handler) passes over levels marked with bit 31 in the table; the other one (id 4,
// bound by the routing manager) uses every level. They answer QueryType32 asynchronously, like
// the road layer (see MapQueryProvider3.h for the lock order).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/IntRect.h"
#include "engine/MapQueryProvider.h"
#include "engine/NavJob.h"
#include "engine/layers/MapLevelTable.h"
#include "engine/map/BlockRef.h"
#include "engine/map/BlockSetLoader.h"
#include "engine/map/IndexRectCursor.h"

class BlockCache;
class LockFactory;
class Lockable;
class MapFilesInfo;
class OverviewBlock;

class MapQueryProvider2 : public MapQueryProvider {
 public:
  // The level code at which the overview map is queried.
  static constexpr std::uint16_t kLevelCode = 5;

  enum Step : int { kStepStart = 0, kStepReady = 2, kStepSearching = 3, kStepLoading = 5 };

  // flag 1: id 2; flag 0: id 4.
  explicit MapQueryProvider2(std::uint8_t flag);
  ~MapQueryProvider2() override;

  void Bind(BlockCache* cache, const MapFilesInfo* files, LockFactory* lockFactory);

  // Takes the three locks and copies the level table of the map files.
  void Activate() override;
  void Deactivate() override;
  void Cancel() override;
  int QueryType32(const IntRect& rect, const LayerViewParams& view, std::uint16_t level,
                  LayerQueryOutput* output) override;
  void GetLevels(int passType, const LayerViewParams& view, std::uint16_t& minScale, std::uint16_t& maxScale,
                 LevelList& levels) override;
  std::uint32_t GetId() const override { return flag_ != 0 ? 2 : 4; }

  // The overview level of a scale (-1 none).
  int LevelForScale(std::uint16_t scale) const { return table_.OverviewLevel(scale, flag_ != 0); }
  int GetStep() const { return step_; }

 private:
  class Completion : public NavJobCallback {
   public:
    explicit Completion(MapQueryProvider2* owner) : owner_(owner) {}
    void OnDataReady(std::uintptr_t handle, std::uintptr_t userValue, std::uintptr_t result) override;

   private:
    MapQueryProvider2* owner_;
  };

  void OnCompletion(std::uintptr_t what);
  // Loads the found blocks; answers whether all of them are there.
  bool LoadFound();
  void CancelLocked();
  void DecodeBlock(const OverviewBlock& block, LayerQueryOutput& output);
  // Each answers false when an output list became full.
  bool DecodeLines(const OverviewBlock& block, LayerQueryOutput& output);
  bool DecodeAreas(const OverviewBlock& block, LayerQueryOutput& output);
  void DecodeSymbols(const OverviewBlock& block, LayerQueryOutput& output);

  std::uint8_t flag_;
  Completion completion_{this};
  MapLevelTable table_;
  int level_ = -1;
  std::uint16_t scale_ = 0;
  IntRect rect_;
  OverviewIndexCursor cursor_{nullptr, nullptr};
  BlockKeyArray keys_;
  std::vector<BlockLoadEntry> entries_;
  BlockSetLoader loader_;
  int step_ = kStepStart;
  BlockCache* cache_ = nullptr;
  const MapFilesInfo* files_ = nullptr;
  LockFactory* lockFactory_ = nullptr;
  std::unique_ptr<Lockable> lock_;
  std::unique_ptr<Lockable> loaderLock_;
  std::unique_ptr<Lockable> cursorLock_;
};
