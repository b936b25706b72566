// The road overlay layer (registry id 1): road lines held in memory in a road overlay set, drawn
// synchronously in pass 1 over the detailed map at levels 0-3 (each level draws some element
// kinds) up to scale 499. The position handler hands it the lock that guards the set and the map
// files (for the scale limit of their level table).
#pragma once

#include <cstdint>

#include "engine/MapQueryProvider.h"

class Lockable;
class MapFilesInfo;
struct RoadOverlaySet;

class MapQueryProvider1 : public MapQueryProvider {
 public:
  static constexpr std::uint32_t kId = 1;
  static constexpr std::uint16_t kScaleLimit = 500;  // drawn below this scale
  static constexpr std::uint16_t kHighestLevel = 3;

  MapQueryProvider1() = default;

  // The set's lock and the map files (the position handler's part).
  void Bind(Lockable* setLock, const MapFilesInfo* files);
  // The overlay to draw (null: none); the caller keeps it alive and changes it only under the
  // set's lock.
  void SetOverlaySet(RoadOverlaySet* set);

  int QueryType1(const IntRect& rect, const LayerViewParams& view, std::uint16_t level,
                 LayerQueryOutput* output) override;
  void GetLevels(int passType, const LayerViewParams& view, std::uint16_t& minScale, std::uint16_t& maxScale,
                 LevelList& levels) override;
  std::uint32_t GetId() const override { return kId; }

 private:
  Lockable* setLock_ = nullptr;
  const MapFilesInfo* files_ = nullptr;
  RoadOverlaySet* set_ = nullptr;
};
