/*
 * Turns a page number into the block key of its bytes.
 */
#include "search/IndexPageLocator.h"

bool IndexPageLocator::PageKey(std::uint32_t n, BlockKey& key) const {
  std::uint32_t begin = 0, end = 0;
  if (!block_.GetSubBlock(n, begin, end)) return false;
  // Summed in 64 bits: an end above 0xFFFFFFFF is refused, not wrapped.
  const std::uint64_t at = static_cast<std::uint64_t>(indexKey_.offset) + indexKey_.storedSize + begin;
  if (at + (end - begin) > 0xFFFFFFFFull) return false;
  key = BlockKey(indexKey_.fileIndex, static_cast<std::uint32_t>(at), end - begin);
  return true;
}
