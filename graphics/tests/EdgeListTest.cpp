/*
 * Checks the growable edge storage and the edge records that step down a polygon's sides row by
 * row. An EdgeBuffer holds the bytes and an EdgeList lays typed edges over them, so a test makes
 * the buffer first, then the list, inserts edges by pairs of vertex indices and reads them back
 * through Edges(). The expected positions cover integer, float and fixed-point edges, with plain
 * and ring-flagged coordinates. Armed allocation failures show that a refused growth leaves the
 * earlier contents in place.
 */
#include <gtest/gtest.h>

#include <vector>

#include "graphics/raster/EdgeList.h"
#include "graphics/raster/RingCoord.h"
#include "support/FailingAllocator.h"

namespace {

// Takes raw values with eight fraction bits, so 256 is 1.0 and FP(2560, 1280) is the point (10,
// 5).
Fixed8Point FP(int x, int y) { return Fixed8Point{Fixed8::FromRaw(x), Fixed8::FromRaw(y)}; }

TEST(EdgeBufferTest, GrowsExactlyAndKeepsContents) {
  EdgeBuffer buffer;
  EXPECT_EQ(buffer.Capacity(), 0u);
  ASSERT_TRUE(buffer.Reserve(8));
  EXPECT_EQ(buffer.Capacity(), 8u);
  buffer.Storage()[3] = std::byte{42};
  ASSERT_TRUE(buffer.Reserve(4));  // never shrinks
  EXPECT_EQ(buffer.Capacity(), 8u);
  ASSERT_TRUE(buffer.Reserve(20));
  EXPECT_EQ(buffer.Capacity(), 20u);
  EXPECT_EQ(buffer.Storage()[3], std::byte{42});
  // Byte 19 was never written: growing from 8 to 20 bytes must zero the new part as well as copy
  // the old one.
  EXPECT_EQ(buffer.Storage()[19], std::byte{0});

  FailingAllocator::FailAfter(0);
  // A failed growth must keep the old block, its size and its contents, because a list may still
  // have edges in it.
  EXPECT_FALSE(buffer.Reserve(100));
  FailingAllocator::Disarm();
  EXPECT_EQ(buffer.Capacity(), 20u);
  EXPECT_EQ(buffer.Storage()[3], std::byte{42});
}

struct IntStepCase {
  const char* name;
  Point a, b;
  int setUpRow;
  std::vector<int> xs;  // x on the set-up row and on each following row
  // Fraction of x in 1/256 pixel, paired by index with xs; it must be at least as long, since the
  // loop runs over xs.size().
  std::vector<unsigned> fractions;
};

// The step is 10 * 256 / 6 = 426, which divides by one more than the height of 5. After two rows
// the sum is 852 = 3 * 256 + 84, hence x 3 and fraction 84, whether reached by stepping or by
// setting up on row 2. Leftward edges use the same positive step and fractions, and only x moves
// the other way.
TEST(IntEdgeTest, SetUpAndStep) {
  const IntStepCase cases[] = {
      {"down right", {0, 0}, {10, 5}, 0, {0, 1, 3, 4, 6}, {0, 170, 84, 254, 168}},
      {"set up two rows down", {0, 0}, {10, 5}, 2, {3, 4}, {84, 254}},
      {"given bottom first", {10, 5}, {0, 0}, 0, {0, 1, 3, 4, 6}, {0, 170, 84, 254, 168}},
      {"down left", {10, 0}, {0, 5}, 0, {10, 9, 7, 6, 4}, {0, 170, 84, 254, 168}},
      {"vertical", {4, 0}, {4, 9}, 3, {4, 4, 4}, {0, 0, 0}},
  };
  for (const IntStepCase& c : cases) {
    SCOPED_TRACE(c.name);
    EdgeBuffer buffer;
    EdgeList<IntEdge> list(buffer, 1);
    const Point points[] = {c.a, c.b};
    ASSERT_TRUE(list.InsertInt(0, 1, c.setUpRow, points));
    IntEdge& edge = list.Edges()[0];
    EXPECT_EQ(edge.id, 0);
    if (c.a.x == c.b.x) {
      EXPECT_EQ(edge.step, 0u);
      EXPECT_EQ(edge.direction, 1);
    } else {
      EXPECT_EQ(edge.step, 426u);
    }
    for (std::size_t i = 0; i < c.xs.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(edge.x, c.xs[i]);
      EXPECT_EQ(edge.fraction, c.fractions[i]);
      edge.Step();
    }
  }
}

// The same edge as "set up two rows down", with flags in one x and one y; a flag left in either
// number would spoil the slope or the start.
TEST(IntEdgeTest, RingInsertDecodesCoordinates) {
  EdgeBuffer buffer;
  EdgeList<IntEdge> list(buffer, 1);
  const Point points[] = {{RingCoord::Encode(0, true), 0}, {10, RingCoord::Encode(5, true)}};
  ASSERT_TRUE(list.InsertIntRing(0, 1, 2, points));
  EXPECT_EQ(list.Edges()[0].x, 3);
  EXPECT_EQ(list.Edges()[0].fraction, 84u);
}

TEST(FloatEdgeTest, SetUp) {
  EdgeBuffer buffer;
  EdgeList<FloatEdge> list(buffer, 3);
  const FloatPoint points[] = {{0, 0}, {10, 5}, {3, 0}, {3, 9}, {1, 4}, {9, 4.001f}};
  ASSERT_TRUE(list.InsertFloat(0, 1, 2.0f, points));
  EXPECT_EQ(list.Edges()[0].step, 2.0f);
  EXPECT_EQ(list.Edges()[0].x, 5.0f);  // at the row's centre line 2.5
  ASSERT_TRUE(list.InsertFloat(0, 1, 0.0f, points));
  EXPECT_EQ(list.Edges()[1].x, 0.0f);  // the top lies on the row
  ASSERT_TRUE(list.InsertFloat(2, 3, 4.0f, points));
  EXPECT_EQ(list.Edges()[2].step, 0.0f);
  EXPECT_EQ(list.Edges()[2].x, 3.0f);
  ASSERT_TRUE(list.InsertFloat(4, 5, 4.0f, points));  // dy below 1/256
  EXPECT_EQ(list.Edges()[3].step, 0.0f);
  EXPECT_EQ(list.Edges()[3].id, 4);
}

// A nearly level edge that crosses a row line but ends above the row's centre line: x stops at
// the edge's end instead of running on along the slope.
TEST(FloatEdgeTest, XStaysBetweenTheEnds) {
  EdgeBuffer buffer;
  EdgeList<FloatEdge> list(buffer, 2);
  const FloatPoint points[] = {{2, 2.9f}, {30, 3.1f}, {30, 3.1f}, {2, 2.9f}};
  // Unclamped, x would be 2 + 140 * (3.5 - 2.9) = 86, far outside the edge's span of 2 to 30.
  ASSERT_TRUE(list.InsertFloat(0, 1, 3.0f, points));  // slope 140 would put x at 86
  EXPECT_EQ(list.Edges()[0].x, 30.0f);
  ASSERT_TRUE(list.InsertFloat(2, 3, 3.0f, points));  // the same edge drawn right to left
  EXPECT_EQ(list.Edges()[1].x, 30.0f);
}

// The slope is 2.0, raw 512. On row 2 both forms sample at 2.5 and give 5.0, raw 1280. They differ
// where the top lies on the row: the plain form starts at the top vertex, while the flagged form
// still samples at the centre line, 0.5 * 2.0 = 1.0, raw 256.
TEST(FixedEdgeTest, SetUpOneRingAndRingFlagged) {
  struct Case {
    const char* name;
    bool rings;
    int rowF;
    int x;
  };
  const Case cases[] = {
      {"one ring, row 0", false, 0, 0},
      {"ring-flagged, row 0", true, 0, 256},
      {"one ring, row 2", false, 512, 1280},
      {"ring-flagged, row 2", true, 512, 1280},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EdgeBuffer buffer;
    EdgeList<FixedEdge> list(buffer, 1);
    const Fixed8Point plain[] = {FP(0, 0), FP(2560, 1280)};
    const Fixed8Point flagged[] = {FP(0, 0), FP(2560, RingCoord::Encode(1280, true))};
    ASSERT_TRUE(c.rings ? list.InsertFixedRing(0, 1, c.rowF, flagged) : list.InsertFixed(0, 1, c.rowF, plain));
    EXPECT_EQ(list.Edges()[0].step, Fixed8::FromRaw(512));
    EXPECT_EQ(list.Edges()[0].x, Fixed8::FromRaw(c.x));
  }
}

TEST(EdgeListTest, RemoveKeepsOrder) {
  EdgeBuffer buffer;
  EdgeList<IntEdge> list(buffer, 2);
  const Point points[] = {{0, 0}, {0, 9}, {1, 0}, {1, 9}};
  // An edge's id is the first index passed. Id 1 takes the pair (1, 0), the first edge given
  // bottom first, so the ids run 0, 2, 0, 1 with a duplicate.
  for (int id : {0, 2, 0, 1}) ASSERT_TRUE(list.InsertInt(id, id == 1 ? 0 : id + 1, 0, points));
  EXPECT_EQ(list.Count(), 4u);
  list.Remove(0);  // only the first of the two
  ASSERT_EQ(list.Count(), 3u);
  EXPECT_EQ(list.Edges()[0].id, 2);
  EXPECT_EQ(list.Edges()[1].id, 0);
  EXPECT_EQ(list.Edges()[2].id, 1);
  list.Remove(7);  // absent
  EXPECT_EQ(list.Count(), 3u);
  list.Remove(1);  // the last
  list.Remove(2);
  list.Remove(0);  // the only one
  EXPECT_EQ(list.Count(), 0u);
  // Emptying the list doesn't give memory back; the buffer keeps room for the four edges.
  EXPECT_GE(buffer.Capacity(), 4 * sizeof(IntEdge));
}

TEST(EdgeListTest, InsertThatCannotGrowAppendsNothing) {
  EdgeBuffer buffer;
  EdgeList<IntEdge> list(buffer, 1);
  const Point points[] = {{0, 0}, {5, 5}};
  ASSERT_TRUE(list.InsertInt(0, 1, 0, points));
  FailingAllocator::FailAfter(0);
  EXPECT_FALSE(list.InsertInt(0, 1, 0, points));
  FailingAllocator::Disarm();
  EXPECT_EQ(list.Count(), 1u);
  // Reset sets the count itself, and it needs a bigger buffer than the one edge held so far, so
  // the allocator has to be disarmed by now.
  EXPECT_TRUE(list.Reset(3));
  EXPECT_EQ(list.Count(), 3u);
}

TEST(EdgeListTest, Comparators) {
  EXPECT_EQ(CompareVertexY(1, 2), -1);
  EXPECT_EQ(CompareVertexY(2, 2), 0);
  EXPECT_EQ(CompareVertexY(3, 2), 1);
  EXPECT_EQ(CompareVertexY(1.5f, 1.5f), 0);
  EXPECT_EQ(CompareVertexY(-1.5f, 1.5f), -1);
  EXPECT_EQ(CompareVertexY(Fixed8::FromRaw(-3), Fixed8::FromRaw(-4)), 1);
  IntEdge i1, i2;
  i1.x = i2.x = 1;
  EXPECT_EQ(CompareEdgeX(i1, i2), 0);
  FloatEdge f1, f2;
  f1.x = 1;
  f2.x = 2;
  EXPECT_EQ(CompareEdgeX(f1, f2), -1);
  FixedEdge x1, x2;
  x1.x = Fixed8::FromRaw(9);
  x2.x = Fixed8::FromRaw(2);
  // The comparators return only a sign: raw 9 against 2 gives 1, not the difference 7.
  EXPECT_EQ(CompareEdgeX(x1, x2), 1);
}

}  // namespace
