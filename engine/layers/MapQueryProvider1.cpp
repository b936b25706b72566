/*
 * Draws an in-memory road overlay within the query call itself, with no loading state. GetLevels
 * turns the scale into level codes, and QueryType1 is then called with a code and emits the
 * element kinds that DrawsKind gives it. SetOverlaySet swaps the set under the same lock that a
 * query holds while reading it, and raises the change mark that the next query clears.
 */
#include "engine/layers/MapQueryProvider1.h"

#include <algorithm>

#include "engine/LayerQueryOutput.h"
#include "engine/ScopedLock.h"
#include "engine/layers/FeatureRunBuilder.h"
#include "engine/layers/MapLevelTable.h"
#include "engine/layers/RoadOverlaySet.h"

namespace {

// The element kinds that a level code draws.
bool DrawsKind(std::uint16_t level, std::uint8_t kind) { return level < 3 ? kind == level : kind >= 3 && kind <= 7; }

// The block that holds an element; its offsets count from that block's origin.
const RoadOverlayBlock& BlockOf(const RoadOverlaySet& set, std::uint32_t element, const RoadOverlayBlock& fallback) {
  // Element ranges include both ends, and the first matching block wins.
  for (const RoadOverlayBlock& b : set.blocks) {
    if (b.firstElement <= element && element <= b.lastElement) return b;
  }
  return fallback;
}

}  // namespace

void MapQueryProvider1::Bind(Lockable* setLock, const MapFilesInfo* files) {
  setLock_ = setLock;
  files_ = files;
}

void MapQueryProvider1::SetOverlaySet(RoadOverlaySet* set) {
  ScopedLock hold(setLock_);
  set_ = set;
  SetChanged(1, true);
}

void MapQueryProvider1::GetLevels(int passType, const LayerViewParams& view, std::uint16_t& minScale,
                                  std::uint16_t& maxScale, LevelList& levels) {
  minScale = 0;
  maxScale = 0;
  levels.clear();
  const std::uint16_t s = view.scale;
  if (passType != 1 || state == kStateOff || s == 0) return;
  const std::uint16_t limit = MapLevelTable::FromFiles(files_).RoadScaleLimit();
  // Above the limit one empty level covers the whole remaining range. The sum below cannot
  // overflow: a 16-bit scale is never above 65535, so the limit is smaller here.
  if (s > limit) {
    levels.push_back(kNoLevel);
    minScale = static_cast<std::uint16_t>(limit + 1);
    maxScale = kScaleUnbounded;
    return;
  }
  if (s >= kScaleLimit) {
    levels.push_back(kNoLevel);
    minScale = kScaleLimit;
    maxScale = kScaleUnbounded;
    return;
  }
  minScale = s;
  static constexpr std::uint16_t kBelow[4] = {10000, 300, 100, 40};
  // Levels add up as the scale falls, and the last one added sets the upper end of the range.
  // Scale 50 gives levels 0, 1 and 2 with a maximum of 99, because level 3 joins below 40.
  for (std::uint8_t level = 0; level < 4 && s < kBelow[level]; ++level) {
    levels.push_back(level);
    maxScale = static_cast<std::uint16_t>(kBelow[level] - 1);
  }
}

int MapQueryProvider1::QueryType1(const IntRect& rect, const LayerViewParams& view, std::uint16_t level,
                                  LayerQueryOutput* output) {
  // Cleared before the set is read, so a set handed in later raises the mark again.
  SetChanged(1, false);
  if (state == kStateOff || output == nullptr || level > kHighestLevel || view.scale >= kScaleLimit) {
    return kQueryFinished;
  }
  ScopedLock hold(setLock_);
  if (set_ == nullptr) return kQueryFinished;
  const RoadOverlaySet& set = *set_;
  const std::uint32_t elementCount = static_cast<std::uint32_t>(set.elements.size());
  FeatureRunBuilder builder(output->points, output->features, rect, view.unitsPerPixel);
  // Kinds form the outer loop, so at level 3 the runs come out in kind order across the blocks,
  // not block by block.
  for (std::uint8_t kind = 0; kind < 8; ++kind) {
    if (!DrawsKind(level, kind)) continue;
    for (const RoadOverlayBlock& block : set.blocks) {
      if (!block.bounds.Intersects(rect)) continue;
      // The last index is inclusive and cut to the element list. For an empty list it becomes 0,
      // and the loop's second test keeps element 0 from being read.
      const std::uint32_t last = std::min(block.lastElement, elementCount == 0 ? 0 : elementCount - 1);
      for (std::uint32_t e = block.firstElement; e <= last && e < elementCount; ++e) {
        const RoadOverlayElement& element = set.elements[e];
        if (element.kind != kind || element.points.empty()) continue;
        MapFeature prototype;
        prototype.kind = kind;
        prototype.lineAttribute = std::min<std::uint8_t>(element.roadClass, 15);
        prototype.SetBit1((element.flagsA & RoadOverlayElement::kFlagAFeature) != 0);
        builder.Start(set.PointOf(block, element.points[0]));
        auto next = [&](const MapPoint& p) {
          return builder.Next(p, prototype, nullptr) != FeatureRunBuilder::Step::kFull;
        };
        for (std::size_t i = 1; i < element.points.size(); ++i) {
          if (!next(set.PointOf(block, element.points[i]))) return kQueryOff;
        }
        // A joined element ends where its continuation begins.
        const bool joined = (element.flagsB & RoadOverlayElement::kFlagBDisjoint) == 0;
        // An index beyond the list means that there is no continuation. The continuation may lie
        // in another block, so its first point is converted with that block's origin; adding it
        // closes the gap between the two elements.
        if (joined && element.continuation < elementCount && !set.elements[element.continuation].points.empty()) {
          const RoadOverlayBlock& home = BlockOf(set, element.continuation, block);
          if (!next(set.PointOf(home, set.elements[element.continuation].points[0]))) return kQueryOff;
        }
      }
    }
  }
  return kQueryFinished;
}
