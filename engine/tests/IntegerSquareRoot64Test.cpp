/*
 * Checks that the 64-bit integer square root rounds down exactly over the whole unsigned range.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/IntegerSquareRoot.h"

namespace {

TEST(IntegerSquareRoot64Test, LargestRootNotAboveTheValue) {
  struct Case {
    std::uint64_t value;
    std::uint64_t root;
  } cases[] = {
      {0, 0},
      {1, 1},
      {3, 1},
      {4, 2},
      {0xFFFFFFFFull, 65535},
      {0x100000000ull, 65536},
      {4294967295ull * 4294967295ull, 4294967295ull},
      {4294967295ull * 4294967295ull - 1, 4294967294ull},
      {(1ull << 53) + 1, 94906265},
      {0xFFFFFFFFFFFFFFFFull, 4294967295ull},
  };
  // One below the square of 4294967295 must drop to 4294967294, and 2^53 + 1 is the first integer
  // a double cannot hold.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(IntegerSquareRoot64(c.value), c.root);
  }
  for (std::uint64_t v : {999999999999ull, 123456789012345678ull, (1ull << 62) + 12345}) {
    // Brackets the root without a precomputed answer: r squared must not exceed v, and the next
    // square must.
    const std::uint64_t r = IntegerSquareRoot64(v);
    EXPECT_LE(r * r, v);
    EXPECT_GT((r + 1) * (r + 1), v);
  }
}

}  // namespace
