// The turn penalty tables of the route search, as a table, and lookups at the edges of the
// tables (road levels 5, 6 and 7).
#include <gtest/gtest.h>

#include "engine/LinkId.h"
#include "routing/blocks/LinkCostParameters.h"

namespace {

constexpr std::int32_t kNoValue = -1;

// Time penalties by turn index for levels 0 to 3 and level 4 of codes 5 and 6.
struct Row {
  int turnIndex;
  std::int32_t distance;
  std::int32_t time[5];
};

constexpr Row kExpected[] = {
    {0, 500, {60, 60, 60, 60, 60}}, {1, 0, {6, 6, 6, 6, 6}},     {2, 0, {0, 2, 4, 6, 6}},
    {3, 0, {0, 0, 2, 2, 2}},        {4, 0, {0, 0, 0, 2, 2}},     {5, 0, {0, 0, 4, 4, 4}},
    {6, 0, {0, 6, 10, 10, 10}},     {7, 0, {10, 10, 12, 12, 10}}, {8, 0, {15, 15, 15, 15, 15}},
};

TEST(LinkCostParametersTest, PresetsOfEachProfileCode) {
  for (std::int32_t code : {4, 5, 6}) {
    LinkCostParameters p;
    const LinkCostProfile profile{0, code};
    ASSERT_TRUE(p.SetProfile(&profile));
    for (const Row& row : kExpected) {
      for (std::uint32_t level = 0; level < 6; ++level) {
        SCOPED_TRACE(testing::Message() << "code " << code << " turn " << row.turnIndex << " level " << level);
        TurnPenalty expected;
        if (level < 4 || (level == 4 && code != 4)) expected = {row.distance, row.time[level]};
        // Turning back onto the same link is never free, not on service roads and paths either.
        if (row.turnIndex == 0 && level >= 4) expected = {500, 60};
        EXPECT_EQ(p.Get(row.turnIndex, level), expected);
        EXPECT_EQ(p.GetRow(row.turnIndex)[level], expected);
      }
    }
  }
}

TEST(LinkCostParametersTest, OtherCodesLeaveEveryPenaltyZero) {
  for (std::int32_t code : {0, 3, 7, kNoValue}) {
    SCOPED_TRACE(code);
    LinkCostParameters p;
    const LinkCostProfile profile{4, code};
    EXPECT_FALSE(p.SetProfile(&profile));
    for (int k = 0; k < 9; ++k) {
      for (std::uint32_t level = 0; level < 6; ++level) EXPECT_EQ(p.Get(k, level), TurnPenalty{});
    }
  }
  LinkCostParameters p;
  EXPECT_FALSE(p.SetProfile(nullptr));
  // A failed call after a good one keeps the tables.
  const LinkCostProfile good{0, 5}, bad{0, 9};
  ASSERT_TRUE(p.SetProfile(&good));
  EXPECT_FALSE(p.SetProfile(&bad));
  EXPECT_EQ(p.Get(7, 4), (TurnPenalty{0, 10}));
}

std::uint32_t Link(std::uint32_t level, std::uint32_t block, std::uint32_t element, bool reversed = false) {
  return (level << 29) | (block << 8) | element | (reversed ? link_id::kDirectionBit : 0);
}

TEST(LinkCostParametersTest, LookupByTurnAndLevelOfTheEnteredLink) {
  LinkCostParameters p;
  const LinkCostProfile profile{0, 6};
  ASSERT_TRUE(p.SetProfile(&profile));
  struct Case {
    const char* what;
    std::uint32_t a;
    int sectorA;
    std::uint32_t b;
    int sectorB;
    int turnIndex;
    TurnPenalty penalty;
  } cases[] = {
      {"back onto the same link", Link(2, 5, 3, true), 4, Link(2, 5, 3), 4, 0, {500, 60}},
      {"same sector, other link", Link(2, 5, 4), 4, Link(2, 5, 3), 4, 8, {0, 15}},
      {"difference 2", Link(1, 5, 4), 6, Link(3, 5, 3), 4, 2, {0, 2}},
      {"negative difference wraps", Link(3, 5, 4), 1, Link(0, 5, 3), 4, 5, {0, 4}},
      {"level 5 has no penalties", Link(5, 5, 4), 3, Link(2, 5, 3), 4, 7, {0, 0}},
      {"level 6 lies beyond the tables", Link(6, 5, 4), 3, Link(2, 5, 3), 4, 7, {0, 0}},
      {"level 7 lies beyond the tables", Link(7, 5, 4, true), 4, Link(7, 5, 4), 4, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LinkCostParameters::TurnIndex(c.a, c.sectorA, c.b, c.sectorB), c.turnIndex);
    EXPECT_EQ(p.Lookup(c.a, c.sectorA, c.b, c.sectorB), c.penalty);
  }
  EXPECT_EQ(p.Get(-1, 0), TurnPenalty{});
  EXPECT_EQ(p.Get(9, 0), TurnPenalty{});
  EXPECT_EQ(p.GetRow(9), nullptr);
}

TEST(LinkCostParametersTest, PenalisedSpeedNeverDividesByZero) {
  struct Case {
    std::uint32_t length, speed;
    std::int32_t penalty;
    std::uint32_t expected;
  } cases[] = {
      {1000, 50, 0, 50},     // no penalty: unchanged
      {1000, 50, 15, 40},    // 3000 / (60 + 15)
      {1000, 0, 15, 1},      // a profile without speeds: 3000 / (3000 + 15) = 0, at least 1
      {0, 50, 60, 1},        // a link of length 0
      {0, 0, 60, 1},
      {0x1FFFF0, 127, 60, 126},  // a long link barely slows down (divisions truncate)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " at " << c.speed << " + " << c.penalty);
    EXPECT_EQ(LinkCostParameters::PenalisedSpeed(c.length, c.speed, c.penalty), c.expected);
  }
}

}  // namespace
