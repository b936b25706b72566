/*
 * Plans the queries for the blocks around the destination, one per call. Reset writes the first
 * query and sizes the cache; each Next moves the cursor on, level by level and then target by
 * target, until it answers false. Blocks found must be held before the next call, because the
 * target stage skips what is held.
 */
#include "routing/blocks/DestinationAreaComponent.h"

#include "engine/ClampedInt.h"
#include "engine/LinkId.h"
#include "engine/map/MapFileEntry.h"

namespace tables = route_component_tables;

// A null list gives no targets, whatever the count.
void DestinationAreaComponent::SetTargets(const std::uint32_t* links, std::size_t count) {
  targets_.assign(links, links + (links != nullptr ? count : 0));
}

void DestinationAreaComponent::Reset(const RouteOptions* options, bool widening) {
  CachedRouteComponent::Reset(options, widening);
  const std::uint32_t levels = GetUsableLevelCount();
  tables::AreaCounts(IsMotorVehicle(), widening, levels, counts_);
  const bool whole = options_.wholeLevelFlag != 0;
  Query(whole || widening ? kWholeLevel : kCorridorSquare, 0, counts_[0]);
  cursor.phase = whole ? kWholeLevels : kFirst;
  point = &destination_;
  area = nullptr;
  // The header's total stands for level 0, so the loop below adds the counts from level 1 on.
  std::int64_t expected = registry_ != nullptr && registry_->GetMapFilesInfo() != nullptr ? registry_->GetMapFilesInfo()->firstTotal : 0;
  for (std::uint32_t l = 1; l < levels; ++l) expected += counts_[l];
  SizeCache(ClampToInt32(expected));
}

bool DestinationAreaComponent::NextTarget() {
  cursor.phase = kTargets;
  for (; cursor.linkIndex < static_cast<std::int32_t>(targets_.size()); ++cursor.linkIndex) {
    const std::uint32_t block = link_id::BlockId(targets_[static_cast<std::size_t>(cursor.linkIndex)]);
    // Two targets in one block cost one query, provided the first one found the block and it was
    // held.
    if (Holds(block)) continue;
    // The level sits in bits 21 to 23 of the block id: 0x400005 gives level 2.
    Query(kBlockOfObject, static_cast<std::int32_t>(block >> 21 & 7), kDefaultCount);
    blockId = block;
    return true;
  }
  cursor.phase = kDone;
  return false;
}

bool DestinationAreaComponent::Next() {
  const std::uint32_t levels = GetUsableLevelCount();
  switch (cursor.phase) {
    case kWholeLevels:
      if (static_cast<std::uint32_t>(cursor.levelIndex) + 1 < levels) {
        ++cursor.levelIndex;
        Query(kWholeLevel, cursor.levelIndex, kDefaultCount);
        return true;
      }
      cursor.phase = kDone;
      return false;
    case kFirst:
    case kLevels:
      cursor.phase = kLevels;
      while (static_cast<std::uint32_t>(cursor.levelIndex) + 1 < levels) {
        ++cursor.levelIndex;
        const std::int32_t n = counts_[cursor.levelIndex];
        if (n == 0) continue;
        Query(kNearest, cursor.levelIndex, n);
        point = &destination_;
        return true;
      }
      cursor.linkIndex = 0;
      return NextTarget();
    case kTargets:
      // Steps past the target just asked for; a block that was not found is still not held and
      // would otherwise be queried again without end.
      ++cursor.linkIndex;
      return NextTarget();
    default:
      return false;
  }
}

bool DestinationAreaComponent::ShouldRetry(int status) const {
  if (options_.wholeLevelFlag != 0 || IsWidening()) return false;
  return status == 3 || (status == 4 && IsMotorVehicle());
}
