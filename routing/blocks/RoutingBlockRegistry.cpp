/*
 * Keeps each registered block in two places: a hash map slot for finding it by id, and a flat list
 * for going through all of them. The slot stores the block's index in the list, so a block leaves
 * both without a search, and whatever moves a block in the list must correct that index. Blocks
 * come in through Insert and leave through Remove, which tells the loader first and then has Drop
 * unregister and recycle them. During a hand-over LetGo only re-initialises them, and EndHandOver
 * settles by share count which ones leave.
 */
#include "routing/blocks/RoutingBlockRegistry.h"

#include <algorithm>
#include <vector>

#include "engine/map/MapFileEntry.h"
#include "routing/blocks/CachedRouteComponent.h"
#include "routing/blocks/RoutingBlock.h"
#include "routing/blocks/RoutingBlockLoader.h"
#include "routing/blocks/RoutingBlockPool.h"

namespace {
// The mask clears bits 19, 20 and 24 to 31, so ids that differ only there share one slot: 0x180005
// and 0x000005 both give key 5.
std::int32_t Key(std::uint32_t blockId) { return static_cast<std::int32_t>(blockId & 0xE7FFFFu); }
}  // namespace

RoutingBlockRegistry::RoutingBlockRegistry(RoutingBlockLoader* loader, RoutingBlockPool* pool) : loader_(loader), pool_(pool) {
  map_.KeepTableWhenEmpty(true);
}

RoutingBlockRegistry::~RoutingBlockRegistry() { Clear(); }

void RoutingBlockRegistry::Clear() {
  std::vector<RoutingBlock*> blocks;
  // The blocks are gathered first because Remove takes ids out of the map that GetNext walks.
  MapPosition position = map_.GetStartPosition();
  while (RoutingBlock* block = GetNext(position)) blocks.push_back(block);
  for (RoutingBlock* block : blocks) {
    if (block->shareCount > 1) --block->shareCount;
  }
  Remove(blocks);
  const std::uint32_t buckets = map_.GetHashTableSize();
  map_.RemoveAll();
  blocks_.clear();
  kept_.clear();
  map_.InitHashTable(buckets, false);
}

bool RoutingBlockRegistry::Find(std::uint32_t blockId, RoutingBlock** out) const {
  Slot slot;
  if (!map_.Lookup(Key(blockId), slot) || slot.block == nullptr) return false;
  if (out != nullptr) *out = slot.block;
  return true;
}

RoutingBlock* RoutingBlockRegistry::Find(std::uint32_t blockId) const {
  RoutingBlock* block = nullptr;
  return Find(blockId, &block) ? block : nullptr;
}

void RoutingBlockRegistry::Insert(std::uint32_t blockId, RoutingBlock* block) {
  Slot& slot = map_[Key(blockId)];
  // A slot that is already filled gives up its list place first, so inserting the same block again
  // does not list it twice. With a null block the id stays in the map with an empty slot, which
  // Find and GetNext pass over.
  if (slot.block != nullptr) Unlist(slot.index);
  // Unlist may have moved another block's place, never this slot's.
  slot.block = block;
  if (block == nullptr) return;
  slot.index = static_cast<std::uint32_t>(blocks_.size());
  blocks_.push_back(block);
}

// Fills the gap with the last block instead of shifting the rest. With A B C D, index 1 gives A D
// C and D's slot changes from 3 to 1; index 3 just drops D. The index must come from a registered
// slot, as the list may not be empty here.
void RoutingBlockRegistry::Unlist(std::uint32_t index) {
  RoutingBlock* last = blocks_.back();
  blocks_.pop_back();
  if (index >= blocks_.size()) return;
  blocks_[index] = last;
  if (SlotMap::Assoc* moved = map_.GetAssocAt(Key(last->blockId), nullptr); moved != nullptr && moved->value.block == last) {
    moved->value.index = index;
  }
}

void RoutingBlockRegistry::SizeFor(int n) {
  n = std::clamp(n, 0, CachedRouteComponent::kMaxExpectedBlocks);
  // Integer arithmetic: 13 gives 156 / 10 = 15, already odd; 100 gives 120 and so 121; 0 gives 1,
  // so there is always a bucket.
  std::uint32_t buckets = static_cast<std::uint32_t>(n > 0 ? n : 0) * 12 / 10;
  if (buckets % 2 == 0) ++buckets;
  // The same size again (every calculation on the same map): the table stays, and so do the
  // registered blocks in their buckets.
  if (buckets == map_.GetHashTableSize() && map_.HasTable()) return;
  // Registered blocks move into the new buckets.
  std::vector<RoutingBlock*> blocks;
  MapPosition position = map_.GetStartPosition();
  while (RoutingBlock* block = GetNext(position)) blocks.push_back(block);
  map_.RemoveAll();
  blocks_.clear();
  map_.InitHashTable(buckets, true);
  for (RoutingBlock* block : blocks) Insert(block->blockId, block);
}

void RoutingBlockRegistry::Remove(RoutingBlock* block) {
  if (block == nullptr) return;
  if (loader_ != nullptr) loader_->Forget(block);
  Drop(block);
}

// A block may be in the list only once: each entry goes back to the pool, which does not check for
// duplicates and would later hand the same block out twice.
void RoutingBlockRegistry::Remove(const std::vector<RoutingBlock*>& blocks) {
  if (blocks.empty()) return;
  if (loader_ != nullptr) loader_->Forget(blocks);
  for (RoutingBlock* block : blocks) {
    if (block != nullptr) Drop(block);
  }
}

void RoutingBlockRegistry::LetGo(const std::vector<RoutingBlock*>& blocks) {
  if (!handingOver_) {
    Remove(blocks);
    return;
  }
  // The data goes back to the block cache as when the blocks leave, and so does everything else
  // the last calculation left in a block (its label array too: a block that kept one would have
  // it reset after every later calculation, reached or not).
  if (loader_ != nullptr) loader_->Forget(blocks);
  for (RoutingBlock* block : blocks) {
    if (block == nullptr) continue;
    // Copied because InitForUse rewrites the block the reference data comes from; the block has to
    // keep its id to stay findable in its slot.
    const BlockRef ref = *block;
    block->InitForUse(block->allocator, ref);
    kept_.push_back(block);
  }
}

void RoutingBlockRegistry::EndHandOver() {
  handingOver_ = false;
  std::vector<RoutingBlock*> leaving;
  for (RoutingBlock* block : kept_) {
    // A share count other than 1 means a component took the block up again or it is already marked
    // 0. The Find test passes over blocks that have left the registry or whose id now belongs to
    // another block.
    if (block->shareCount != 1 || Find(block->blockId) != block) continue;
    // Share count 0 marks a block already taken for leaving (listed twice); leaving resets it.
    block->shareCount = 0;
    leaving.push_back(block);
  }
  kept_.clear();
  Remove(leaving);
}

bool RoutingBlockRegistry::IsKept(const RoutingBlock* block) const { return handingOver_ && block->shareCount <= 1; }

RoutingBlock* RoutingBlockRegistry::FindInUse(std::uint32_t blockId) const {
  RoutingBlock* block = Find(blockId);
  return block != nullptr && !IsKept(block) ? block : nullptr;
}

void RoutingBlockRegistry::Drop(RoutingBlock* block) {
  Slot slot;
  // The id is removed only if it still leads to this block, so dropping a block that was replaced
  // leaves its successor registered. This must come before the reset below, which needs no id any
  // more.
  if (map_.Lookup(Key(block->blockId), slot) && slot.block == block) {
    Unlist(slot.index);
    map_.RemoveKey(Key(block->blockId));
  }
  if (pool_ != nullptr) {
    pool_->Return(block);
  } else {
    block->Reset();
  }
}

void RoutingBlockRegistry::ResetLabels() {
  for (RoutingBlock* block : blocks_) {
    if (block->labels != nullptr) {
      block->ResetLabels();
    } else {
      block->labelBase = RoutingBlock::kNoBase;
    }
  }
}

RoutingBlock* RoutingBlockRegistry::GetNext(MapPosition& position) const {
  while (position != nullptr) {
    std::int32_t id = 0;
    Slot slot;
    map_.GetNextAssoc(position, id, slot);
    if (slot.block != nullptr) return slot.block;
  }
  return nullptr;
}

std::uint32_t RoutingBlockRegistry::GetLevelCount() const { return filesInfo_ != nullptr ? filesInfo_->levelCount : 5; }
