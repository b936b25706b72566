// The guidance tuning tables as tables, and their derived values.
#include <gtest/gtest.h>

#include <vector>

#include "routing/GuidanceTables.h"

namespace {

using TableFn = int (*)(int, bool);

struct Window {
  int low;
  int high;
  bool Present() const { return low != -1 || high != -1; }
};

// The three announcement windows of a class, the farthest first.
std::vector<Window> WindowsOf(int roadClass, bool wide) {
  return {{GuidanceTables::FirstWindowLow(roadClass, wide), GuidanceTables::FirstWindowHigh(roadClass, wide)},
          {GuidanceTables::SecondWindowLow(roadClass, wide), GuidanceTables::SecondWindowHigh(roadClass, wide)},
          {GuidanceTables::ThirdWindowLow(roadClass, wide), GuidanceTables::ThirdWindowHigh(roadClass, wide)}};
}

// The windows of a class are announced one after the other as the manoeuvre comes nearer: each
// window is absent at both ends or an interval of distances, and each lies wholly beyond the next.
// The second window, whose upper end is also the announcement range, is always there.
TEST(GuidanceTablesTest, TheWindowsOfAClassFollowOneAnotherWithoutOverlap) {
  for (const bool wide : {false, true}) {
    for (int c = 0; c < 8; ++c) {
      SCOPED_TRACE(testing::Message() << "class " << c << (wide ? " wide" : ""));
      const std::vector<Window> windows = WindowsOf(c, wide);
      EXPECT_TRUE(windows[1].Present());
      const Window* nearer = nullptr;
      for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (!it->Present()) {
          EXPECT_EQ(it->low, -1);
          EXPECT_EQ(it->high, -1);
          continue;
        }
        EXPECT_GE(it->low, 0);
        EXPECT_LE(it->low, it->high);
        if (nearer != nullptr) {
          EXPECT_LT(nearer->high, it->low);
        }
        nearer = &*it;
      }
    }
  }
}

// A faster road (a lower class) never gets a shorter distance than a slower one; the wide
// tolerance matches and follows farther, and following stays within the matching distance.
TEST(GuidanceTablesTest, FasterRoadsAndWideToleranceReachFarther) {
  struct Table {
    const char* name;
    TableFn fn;
  };
  // The one-column tables read the same in both columns.
  const Table byClass[] = {{"SecondWindowHigh", GuidanceTables::SecondWindowHigh},
                           {"ThirdWindowHigh", GuidanceTables::ThirdWindowHigh},
                           {"MatchDistance", GuidanceTables::MatchDistance},
                           {"FollowDistance", GuidanceTables::FollowDistance},
                           {"FarLimit", [](int c, bool) { return GuidanceTables::FarLimit(c); }},
                           {"SideRoadMinimum", [](int c, bool) { return GuidanceTables::SideRoadMinimum(c); }},
                           {"FollowUpGap", [](int c, bool) { return GuidanceTables::FollowUpGap(c); }},
                           {"ReactionBase", [](int c, bool) -> int { return GuidanceTables::ReactionBase(c); }}};
  for (const Table& t : byClass) {
    for (const bool wide : {false, true}) {
      for (int c = 1; c < 8; ++c) {
        SCOPED_TRACE(testing::Message() << t.name << " class " << c << (wide ? " wide" : ""));
        EXPECT_LE(t.fn(c, wide), t.fn(c - 1, wide));
      }
    }
  }
  for (int c = 0; c < 8; ++c) {
    SCOPED_TRACE(c);
    EXPECT_GT(GuidanceTables::MatchDistance(c, true), GuidanceTables::MatchDistance(c, false));
    EXPECT_GT(GuidanceTables::FollowDistance(c, true), GuidanceTables::FollowDistance(c, false));
    for (const bool wide : {false, true}) {
      EXPECT_LE(GuidanceTables::FollowDistance(c, wide), GuidanceTables::MatchDistance(c, wide));
    }
    // A follow-up is attached only to a manoeuvre that is not dropped as too far.
    EXPECT_LE(GuidanceTables::FollowUpGap(c), GuidanceTables::FarLimit(c));
  }
}

// The figures themselves: the relations above hold for many tables that would announce at the
// wrong distance, so each table is checked value by value as well.
TEST(GuidanceTablesTest, TheTablesHoldTheirFigures) {
  struct Table {
    const char* name;
    TableFn fn;
    int normal[8];
    int wide[8];  // the column of a segment with the wide tolerance; a one-column table repeats it
  };
  const Table tables[] = {
      {"FirstWindowHigh", GuidanceTables::FirstWindowHigh, {2400, 749, 549, -1, -1, -1, -1, -1},
       {3600, 749, 749, 749, 749, 749, 749, 749}},
      {"SecondWindowHigh", GuidanceTables::SecondWindowHigh, {1049, 425, 325, 325, 225, 170, 170, 125},
       {1649, 335, 335, 335, 335, 335, 335, 335}},
      {"ThirdWindowHigh", GuidanceTables::ThirdWindowHigh, {125, 90, 65, 45, 40, 25, 25, 25},
       {-1, -1, -1, -1, -1, -1, -1, -1}},
      {"FirstWindowLow", GuidanceTables::FirstWindowLow, {1500, 480, 430, -1, -1, -1, -1, -1},
       {1699, 480, 480, 480, 480, 480, 480, 480}},
      {"SecondWindowLow", GuidanceTables::SecondWindowLow, {200, 100, 100, 100, 50, 50, 50, 50},
       {299, 100, 100, 100, 100, 100, 100, 100}},
      {"ThirdWindowLow", GuidanceTables::ThirdWindowLow, {0, 0, 0, 0, 0, 0, 0, 0},
       {-1, -1, -1, -1, -1, -1, -1, -1}},
      {"MatchDistance", GuidanceTables::MatchDistance, {65, 65, 55, 55, 45, 45, 40, 40},
       {465, 465, 455, 355, 345, 345, 340, 340}},
      {"FollowDistance", GuidanceTables::FollowDistance, {65, 65, 55, 55, 40, 40, 35, 35},
       {465, 465, 455, 355, 340, 340, 335, 335}},
      {"ReactionBase", [](int c, bool) -> int { return GuidanceTables::ReactionBase(c); },
       {200, 15, 15, 15, 15, 15, 15, 15}, {200, 15, 15, 15, 15, 15, 15, 15}},
      {"FarLimit", [](int c, bool) { return GuidanceTables::FarLimit(c); },
       {6000, 1600, 1200, 450, 340, 340, 340, 250}, {6000, 1600, 1200, 450, 340, 340, 340, 250}},
      {"SideRoadMinimum", [](int c, bool) { return GuidanceTables::SideRoadMinimum(c); },
       {45, 25, 25, 15, 15, 15, 10, 10}, {45, 25, 25, 15, 15, 15, 10, 10}},
      {"FollowUpGap", [](int c, bool) { return GuidanceTables::FollowUpGap(c); },
       {1500, 480, 350, 280, 150, 105, 105, 105}, {1500, 480, 350, 280, 150, 105, 105, 105}},
  };
  for (const Table& t : tables) {
    for (int c = 0; c < 8; ++c) {
      SCOPED_TRACE(testing::Message() << t.name << " class " << c);
      EXPECT_EQ(t.fn(c, false), t.normal[c]);
      EXPECT_EQ(t.fn(c, true), t.wide[c]);
    }
  }
}

// A class outside 0..7 reads class 7 rather than memory beyond the tables.
TEST(GuidanceTablesTest, AClassOutsideTheTablesReadsClassSeven) {
  const TableFn twoColumns[] = {GuidanceTables::FirstWindowHigh, GuidanceTables::SecondWindowHigh,
                                GuidanceTables::ThirdWindowHigh, GuidanceTables::FirstWindowLow,
                                GuidanceTables::SecondWindowLow, GuidanceTables::ThirdWindowLow,
                                GuidanceTables::MatchDistance,   GuidanceTables::FollowDistance};
  for (const TableFn fn : twoColumns) {
    for (const int c : {8, -1, 100}) {
      EXPECT_EQ(fn(c, false), fn(7, false)) << c;
      EXPECT_EQ(fn(c, true), fn(7, true)) << c;
    }
  }
  for (const int c : {8, -1}) {
    EXPECT_EQ(GuidanceTables::ReactionBase(c), GuidanceTables::ReactionBase(7));
    EXPECT_EQ(GuidanceTables::FarLimit(c), GuidanceTables::FarLimit(7));
    EXPECT_EQ(GuidanceTables::SideRoadMinimum(c), GuidanceTables::SideRoadMinimum(7));
    EXPECT_EQ(GuidanceTables::FollowUpGap(c), GuidanceTables::FollowUpGap(7));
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
