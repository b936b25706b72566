#include "routing/blocks/CachedRouteComponent.h"

#include <algorithm>
#include <vector>

#include "routing/blocks/RoutingBlock.h"

namespace {
std::int32_t Key(std::uint32_t blockId) { return static_cast<std::int32_t>(blockId & 0xE7FFFFu); }
}  // namespace

CachedRouteComponent::~CachedRouteComponent() { LetGoAll(); }

void CachedRouteComponent::Reset(const RouteOptions* options, bool widening) {
  RouteComponentBase::Reset(options, widening);
  expectedBlocks_ = 0;
  options_ = options != nullptr ? *options : RouteOptions();
  LetGoAll();
}

void CachedRouteComponent::SizeCache(int n) {
  n = std::clamp(n, 0, kMaxExpectedBlocks);
  std::uint32_t buckets = static_cast<std::uint32_t>(n > 0 ? n : 0) * 12 / 10;
  if (buckets % 2 == 0) ++buckets;
  std::vector<RoutingBlock*> held;
  MapPosition position = blocks_.GetStartPosition();
  while (RoutingBlock* b = GetNextHeld(position)) held.push_back(b);
  blocks_.RemoveAll();
  blocks_.InitHashTable(buckets, true);
  for (RoutingBlock* b : held) blocks_[Key(b->blockId)] = b;
  expectedBlocks_ = n;
}

bool CachedRouteComponent::Hold(RoutingBlock* block) {
  if (block == nullptr || Holds(block->blockId)) return false;
  blocks_[Key(block->blockId)] = block;
  ++block->shareCount;
  return true;
}

bool CachedRouteComponent::Holds(std::uint32_t blockId) const { return FindHeld(blockId) != nullptr; }

RoutingBlock* CachedRouteComponent::FindHeld(std::uint32_t blockId) const {
  RoutingBlock* b = nullptr;
  return blocks_.Lookup(Key(blockId), b) ? b : nullptr;
}

RoutingBlock* CachedRouteComponent::GetNextHeld(MapPosition& position) const {
  while (position != nullptr) {
    std::int32_t id = 0;
    RoutingBlock* b = nullptr;
    blocks_.GetNextAssoc(position, id, b);
    if (b != nullptr) return b;
  }
  return nullptr;
}

bool CachedRouteComponent::LetGo(RoutingBlock* block) {
  if (block->shareCount <= 1) return true;
  const std::int32_t was = block->shareCount--;
  return was == 2;
}

void CachedRouteComponent::LetGoAll() {
  std::vector<RoutingBlock*> held;
  MapPosition position = blocks_.GetStartPosition();
  while (RoutingBlock* b = GetNextHeld(position)) held.push_back(b);
  const std::uint32_t buckets = blocks_.GetHashTableSize();
  blocks_.RemoveAll();
  blocks_.InitHashTable(buckets, false);
  // The blocks that were this component's alone leave the registry together.
  std::erase_if(held, [](RoutingBlock* b) { return !LetGo(b); });
  if (registry_ != nullptr) registry_->Remove(held);
}
