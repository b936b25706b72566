// The overview map layers (registry ids 2 and 4): areas (filled outlines with a style), lines with
// their names and point symbols from the overview blocks of the level that the view's scale
// selects in the map files' level table. The instance made with the flag set (id 2, bound by the
// position handler) passes over levels marked with bit 31 in the table; the other one (id 4,
// bound by the routing manager) uses every level. They answer QueryType32 asynchronously, like
// the road layer (see MapQueryProvider3.h for the lock order).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/IntRect.h"
#include "engine/layers/IndexedBlockLayer.h"
#include "engine/layers/MapLevelTable.h"
#include "engine/map/BlockRef.h"
#include "engine/map/IndexRectCursor.h"

class Lockable;
class OverviewBlock;

class MapQueryProvider2 : public IndexedBlockLayer {
 public:
  // The level code at which the overview map is queried.
  static constexpr std::uint16_t kLevelCode = 5;

  // flag 1: id 2; flag 0: id 4.
  explicit MapQueryProvider2(std::uint8_t flag);
  ~MapQueryProvider2() override;

  // Takes the three locks and copies the level table of the map files.
  void Activate() override;
  void Deactivate() override;
  int QueryType32(const IntRect& rect, const LayerViewParams& view, std::uint16_t level,
                  LayerQueryOutput* output) override;
  void GetLevels(int passType, const LayerViewParams& view, std::uint16_t& minScale, std::uint16_t& maxScale,
                 LevelList& levels) override;
  std::uint32_t GetId() const override { return flag_ != 0 ? 2 : 4; }

  // The overview level of a scale (-1 none).
  int LevelForScale(std::uint16_t scale) const { return table_.OverviewLevel(scale, flag_ != 0); }

  // The lines, areas and symbols of one block that meet the view, as a query delivers them.
  static void DecodeBlock(const OverviewBlock& block, const IntRect& view, LayerQueryOutput& output);

 private:
  void CancelLocked() override;
  void FreeWork() override { keys_.clear(); }
  bool OnSearchDone(std::uintptr_t what) override;
  // Each answers false when an output list became full.
  static bool DecodeLines(const OverviewBlock& block, const IntRect& view, LayerQueryOutput& output);
  static bool DecodeAreas(const OverviewBlock& block, const IntRect& view, LayerQueryOutput& output);
  static void DecodeSymbols(const OverviewBlock& block, const IntRect& view, LayerQueryOutput& output);

  std::uint8_t flag_;
  MapLevelTable table_;
  int level_ = -1;
  std::uint16_t scale_ = 0;
  OverviewIndexCursor cursor_{nullptr, nullptr};
  BlockKeyArray keys_;
  std::unique_ptr<Lockable> cursorLock_;
};
