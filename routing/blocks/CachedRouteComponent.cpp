#include "routing/blocks/CachedRouteComponent.h"

#include <algorithm>
#include <utility>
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

CachedRouteComponent::CachedRouteComponent(std::int32_t id, RoutingBlockRegistry* registry) : RouteComponentBase(id, registry) {
  blocks_.KeepTableWhenEmpty(true);
}

void CachedRouteComponent::SizeCache(int n) {
  n = std::clamp(n, 0, kMaxExpectedBlocks);
  expectedBlocks_ = n;
  std::uint32_t buckets = static_cast<std::uint32_t>(n > 0 ? n : 0) * 12 / 10;
  if (buckets % 2 == 0) ++buckets;
  // The same size again (every calculation on the same map): the table stays, its blocks stay in
  // their buckets.
  if (buckets == blocks_.GetHashTableSize() && blocks_.HasTable()) return;
  std::vector<RoutingBlock*> held;
  MapPosition position = blocks_.GetStartPosition();
  while (RoutingBlock* b = GetNextHeld(position)) held.push_back(b);
  blocks_.RemoveAll();
  blocks_.InitHashTable(buckets, true);
  for (RoutingBlock* b : held) blocks_[Key(b->blockId)] = b;
  // Held again in the order of the walk.
  heldOrder_ = std::move(held);
}

bool CachedRouteComponent::Hold(RoutingBlock* block) {
  if (block == nullptr) return false;
  // One look-up: a held block's slot is never null.
  RoutingBlock*& slot = blocks_[Key(block->blockId)];
  if (slot != nullptr) return false;
  slot = block;
  heldOrder_.push_back(block);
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
  // Their keys leave one by one: the table stays for the next calculation.
  std::vector<RoutingBlock*> held;
  held.swap(heldOrder_);
  const std::uint32_t buckets = blocks_.GetHashTableSize();
  for (RoutingBlock* b : held) blocks_.RemoveKey(Key(b->blockId));
  if (blocks_.GetCount() != 0) {
    // A held block was reset under the component (it left the registry meanwhile): its key is
    // gone with it, so the map is emptied as a whole.
    blocks_.RemoveAll();
    blocks_.InitHashTable(buckets, false);
  }
  if (registry_ != nullptr && registry_->IsHandingOver()) {
    // Kept for the next calculation: the order matters only to blocks that leave.
    std::vector<RoutingBlock*> kept;
    for (RoutingBlock* b : held) {
      if (LetGo(b)) kept.push_back(b);
    }
    registry_->LetGo(kept);
    return;
  }
  // The blocks that were this component's alone leave the registry together, in the order a walk
  // of the map gives (bucket by bucket, the latest held of a bucket first). Mostly none does: only
  // those are put in that order.
  std::vector<std::pair<std::uint32_t, std::size_t>> order;
  for (std::size_t i = 0; i < held.size(); ++i) {
    if (LetGo(held[i])) order.emplace_back(RoutingBlockMap::HashKey(Key(held[i]->blockId)) % buckets, held.size() - i);
  }
  if (order.empty() || registry_ == nullptr) return;
  std::sort(order.begin(), order.end());
  std::vector<RoutingBlock*> leaving;
  leaving.reserve(order.size());
  for (const auto& [bucket, latest] : order) leaving.push_back(held[held.size() - latest]);
  registry_->LetGo(leaving);
}
