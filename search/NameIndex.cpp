#include "search/NameIndex.h"


NameIndex::NameIndex(int kind, BlockCache* cache, const BlockKey& indexKey, const std::uint8_t* block,
                     std::uint32_t size)
    : kind_(kind), cache_(cache), indexKey_(indexKey), ownKey_(indexKey), table_(block, size),
      area_(table_.GetNodeArea()) {}

NameIndex::NameIndex(const NameIndex& top, const BlockKey& ownKey, const std::uint8_t* data, std::uint32_t size)
    : kind_(top.kind_), cache_(top.cache_), indexKey_(top.indexKey_), ownKey_(ownKey), table_(top.table_),
      area_{data, size}, wake_(top.wake_), wakeValue_(top.wakeValue_) {}

bool NameIndex::GetSubBlockKey(std::uint32_t n, BlockKey& key) const {
  std::uint32_t begin = 0, end = 0;
  if (!table_.GetSubBlock(n, begin, end)) return false;
  const std::uint64_t at = static_cast<std::uint64_t>(indexKey_.offset) + indexKey_.storedSize + begin;
  if (at + (end - begin) > 0xFFFFFFFFull) return false;
  key = BlockKey(indexKey_.fileIndex, static_cast<std::uint32_t>(at), end - begin);
  return true;
}
