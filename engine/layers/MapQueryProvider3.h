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
#include <vector>

#include "engine/IntRect.h"
#include "engine/layers/IndexedBlockLayer.h"
#include "engine/map/BlockIndexSearch.h"
#include "engine/map/BlockRef.h"
#include "engine/map/ObjectIndexLookup.h"

class MapBlock;
class MapAttributePart;

class MapQueryProvider3 : public IndexedBlockLayer {
 public:
  static constexpr std::uint32_t kId = 3;

  // Steps of the work behind a query.
  enum Step : int {
    kStepStart = IndexedBlockLayer::kStepStart,
    kStepReady = IndexedBlockLayer::kStepReady,
    kStepSearching = IndexedBlockLayer::kStepSearching,  // the block index search waits for a page
    kStepLookups = 4,
    kStepLoading = IndexedBlockLayer::kStepLoading,
    kStepLoaded = 6,
    kStepLookupWaiting = 7,
    kStepLoad = 9,
  };

  MapQueryProvider3();
  ~MapQueryProvider3() override;

  void Activate() override;
  int QueryType1(const IntRect& rect, const LayerViewParams& view, std::uint16_t level,
                 LayerQueryOutput* output) override;
  void GetLevels(int passType, const LayerViewParams& view, std::uint16_t& minScale, std::uint16_t& maxScale,
                 LevelList& levels) override;
  std::uint32_t GetId() const override { return kId; }

 private:
  // Where the parts of found block i lie in the load entries (-1: the block has no name part).
  struct BlockParts {
    int geometry;
    int attributes;
    int names;
  };

  void CancelLocked() override;
  void FreeWork() override;
  bool OnSearchDone(std::uintptr_t what) override;
  // Runs the steps as far as they go without waiting; answers whether the result became ready.
  bool RunSteps();
  void DecodeBlock(const BlockParts& parts, LayerQueryOutput& output);

  std::uint16_t level_ = 0;
  LayerViewParams view_;
  std::array<int, 256> nodeMap_{};

  BlockIndexSearch search_;
  BlockRefArray refs_;
  std::vector<std::uint32_t> ids_;
  std::vector<ObjectLocator> locators_;
  std::vector<std::uint8_t> found_;
  std::size_t nextLookup_ = 0;
  bool lookupsStarted_ = false;
  ObjectIndexLookup lookup_;
  std::vector<BlockParts> parts_;
};
