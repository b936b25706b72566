/*
 * Grows a zero-filled block by copying the old bytes into a new one, so pointers taken before a
 * growth become invalid.
 */
#include "graphics/raster/EdgeBuffer.h"

#include <cstring>
#include <new>

bool EdgeBuffer::Reserve(std::size_t n) {
  if (capacity_ >= n) return true;
  std::unique_ptr<std::byte[]> block(new (std::nothrow) std::byte[n]);
  if (!block) return false;
  std::memset(block.get(), 0, n);
  if (capacity_ != 0) std::memcpy(block.get(), storage_.get(), capacity_);
  storage_ = std::move(block);
  capacity_ = n;
  return true;
}
