// The guidance tuning tables as tables, and their derived values.
#include <gtest/gtest.h>

#include "routing/GuidanceTables.h"

namespace {

using TableFn = int (*)(int, bool);

struct TwoColumnCase {
  const char* name;
  TableFn fn;
  int normal[8];
  int wide[8];
};

TEST(GuidanceTablesTest, TwoColumnTables) {
  const TwoColumnCase tables[] = {
      {"FirstWindowHigh", GuidanceTables::FirstWindowHigh, {2400, 749, 549, -1, -1, -1, -1, -1},
       {3600, 749, 749, 749, 749, 749, 749, 749}},
      {"SecondWindowHigh", GuidanceTables::SecondWindowHigh, {1049, 425, 325, 325, 225, 170, 170, 125},
       {1649, 335, 335, 335, 335, 335, 335, 335}},
      {"ThirdWindowHigh", GuidanceTables::ThirdWindowHigh, {125, 90, 65, 45, 40, 25, 25, 25},
       {-1, -1, -1, -1, -1, -1, -1, -1}},
      {"MatchDistance", GuidanceTables::MatchDistance, {65, 65, 55, 55, 45, 45, 40, 40},
       {465, 465, 455, 355, 345, 345, 340, 340}},
      {"FollowDistance", GuidanceTables::FollowDistance, {65, 65, 55, 55, 40, 40, 35, 35},
       {465, 465, 455, 355, 340, 340, 335, 335}},
      {"FirstWindowLow", GuidanceTables::FirstWindowLow, {1500, 480, 430, -1, -1, -1, -1, -1},
       {1699, 480, 480, 480, 480, 480, 480, 480}},
      {"SecondWindowLow", GuidanceTables::SecondWindowLow, {200, 100, 100, 100, 50, 50, 50, 50},
       {299, 100, 100, 100, 100, 100, 100, 100}},
      {"ThirdWindowLow", GuidanceTables::ThirdWindowLow, {0, 0, 0, 0, 0, 0, 0, 0},
       {-1, -1, -1, -1, -1, -1, -1, -1}},
  };
  for (const TwoColumnCase& t : tables) {
    for (int c = 0; c < 8; ++c) {
      SCOPED_TRACE(testing::Message() << t.name << " class " << c);
      EXPECT_EQ(t.fn(c, false), t.normal[c]);
      EXPECT_EQ(t.fn(c, true), t.wide[c]);
    }
    // A class outside 0..7 reads class 7 rather than memory beyond the table.
    EXPECT_EQ(t.fn(8, false), t.normal[7]) << t.name;
    EXPECT_EQ(t.fn(-1, true), t.wide[7]) << t.name;
  }
}

TEST(GuidanceTablesTest, OneColumnTables) {
  const int reaction[8] = {200, 15, 15, 15, 15, 15, 15, 15};
  const int far[8] = {6000, 1600, 1200, 450, 340, 340, 340, 250};
  const int side[8] = {45, 25, 25, 15, 15, 15, 10, 10};
  const int gap[8] = {1500, 480, 350, 280, 150, 105, 105, 105};
  for (int c = 0; c < 8; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(GuidanceTables::ReactionBase(c), reaction[c]);
    EXPECT_EQ(GuidanceTables::FarLimit(c), far[c]);
    EXPECT_EQ(GuidanceTables::SideRoadMinimum(c), side[c]);
    EXPECT_EQ(GuidanceTables::FollowUpGap(c), gap[c]);
  }
}

TEST(GuidanceTablesTest, Windows) {
  // The first window of class 3 without the flag is -1..-1: it contains nothing, not even -1.
  const int low = GuidanceTables::FirstWindowLow(3, false);
  const int high = GuidanceTables::FirstWindowHigh(3, false);
  EXPECT_FALSE(GuidanceTables::WindowContains(low, high, -1));
  EXPECT_FALSE(GuidanceTables::WindowContains(low, high, 0));
  EXPECT_TRUE(GuidanceTables::WindowContains(1500, 2400, 1500));
  EXPECT_TRUE(GuidanceTables::WindowContains(1500, 2400, 2400));
  EXPECT_FALSE(GuidanceTables::WindowContains(1500, 2400, 2401));
  EXPECT_TRUE(GuidanceTables::WindowContains(0, 125, 0));
}

TEST(GuidanceTablesTest, DerivedValues) {
  EXPECT_EQ(GuidanceTables::GetLegDelay(0, 100), 55);
  EXPECT_EQ(GuidanceTables::GetLegDelay(1, 100), 55);
  EXPECT_EQ(GuidanceTables::GetLegDelay(2, 100), 35);
  EXPECT_EQ(GuidanceTables::GetLegDelay(3, 7), 11);
  EXPECT_EQ(GuidanceTables::GetLegDelay(5, 100), 45);
  EXPECT_EQ(GuidanceTables::FinalThreshold(50), 30);
  EXPECT_EQ(GuidanceTables::FinalThreshold(51), 30);
  EXPECT_EQ(GuidanceTables::GetRangeLimit(true), 949);
  EXPECT_EQ(GuidanceTables::GetRangeLimit(false), 249);
  EXPECT_EQ(GuidanceTables::GetMatchThreshold(true, false), 30);
  EXPECT_EQ(GuidanceTables::GetMatchThreshold(true, true), 55);
  EXPECT_EQ(GuidanceTables::GetMatchThreshold(false, true), 80);
  EXPECT_EQ(GuidanceTables::GetMatchThreshold(false, false), 55);
  EXPECT_EQ(GuidanceTables::Double(60), 120);
  EXPECT_EQ(GuidanceTables::Double(-3), -6);
}

TEST(GuidanceTablesTest, DistanceCodes) {
  struct Case {
    int distance;
    int code;
  } cases[] = {{0, 1},       {49, 1},      {50, 3},      {74, 3},      {75, 4},      {189, 5},    {190, 6},
               {274, 6},     {275, 8},     {374, 8},     {375, 9},     {575, 11},    {974, 14},   {975, 15},
               {1350, 15},   {1351, 20},   {2350, 25},   {2850, 26},   {3750, 27},   {4750, 28},  {5750, 29},
               {6770, 30},   {7770, 31},   {8780, 32},   {9790, 33},   {10750, 34},  {10751, 53}, {500000, 53},
               {-5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    EXPECT_EQ(GuidanceTables::DistanceCode(c.distance, 0), c.code);
  }
  EXPECT_EQ(GuidanceTables::DistanceCode(10, 58), 58);
  EXPECT_EQ(GuidanceTables::DistanceCode(99999, 58), 58);
}

}  // namespace
