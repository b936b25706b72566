// Where the pages (sub-blocks) of a name index lie in the map file: right after the index block,
// placed by the block's table of sub-block ends.
#pragma once

#include <cstdint>

#include "engine/map/BlockKey.h"
#include "search/NameIndexRecord.h"

class IndexPageLocator {
 public:
  IndexPageLocator() = default;
  // block: the index block's bytes as read with indexKey (held by the caller).
  IndexPageLocator(const std::uint8_t* block, std::uint32_t size, const BlockKey& indexKey)
      : block_(block, size), indexKey_(indexKey) {}

  bool IsValid() const { return block_.IsValid(); }
  // The node area of the index block, whose first record is the index root.
  const NameIndexArea& GetRoot() const { return block_.GetNodeArea(); }
  // The block key of page n; false when the index has no such page.
  bool PageKey(std::uint32_t n, BlockKey& key) const;

 private:
  NameIndexBlock block_{nullptr, 0};
  BlockKey indexKey_;
};
