// One opened name index (or one of its sub-blocks): the index kind, the key of the top index
// block (sub-blocks are placed from it), the node area of this level and the sub-block table.
// Neither holds its block: the opener holds the top block's data, the list node that read a
// sub-block holds the sub-block's.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/map/BlockKey.h"
#include "search/NameIndexRecord.h"

class BlockCache;
class NavJobCallback;
class PartTableEntry;

class NameIndex {
 public:
  // The top index over the opener's block data (not held by the NameIndex).
  NameIndex(int kind, BlockCache* cache, const BlockKey& indexKey, const std::uint8_t* block, std::uint32_t size);
  // A sub-block of the same index.
  NameIndex(const NameIndex& top, const BlockKey& ownKey, const std::uint8_t* data, std::uint32_t size);
  NameIndex(const NameIndex&) = delete;
  NameIndex& operator=(const NameIndex&) = delete;

  int GetKind() const { return kind_; }
  BlockCache* GetCache() const { return cache_; }
  const NameIndexArea& GetArea() const { return area_; }
  const BlockKey& GetOwnKey() const { return ownKey_; }
  bool IsValid() const { return area_.data != nullptr && area_.size > 0; }
  // Told on the reader's thread when a sub-block of the index has come, to wake the thread that
  // steps the speller (for example the route point resolver's worker); sub-blocks share it.
  void SetWakeListener(NavJobCallback* listener, std::uintptr_t value) {
    wake_ = listener;
    wakeValue_ = value;
  }
  NavJobCallback* GetWakeListener() const { return wake_; }
  std::uintptr_t GetWakeValue() const { return wakeValue_; }

  // The key of sub-block n (raw, right after the index block); false when the table has no such
  // sub-block.
  bool GetSubBlockKey(std::uint32_t n, BlockKey& key) const;

  // Street indexes: the city record whose part table (trailing part) the leaves name, held by the
  // opener (for example the record fetch that read it) while the index is used. Kind 3: the part
  // table entry the index belongs to. Kind 4 (the own index of a record of part keys): leaf entry
  // e names part key e, whose low half is a member city's record and high half its part table
  // entry; the member's index (its city table) comes from the child map.
  void SetCityTable(const std::uint8_t* record, std::uint32_t recordSize, const std::uint8_t* trailing,
                    std::uint32_t trailingSize);
  void SetRecordNumber(std::uint32_t entry) { recordNumber_ = entry; }
  void AddMember(std::uint16_t cityRecord, std::unique_ptr<NameIndex> member);
  const NameIndex* GetMember(std::uint16_t cityRecord) const;
  // The part table entry and street code a leaf entry of this (top) street index names, and where
  // the entry lies (its index in the part table of its place record, whose number the entry
  // holds); false when the index has no city table, or the entry, part key or member is not there.
  bool GetStreet(const LeafEntry& leaf, PartTableEntry& entry, std::uint32_t& streetCode,
                 std::uint32_t* tableIndex = nullptr) const;

 private:
  int kind_;
  BlockCache* cache_;
  BlockKey indexKey_;
  BlockKey ownKey_;
  NameIndexBlock table_;
  NameIndexArea area_;
  NavJobCallback* wake_ = nullptr;
  std::uintptr_t wakeValue_ = 0;
  const std::uint8_t* cityRecord_ = nullptr;
  std::uint32_t cityRecordSize_ = 0;
  const std::uint8_t* cityTrailing_ = nullptr;
  std::uint32_t cityTrailingSize_ = 0;
  std::uint32_t recordNumber_ = 0;
  std::unordered_map<std::uint16_t, std::unique_ptr<NameIndex>> members_;
};
