// The road layer (registry id 3): the detailed map. For a view it finds the blocks of the drawn
// detail level in the block index, looks up each block's name part in the object index, loads the
// geometry, attribute and name parts of all of them and turns every visible stretch of every
// polyline into a line run (MapFeature) with its points and a road-number or street-name label.
// It answers drawing pass 1 asynchronously: a query starts the searches and loads and answers 3,
// the ready listener hears when everything is there, and the next query delivers.
//
// Locks: index pages and blocks arrive on whatever thread completes their read, inside the block
// cache's delivery and so under the cache's main lock. Every entry into the provider therefore
// takes the cache's main lock before the provider's own, so that both paths take them in one
// order.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/IntRect.h"
#include "engine/MapQueryProvider.h"
#include "engine/NavJob.h"
#include "engine/map/BlockIndexSearch.h"
#include "engine/map/BlockRef.h"
#include "engine/map/BlockSetLoader.h"
#include "engine/map/ObjectIndexLookup.h"

class BlockCache;
class LockFactory;
class Lockable;
class MapFilesInfo;
class MapBlock;
class MapAttributePart;

class MapQueryProvider3 : public MapQueryProvider {
 public:
  static constexpr std::uint32_t kId = 3;

  // Steps of the work behind a query.
  enum Step : int {
    kStepStart = 0,
    kStepReady = 2,
    kStepSearching = 3,   // the block index search waits for a page
    kStepLookups = 4,
    kStepLoading = 5,
    kStepLoaded = 6,
    kStepLookupWaiting = 7,
    kStepLoad = 9,
  };

  MapQueryProvider3();
  ~MapQueryProvider3() override;

  // The routing manager's map data: the block cache, the map files and the engine's lock factory.
  void Bind(BlockCache* cache, const MapFilesInfo* files, LockFactory* lockFactory);

  void Activate() override;
  void Deactivate() override;
  void Cancel() override;
  int QueryType1(const IntRect& rect, const LayerViewParams& view, std::uint16_t level,
                 LayerQueryOutput* output) override;
  void GetLevels(int passType, const LayerViewParams& view, std::uint16_t& minScale, std::uint16_t& maxScale,
                 LevelList& levels) override;
  std::uint32_t GetId() const override { return kId; }

  int GetStep() const { return step_; }

 private:
  class Completion : public NavJobCallback {
   public:
    explicit Completion(MapQueryProvider3* owner) : owner_(owner) {}
    void OnDataReady(std::uintptr_t handle, std::uintptr_t userValue, std::uintptr_t result) override;

   private:
    MapQueryProvider3* owner_;
  };
  // Where the parts of found block i lie in the load entries (-1: the block has no name part).
  struct BlockParts {
    int geometry;
    int attributes;
    int names;
  };

  void OnCompletion(std::uintptr_t what);
  // Runs the steps as far as they go without waiting; answers whether the result became ready.
  bool RunSteps();
  void CancelLocked();
  void FreeWork();
  void DecodeBlock(const BlockParts& parts, LayerQueryOutput& output);

  Completion completion_{this};
  BlockCache* cache_ = nullptr;
  const MapFilesInfo* files_ = nullptr;
  LockFactory* lockFactory_ = nullptr;
  std::unique_ptr<Lockable> lock_;
  std::unique_ptr<Lockable> loaderLock_;

  std::uint16_t level_ = 0;
  LayerViewParams view_;
  IntRect rect_;
  std::array<int, 256> nodeMap_{};
  int step_ = kStepStart;

  BlockIndexSearch search_;
  BlockRefArray refs_;
  std::vector<std::uint32_t> ids_;
  std::vector<ObjectLocator> locators_;
  std::vector<std::uint8_t> found_;
  std::size_t nextLookup_ = 0;
  bool lookupsStarted_ = false;
  ObjectIndexLookup lookup_;
  std::vector<BlockLoadEntry> entries_;
  std::vector<BlockParts> parts_;
  BlockSetLoader loader_;
};
