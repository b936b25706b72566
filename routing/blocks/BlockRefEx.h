// A block of the route trace registry: the block reference, the range of its link entries in
// the entry array that holds them, their count and the block's routing state in the network
// (null when the network does not have it). Indexes into an entry array start at 1; 0 means none.
// A block of the registry's first group owns an array of 512 entries (one per directed index).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "engine/map/BlockRef.h"
#include "routing/blocks/TraceLinkEntry.h"

class RoutingBlock;

// Entries of blocks of several groups, by index (index 0 unused).
using TraceEntryArray = std::vector<TraceLinkEntry*>;

class BlockRefEx : public BlockRef {
 public:
  BlockRefEx() = default;
  ~BlockRefEx() override = default;

  // Back to the state of a new object.
  void Clear() { *this = BlockRefEx(); }

  std::int32_t firstEntry = 0;
  std::int32_t lastEntry = 0;
  std::uint16_t entryCount = 0;
  RoutingBlock* state = nullptr;
  TraceEntryArray* entries = nullptr;  // groups 1-63: the shared array the entries are in
  TraceLinkEntry* ownEntries = nullptr;  // group 0: 512 entries by directed index
  // Group 0: the entries are made when first looked at, with this cost and time
  // (RouteTraceRegistry::DeferBlockEntries).
  bool entriesDeferred = false;
  std::uint32_t deferredCost = 0;
  std::uint16_t deferredTime = 0;
};

std::ostream& operator<<(std::ostream& os, const BlockRefEx& b);
