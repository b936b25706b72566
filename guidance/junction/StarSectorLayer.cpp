/*
 * Turns the arm directions, pair marks and road attributes of three other layers into placed
 * pictogram arms. Calculate can be called again until all three are ready; it then creates one
 * item per arm, files it under the sector of its direction and lets the spreading functions move
 * it. The map owns the items and the sectors point to the same objects, so both are always emptied
 * together.
 */
#include "guidance/junction/StarSectorLayer.h"

#include <cstdio>

#include "guidance/context/GuidanceContext.h"
#include "guidance/junction/ArmAttributeLayer.h"
#include "guidance/junction/ArmDirectionLayer.h"
#include "guidance/junction/ThroughRoadLayer.h"

namespace {
constexpr std::uint32_t kItemBuckets = 19;
}

StarSectorLayer::StarSectorLayer(GuidanceContext* context) : GuidanceLayer(context) {
  items_.InitHashTable(kItemBuckets, false);
  // Without this binding a sector has no neighbours, and no arm could be moved out of it.
  for (int k = 0; k < StarSector::kCount; ++k) sectors_[k].Bind(sectors_, k);
}

StarSectorLayer::~StarSectorLayer() { Clear(); }

void StarSectorLayer::Clear() {
  MapPosition position = items_.GetStartPosition();
  while (position != nullptr) {
    std::int32_t link = 0;
    SectorItem* item = nullptr;
    items_.GetNextAssoc(position, link, item);
    delete item;
  }
  items_.RemoveAll();
  // The sectors would otherwise keep pointers to the items just deleted.
  for (StarSector& sector : sectors_) sector.items.clear();
}

int StarSectorLayer::Calculate() {
  if (status_ == kCalculated || status_ == kError) return status_;
  status_ = kCalculating;
  auto* directions = context_->LayerAs<ArmDirectionLayer>(GuidanceLayerKind::kArmDirection);
  auto* through = context_->LayerAs<ThroughRoadLayer>(GuidanceLayerKind::kThroughRoad);
  auto* attributes = context_->LayerAs<ArmAttributeLayer>(GuidanceLayerKind::kArmAttribute);
  // The braced list calls all three layers before the first status is looked at, so none waits for
  // another to finish before it is started.
  for (const int status : {directions->Calculate(), through->Calculate(), attributes->Calculate()}) {
    if (status == kError) status_ = kError;
    if (status != kCalculated) return status_;
  }
  Clear();
  MapPosition position = directions->GetDirections().GetStartPosition();
  while (position != nullptr) {
    std::int32_t link = 0;
    std::int32_t direction = 0;
    directions->GetDirections().GetNextAssoc(position, link, direction);
    auto* item = new SectorItem;
    item->link = link;
    item->direction = static_cast<std::uint16_t>(direction);
    attributes->GetRoadClass(link, &item->roadClass);
    attributes->GetAttributeFlag(link, &item->attributeFlag);
    bool paired = false;
    through->IsPaired(link, &paired);
    item->throughRoad = paired ? 1 : 0;
    items_[link] = item;
    // Sector() reads the direction, which must therefore be set before the item is filed.
    sectors_[item->Sector()].items.push_back(item);
  }
  // A spread that cannot place every arm leaves them where they got to.
  if (SpreadSectors(sectors_)) OpenSectorGaps(sectors_);
  status_ = kCalculated;
  return status_;
}

void StarSectorLayer::Reset(int firstLink, int nextLink) {
  GuidanceLayer::Reset(firstLink, nextLink);
  Clear();
}

void StarSectorLayer::Dump() {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%s: %d arms", GetStatusName(status_), items_.GetCount());
}
