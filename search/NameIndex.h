// One opened name index (or one of its sub-blocks): the index kind, the key of the top index
// block (sub-blocks are placed from it), the node area of this level and the sub-block table.
// Neither holds its block: the opener holds the top block's data, the list node that read a
// sub-block holds the sub-block's.
#pragma once

#include <cstdint>

#include "engine/map/BlockKey.h"
#include "search/NameIndexRecord.h"

class BlockCache;
class NavJobCallback;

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

 private:
  int kind_;
  BlockCache* cache_;
  BlockKey indexKey_;
  BlockKey ownKey_;
  NameIndexBlock table_;
  NameIndexArea area_;
  NavJobCallback* wake_ = nullptr;
  std::uintptr_t wakeValue_ = 0;
};
