// The hit buffer of the approximate name searches: leaves appended one after another, and the
// growth of its bytes, which a search over a large index appends by the thousand.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "search/HitBuffer.h"

namespace {

// Appending leaves one by one moves the bytes a number of times that grows with the logarithm of
// their size, not with the size: small steps made a large search quadratic.
TEST(HitBufferTest, GrowsGeometrically) {
  HitBuffer buffer;
  const std::vector<std::uint8_t> leaf(6, 0x41);
  int moves = 0;
  std::size_t capacity = buffer.GetBytes().capacity();
  for (int i = 0; i < 50000; ++i) {
    buffer.Append(leaf.data(), static_cast<std::uint32_t>(leaf.size()), 1);
    if (buffer.GetBytes().capacity() != capacity) {
      ++moves;
      capacity = buffer.GetBytes().capacity();
    }
  }
  EXPECT_EQ(buffer.GetCount(), 50000);
  EXPECT_EQ(buffer.GetEntryCount(), 50000u);
  EXPECT_EQ(buffer.GetByteSize(), 300000u);
  EXPECT_LE(moves, 40);
  buffer.Clear();
  EXPECT_EQ(buffer.GetCount(), 0);
  EXPECT_EQ(buffer.GetByteSize(), 0u);
}

}  // namespace
