/*
 * Keeps the working arrays of one map block during a route search and reads its link data.
 * SetRoutingData fixes where the link records lie, and the speed getters and node lookups read
 * through that data. Labels and the speed table come from the block's allocator when first needed
 * and stay until FreeArrays, whatever happens to the routing data in between. InitForUse has to
 * come before either array can be created, since it supplies the allocator.
 */
#include "routing/blocks/RoutingBlock.h"

#include <algorithm>
#include <ostream>

#include "engine/LinkId.h"
#include "engine/MemoryPoolAdapter.h"

RoutingBlock::~RoutingBlock() { FreeArrays(); }

void RoutingBlock::InitForUse(MemoryPoolAdapter* pool, const BlockRef& ref) {
  // Reset has to run before the allocator is replaced, so that arrays left from the last use go
  // back to the pool they came from.
  Reset();
  allocator = pool;
  BlockRef::operator=(ref);
}

void RoutingBlock::Reset() {
  FreeArrays();
  BlockRef::operator=(BlockRef());
  linkQueue = nullptr;
  word2 = word3 = word4 = 0;
  labelBase = kNoBase;
  shareCount = 1;
  acquireCount = 0;
  lruIndex = -1;
  lruPrevious = -1;
  dataStatus = kNotLoaded;
  // This only forgets the data pointer and does not hand it back to the block cache; a block still
  // known to the loader goes through RoutingBlockLoader::Forget first.
  SetRoutingData(nullptr, 0);
}

void RoutingBlock::SetRoutingData(const std::uint8_t* table, std::uint32_t size) {
  linkTable = table;
  linkTableSize = size;
  recordTable = nullptr;
  recordCount = 0;
  if (!HasData()) return;
  const MapAttributePart part = GetPart();
  if (!part.IsValid()) return;
  const std::uint32_t offset = part.EntryTableOffset();
  if (offset > size) return;
  recordTable = table + offset;
  // The count is cut to the whole records that fit: with 8-byte records, size 103 and offset 20
  // leave 83 bytes, so a head that claims 12 entries gives 10.
  recordCount = std::min<std::uint32_t>(part.EntryCount(), (size - offset) / MapAttributeEntry::kSize);
}

void RoutingBlock::FreeArrays() {
  if (allocator != nullptr) {
    allocator->Free(labels);
    allocator->Free(speedTable);
  }
  labels = nullptr;
  speedTable = nullptr;
}

bool RoutingBlock::ResetLabels() {
  labelBase = kNoBase;
  if (allocator == nullptr) return false;
  // The array is kept from search to search: every search resets the labels of all registered
  // blocks, and a new array each time cost a free and an allocation from the pool per block.
  if (labels == nullptr) {
    labels = static_cast<std::uint32_t*>(allocator->Allocate(kDirectedLinks * sizeof(std::uint32_t)));
    if (labels == nullptr) return false;
  }
  std::fill_n(labels, kDirectedLinks, kNoLabel);
  return true;
}

bool RoutingBlock::CreateSpeedTable() {
  // SetRoutingData leaves the table alone, so overridden speeds outlast an eviction and a reload
  // of the block.
  if (speedTable != nullptr) return true;
  if (!HasData() || allocator == nullptr) return false;
  speedTable = static_cast<std::uint8_t*>(allocator->Allocate(kDirectedLinks));
  if (speedTable == nullptr) return false;
  for (std::uint32_t e = 0; e < kAgainst; ++e) {
    const std::optional<MapAttributeEntry> r = GetLinkRecord(e);
    speedTable[e] = r ? r->SpeedOwn() : 0;
    speedTable[kAgainst + e] = r ? r->SpeedAgainst() : 0;
  }
  return true;
}

bool RoutingBlock::LowerSpeed(std::uint32_t element, bool against, std::uint8_t cap) {
  if (element >= kAgainst || !CreateSpeedTable()) return false;
  std::uint8_t& entry = speedTable[(against ? kAgainst : 0) + element];
  // A cap can only lower: 50 turns 80 into 50 but leaves 30 as it is.
  if (cap < entry) entry = cap;
  return true;
}

bool RoutingBlock::SetSpeed(std::uint32_t element, bool against, std::uint8_t value) {
  if (element >= kAgainst || !CreateSpeedTable()) return false;
  speedTable[(against ? kAgainst : 0) + element] = value;
  return true;
}

std::uint32_t RoutingBlock::GetLinkCount() const { return HasData() ? GetPart().EntryCount() : 0; }


bool RoutingBlock::GetSpeeds(std::uint32_t element, std::uint8_t& own, std::uint8_t& against) const {
  // The record is required even when a speed table exists, so a block without data reports no
  // speeds.
  const std::optional<MapAttributeEntry> r = GetLinkRecord(element);
  if (!r) return false;
  if (speedTable != nullptr) {
    own = speedTable[element];
    against = speedTable[kAgainst + element];
  } else {
    own = r->SpeedOwn();
    against = r->SpeedAgainst();
  }
  return true;
}

std::uint8_t RoutingBlock::GetDirectedSpeed(std::uint32_t linkId) const {
  std::uint8_t own = 0, against = 0;
  if (!GetSpeeds(link_id::IndexInBlock(linkId), own, against)) return 0;
  return link_id::IsReversed(linkId) ? against : own;
}

std::optional<std::uint32_t> RoutingBlock::GetStartNodeId(std::uint32_t element) const {
  const std::optional<MapAttributeEntry> r = GetLinkRecord(element);
  if (!r) return std::nullopt;
  return GetPart().FirstNodeId(*r, blockId);
}

std::optional<std::uint32_t> RoutingBlock::GetEndNodeId(std::uint32_t element) const {
  const std::optional<MapAttributeEntry> r = GetLinkRecord(element);
  if (!r) return std::nullopt;
  return GetPart().LastNodeId(*r, blockId);
}

std::ostream& operator<<(std::ostream& os, const RoutingBlock& b) {
  return os << "RoutingBlock{id=0x" << std::hex << b.blockId << std::dec << " status=" << b.dataStatus
            << " share=" << b.shareCount << " acquired=" << b.acquireCount << " lru=" << b.lruIndex
            << " base=" << b.labelBase << "}";
}
