// The POI layer (registry id 5): one map item per visible point of interest of every category that
// the host's POI type catalogue shows at the view's scale, in ascending order of the categories'
// draw levels. It finds the POI blocks meeting the view through the POI index, loads them and
// answers drawing pass 8 at level code 10 asynchronously, like the road layer (see
// MapQueryProvider3.h for the lock order). POIs are never shown beyond scale 50.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/IntRect.h"
#include "engine/layers/IndexedBlockLayer.h"
#include "engine/map/BlockRef.h"
#include "engine/map/IndexRectCursor.h"

class Lockable;
class PoiTypeCatalog;

class MapQueryProvider5 : public IndexedBlockLayer {
 public:
  static constexpr std::uint32_t kId = 5;
  static constexpr std::uint16_t kLevelCode = 10;
  static constexpr std::uint16_t kMaxScale = 50;

  explicit MapQueryProvider5(PoiTypeCatalog* catalog);
  ~MapQueryProvider5() override;

  void Activate() override;
  void Deactivate() override;
  int QueryType8(const IntRect& rect, const LayerViewParams& view, std::uint16_t level,
                 LayerQueryOutput* output) override;
  void GetLevels(int passType, const LayerViewParams& view, std::uint16_t& minScale, std::uint16_t& maxScale,
                 LevelList& levels) override;
  std::uint32_t GetId() const override { return kId; }

 private:
  void CancelLocked() override;
  void FreeWork() override { keys_.clear(); }
  bool OnSearchDone(std::uintptr_t what) override;
  // Whether some category is shown at the scale, and the range of the same answer.
  bool Visibility(std::uint16_t scale, std::uint16_t& minScale, std::uint16_t& maxScale);
  void Decode(LayerQueryOutput& output);

  PoiTypeCatalog* catalog_;
  std::uint16_t scale_ = 0;
  BlockRectCursor cursor_{nullptr, nullptr};
  BlockKeyArray keys_;
  std::unique_ptr<Lockable> cursorLock_;
};
