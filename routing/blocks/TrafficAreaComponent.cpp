/*
 * Steps through the block queries of one traffic area, leaving each in the inherited query fields
 * for the caller to run. Reset sets the first query, and Next returns true while it has set
 * another. Each rectangle is taken through its levels before the next rectangle, and the links
 * come last. The cursor keeps the place between calls, so Reset has to come first.
 */
#include "routing/blocks/TrafficAreaComponent.h"

#include <utility>

#include "engine/LinkId.h"
#include "routing/blocks/RouteComponentTables.h"

namespace tables = route_component_tables;

TrafficAreaComponent::TrafficAreaComponent(const MapPoint& centre, std::vector<IntRect> areas,
                                           std::vector<std::uint32_t> links, RoutingBlockRegistry* registry)
    : CachedRouteComponent(kId, registry), centre_(centre), areas_(std::move(areas)), links_(std::move(links)) {
  point = &centre_;
}

void TrafficAreaComponent::Reset(const RouteOptions* options, bool widening) {
  CachedRouteComponent::Reset(options, widening);
  point = &centre_;
  Query(kInRect, 0, kDefaultCount);
  area = areas_.empty() ? nullptr : &areas_[0];
  SizeCache(kCacheBlocks);
  if (areas_.empty()) EnterLinks();
}

bool TrafficAreaComponent::EnterLinks() {
  cursor.phase = kLinks;
  for (; cursor.linkIndex < static_cast<std::int32_t>(links_.size()); ++cursor.linkIndex) {
    const std::uint32_t block = link_id::BlockId(links_[static_cast<std::size_t>(cursor.linkIndex)]);
    // Several links may lie in one block; once it is held, the others need no query.
    if (Holds(block)) continue;
    // Bits 21 to 23 of a block id are its level: 0x600000 gives 3.
    Query(kBlockOfObject, static_cast<std::int32_t>(block >> 21 & 7), kDefaultCount);
    blockId = block;
    return true;
  }
  cursor.phase = kDone;
  return false;
}

bool TrafficAreaComponent::Next() {
  if (cursor.phase == kAreas) {
    const std::uint32_t levels = GetUsableLevelCount();
    for (std::uint32_t l = static_cast<std::uint32_t>(cursor.levelIndex) + 1; l < levels && l < tables::kLevels; ++l) {
      if (tables::kTrafficLevels[l]) {
        cursor.levelIndex = static_cast<std::int32_t>(l);
        Query(kInRect, static_cast<std::int32_t>(l), kDefaultCount);
        return true;
      }
    }
    if (++cursor.rectIndex < static_cast<std::int32_t>(areas_.size())) {
      cursor.levelIndex = 0;
      area = &areas_[static_cast<std::size_t>(cursor.rectIndex)];
      Query(kInRect, 0, kDefaultCount);
      return true;
    }
    cursor.linkIndex = 0;
    return EnterLinks();
  }
  if (cursor.phase == kLinks) {
    // Steps past the link just queried, even if its block was not found; otherwise the same query
    // would repeat forever.
    ++cursor.linkIndex;
    return EnterLinks();
  }
  return false;
}
