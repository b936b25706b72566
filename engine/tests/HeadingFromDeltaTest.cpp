// The direction of a map vector from the tangent table, and the integer square root.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/HeadingFromDelta.h"
#include "engine/IntegerSquareRoot.h"

namespace {

TEST(HeadingFromDeltaTest, Cases) {
  struct Case {
    int dx;
    int dy;
    int heading;
  } cases[] = {
      {100, 100, 44},     // r = 10000 is found at index 44
      {1, 200, 3},        // r = 50: the search stops at index 3
      {0, -5, 180},
      {0, 5, 0},
      {-3, 0, 270},
      {3, 0, 90},
      {0, 0, 90},         // no direction: dy = 0 and dx not negative
      {100, -100, 136},
      {-100, 100, 316},
      {-100, -100, 224},
      {1000, 1, 90},      // steeper than tan(89 degrees): east
      {-1000, -1, 270},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dx " << c.dx << " dy " << c.dy);
    EXPECT_EQ(HeadingFromDelta(c.dx, c.dy), c.heading);
  }
}

TEST(HeadingFromDeltaTest, CoarseSearchStaysWithinIndices3To85) {
  // Nearly due north: the search cannot go below index 3.
  EXPECT_EQ(HeadingFromDelta(1, 100000), 3);
  // Nearly due east but under the 572899 limit: at most index 85.
  EXPECT_EQ(HeadingFromDelta(57000, 1000), 85);
}

TEST(HeadingFromDeltaTest, LargeOffsetsDoNotOverflow) {
  // dx x 10000 exceeds 32 bits here.
  EXPECT_EQ(HeadingFromDelta(3000000, 3000000), 44);
  EXPECT_EQ(HeadingFromDelta(-3000000, 3000000), 316);
}

TEST(HeadingFromDeltaTest, ApproximatesTheTrueDirection) {
  for (int deg = 0; deg < 360; deg += 7) {
    const double rad = deg * 3.141592653589793 / 180.0;
    const int dx = static_cast<int>(std::lround(std::sin(rad) * 100000));
    const int dy = static_cast<int>(std::lround(std::cos(rad) * 100000));
    SCOPED_TRACE(deg);
    int diff = std::abs(HeadingFromDelta(dx, dy) - deg);
    if (diff > 180) diff = 360 - diff;
    EXPECT_LE(diff, 4);
  }
}

TEST(HeadingFromDeltaTest, TangentTableAsListed) {
  EXPECT_EQ(TangentTableAt(0), 174);
  EXPECT_EQ(TangentTableAt(1), 349);
  EXPECT_EQ(TangentTableAt(2), 524);
  EXPECT_EQ(TangentTableAt(44), 10000);  // tan 45 degrees exactly
  EXPECT_EQ(TangentTableAt(88), 572899);
  EXPECT_EQ(TangentTableAt(89), 0);
  EXPECT_EQ(TangentTableAt(-1), 0);
  for (int i = 0; i < kTangentTableSize; ++i) {
    SCOPED_TRACE(i);
    const double exact = std::tan((i + 1) * 3.141592653589793 / 180.0) * 10000.0;
    EXPECT_NEAR(TangentTableAt(i), exact, 1.0);
    if (i > 0) {
      EXPECT_GT(TangentTableAt(i), TangentTableAt(i - 1));
    }
  }
}

TEST(IntegerSquareRootTest, LargestRootNotAboveTheValue) {
  struct Case {
    std::uint32_t value;
    std::uint32_t root;
  } cases[] = {{0, 0},          {1, 1},          {2, 1},          {3, 1},         {4, 2},
               {99, 9},         {100, 10},       {65535, 255},    {65536, 256},   {4294836225u, 65535},
               {4294967295u, 65535}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(IntegerSquareRoot(c.value), c.root);
  }
  for (std::uint32_t v = 0; v < 200000; v += 7) {
    const std::uint32_t r = IntegerSquareRoot(v);
    ASSERT_LE(static_cast<std::uint64_t>(r) * r, v);
    ASSERT_GT(static_cast<std::uint64_t>(r + 1) * (r + 1), v);
  }
}

}  // namespace
