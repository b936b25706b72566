#include "foundation/audiomanager_src/util/UtSkipList.h"

#include <atomic>

namespace {
// Unlocked by design: a race between two inserts only changes a level. The atomic keeps it
// defined without turning it into a locked read-modify-write.
std::atomic<std::uint32_t> gSkipListSeed{1};
}  // namespace

std::uint32_t UtSkipListRandom() {
  const std::uint32_t x = gSkipListSeed.load(std::memory_order_relaxed) * 214013u + 2531011u;
  gSkipListSeed.store(x, std::memory_order_relaxed);
  return (x >> 16) & 0x7FFF;
}

int UtSkipListLevelsFor(std::size_t expectedSize) {
  if (expectedSize < 32) expectedSize = 32;
  int levels = 0;
  while ((std::size_t{1} << levels) < expectedSize) ++levels;
  return levels;
}
