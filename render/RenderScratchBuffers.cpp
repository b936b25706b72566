/*
 * Turns a pixel rectangle into a fixed set of list sizes, allocates the lists and label tables
 * once, and afterwards only empties them. The constructor derives the sizes, makes the output and
 * the label pool together and clears each group, so the two exist as a pair or not at all. Layers
 * fill the output and the renderer reads it through the getters. ClearGroup has to run before a
 * group is filled anew, and it also drops what that group was recorded as valid for.
 */
#include "render/RenderScratchBuffers.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Takes 64 bits so that a doubled area is compared before it is narrowed; the result lies between
// two 32-bit bounds, so the cast loses nothing.
std::uint32_t Clamp(std::uint64_t v, std::uint32_t low, std::uint32_t high) {
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(v, low, high));
}

}  // namespace

// Edges are inclusive, hence the + 1, and may come in either order. A rectangle from 0 to 479 by 0
// to 271 gives c = 480 x 272 = 130560, f = 52224, l = 17408 and e = 255. Only f and l have a
// floor: an area below 512 pixels gives e = 0.
RenderScratchBuffers::Sizes RenderScratchBuffers::SizesFor(const IntRect& rect) {
  Sizes s;
  const auto width = static_cast<std::uint32_t>(std::llabs(std::int64_t{rect.right} - rect.left) + 1);
  const auto height = static_cast<std::uint32_t>(std::llabs(std::int64_t{rect.top} - rect.bottom) + 1);
  s.c = width * height;  // an unsigned 32-bit product
  s.f = Clamp(std::uint64_t{s.c} * 2 / 5, 1024, 65535);
  s.l = Clamp(s.f / 3, 512, 65535);
  s.e = s.c / 512;
  return s;
}

RenderScratchBuffers::RenderScratchBuffers(MemoryPoolAdapter* pool, const IntRect& rect)
    : pool_(pool), rect_(rect), sizes_(SizesFor(rect)) {
  // Reached only when the 32-bit product wraps to 0, as for 65536 x 65536; the limits then stay 0
  // and the getters return null.
  if (sizes_.c == 0) return;
  // The + 1 keeps each limit at 1 or more: 130560 pixels give 4 shields and 32 POI icons.
  limits_.shields = static_cast<int>(sizes_.c / 32768 + 1);
  limits_.poiIcons = static_cast<int>(sizes_.c / 4096 + 1);
  limits_.namedIcons = limits_.shields;
  limits_.roadNames = limits_.shields;

  LayerQueryCapacities capacities;
  capacities.points = sizes_.f;
  capacities.features = sizes_.f / 2;
  capacities.routePoints = sizes_.l;
  capacities.routeRuns = sizes_.l / 2;
  capacities.areaPoints = sizes_.f;
  capacities.areas = sizes_.f / 4;
  capacities.areaItems = sizes_.e;
  capacities.items = sizes_.c / 256;
  capacities.trafficItems = sizes_.e;
  output_ = std::make_unique<LayerQueryOutput>(capacities);
  labels_ = std::make_unique<LabelPool>(sizes_.e, sizes_.e, sizes_.e, std::max<std::uint32_t>(32, sizes_.c / 256),
                                        pool_, kBlockSize);
  for (LabelTable* table : {&labels_->numberLabels, &labels_->nameLabels, &labels_->symbolLabels, &labels_->itemLabels}) {
    table->Reserve();
  }
  // The output only borrows the pool. labels_ is declared before output_, so the output is
  // destroyed first.
  output_->labels = labels_.get();
  // Comes last because ClearGroup uses labels_ as soon as output_ is set.
  for (const int group : {kGroupArea, kGroupRoad, kGroupRoute, kGroupItem, kGroupTraffic}) ClearGroup(group);
}

RenderScratchBuffers::~RenderScratchBuffers() = default;

void RenderScratchBuffers::ClearGroup(int group) {
  if (group < 0 || group >= kGroupCount) return;
  groups_[static_cast<std::size_t>(group)] = GroupState{};
  // The placed shields belong to the road data they were placed from: new road data places anew.
  if (group == kGroupRoad) placement.shields.clear();
  // One test covers labels_ too, since the constructor makes both. The group state above is reset
  // even without pools.
  if (!output_) return;
  switch (group) {
    case kGroupRoad:
      output_->features.Reset();
      output_->points.Reset();
      labels_->numberLabels.Empty();
      labels_->nameLabels.Empty();
      break;
    case kGroupRoute:
      output_->routeRuns.Reset();
      output_->routePoints.Reset();
      break;
    case kGroupArea:
      output_->areas.Reset();
      output_->areaPoints.Reset();
      labels_->symbolLabels.Empty();
      output_->areaItems.Clear();
      break;
    case kGroupItem:
      output_->items.Reset();
      labels_->itemLabels.Empty();
      break;
    // The range check leaves only kGroupTraffic for this branch.
    default:
      output_->trafficItems.Reset();
      break;
  }
}

// The lists are made only in the constructor, so these pointers stay the same for the life of the
// set.
FixedList<MapFeature>* RenderScratchBuffers::GetLineRecords() { return output_ ? &output_->features : nullptr; }
FixedList<MapListPoint>* RenderScratchBuffers::GetLinePoints() { return output_ ? &output_->points : nullptr; }
FixedList<MapAreaItem>* RenderScratchBuffers::GetAreaRecords() { return output_ ? &output_->areas : nullptr; }
FixedList<FlaggedPoint>* RenderScratchBuffers::GetAreaPoints() { return output_ ? &output_->areaPoints : nullptr; }
LabelPool* RenderScratchBuffers::GetBlockSet() { return labels_.get(); }
FixedList<MapItem>* RenderScratchBuffers::GetItemBoxes() { return output_ ? &output_->items : nullptr; }
FixedList<TrafficItem>* RenderScratchBuffers::GetTrafficRecords() { return output_ ? &output_->trafficItems : nullptr; }
FixedList<MapItem>* RenderScratchBuffers::GetAreaItemBoxes() { return output_ ? &output_->areaItems : nullptr; }
FixedList<MapListPoint>* RenderScratchBuffers::GetRoutePoints() { return output_ ? &output_->routePoints : nullptr; }
FixedList<RouteRun>* RenderScratchBuffers::GetRouteSegments() { return output_ ? &output_->routeRuns : nullptr; }
