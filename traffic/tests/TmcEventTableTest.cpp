/*
 * Checks the built table that turns an event code into a main type, a second type and a default
 * quantity, with 0 for none. Chosen rows pin single codes, a pass over the whole code range tests
 * the rules between the fields and the totals, and a last test follows runs of neighbouring codes.
 * Each test builds its own table and reads it through At, so they share no state.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "traffic/tmc/TmcEventTable.h"

namespace {

TEST(TmcEventTableTest, TheTellingRows) {
  struct Row {
    int code;
    int mainType;
    int secondType;
    int quantity;
  };
  const Row rows[] = {
      {1, 13, 0, 0},    {2, 2, 0, 0},     {51, 21, 20, 0},   {57, 0, 0, 0},     {101, 1, 0, 0},
      {102, 1, 0, 1},   {103, 1, 0, 2},   {104, 1, 0, 4},    {105, 1, 0, 6},    {106, 1, 0, 10},
      {108, 2, 0, 0},   {115, 3, 0, 0},   {129, 1, 0, 3},    {139, 1, 7, 0},    {200, 9, 54, 0},
      {277, 22, 56, 0}, {401, 14, 0, 0},  {406, 16, 0, 0},   {407, 17, 0, 0},   {408, 18, 0, 0},
      {410, 14, 1, 0},  {415, 14, 1, 10}, {416, 14, 4, 0},   {500, 20, 0, 0},   {555, 20, 3, 0},
      {556, 20, 1, 0},  {665, 14, 0, 0},  {701, 21, 0, 0},   {901, 22, 0, 0},   {946, 22, 19, 0},
      {1001, 30, 0, 0}, {1017, 32, 11, 0}, {1134, 39, 47, 0}, {1501, 52, 0, 0},  {1517, 52, 1, 0},
      {1825, 6, 55, 0}, {1961, 62, 0, 0}, {2000, 45, 14, 0}, {2006, 19, 0, 0},  {2007, 19, 0, 0},
  };
  const TmcEventTable table;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    const TmcEventTableEntry& e = table.At(r.code);
    EXPECT_EQ(e.mainType, r.mainType);
    EXPECT_EQ(e.secondType, r.secondType);
    EXPECT_EQ(e.defaultQuantity, r.quantity);
  }
}

// One pass tests the entries and gathers the totals compared after the loop, so adding or removing
// an assignment means changing those totals too.
TEST(TmcEventTableTest, EveryEntryKeepsTheValueRules) {
  const TmcEventTable table;
  // 7 and 8 are allowed here but refused as main types below: code 139 has main type 1 and second
  // type 7.
  const std::set<int> secondTypes{1, 2, 3, 4, 5, 7, 8, 11, 14, 15, 19, 20, 47, 54, 55, 56};
  const std::set<int> quantities{1, 2, 3, 4, 6, 10};
  std::set<int> mainTypes;
  int withMain = 0, withSecond = 0, withQuantity = 0, highest = 0;
  for (int code = 0; code < TmcEventTable::kSize; ++code) {
    SCOPED_TRACE(code);
    const TmcEventTableEntry& e = table.At(code);
    if (e.mainType != 0) {
      ++withMain;
      // Codes rise through the loop, so the last write leaves the highest code that has a main
      // type.
      highest = code;
      mainTypes.insert(e.mainType);
      EXPECT_GE(e.mainType, 1);
      EXPECT_LE(e.mainType, TmcEventTable::kTypeCount);
      EXPECT_NE(e.mainType, 7);
      EXPECT_NE(e.mainType, 8);
      // This holds one way only: these types must lie in the two code ranges, but a code in the
      // ranges may have another type.
      if (e.mainType >= 16 && e.mainType <= 18) {
        EXPECT_TRUE((code >= 406 && code <= 408) || (code >= 471 && code <= 477));
      }
    } else {
      EXPECT_EQ(e.secondType, 0) << "a second type only beside a main type";
      EXPECT_EQ(e.defaultQuantity, 0);
    }
    if (e.secondType != 0) {
      ++withSecond;
      EXPECT_EQ(secondTypes.count(e.secondType), 1u) << e.secondType;
    }
    if (e.defaultQuantity != 0) {
      ++withQuantity;
      EXPECT_EQ(quantities.count(e.defaultQuantity), 1u) << int{e.defaultQuantity};
    }
  }
  EXPECT_EQ(table.At(0).mainType, 0);
  // Codes past either end answer an entry without a main type instead of failing.
  EXPECT_EQ(table.At(2048).mainType, 0);
  EXPECT_EQ(table.At(-1).mainType, 0);
  EXPECT_EQ(highest, 2007);
  EXPECT_EQ(mainTypes.size(), 68u) << "every type but 7 and 8 is the main type of some code";
  std::printf("event table: %d codes with a main type, %d with a second type, %d with a default quantity\n",
              withMain, withSecond, withQuantity);
  // The sizes of the whole event list's assignment.
  EXPECT_EQ(withMain, 1139);
  EXPECT_EQ(withSecond, 599);
  EXPECT_EQ(withQuantity, 180);
  RecordProperty("mainTypes", withMain);
  RecordProperty("secondTypes", withSecond);
  RecordProperty("defaultQuantities", withQuantity);
}

TEST(TmcEventTableTest, FamiliesAndSeries) {
  const TmcEventTable table;
  // An event, then the same event for the quantities 1, 2, 4, 6 and 10.
  for (const int first : {101, 108, 115, 410, 701 + 1}) {
    SCOPED_TRACE(first);
    const int quantities[6] = {0, 1, 2, 4, 6, 10};
    // The offset from the first code picks the quantity: 104 is 101 + 3 and takes quantities[3],
    // which is 4.
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(table.At(first + i).mainType, table.At(first).mainType);
      EXPECT_EQ(table.At(first + i).secondType, table.At(first).secondType);
      EXPECT_EQ(table.At(first + i).defaultQuantity, quantities[i]);
    }
  }
  // Lanes closed with stationary, heavy, queuing, free-flowing and slow traffic, then delays.
  const int seconds[8] = {1, 4, 2, 5, 3, 55, 3, 55};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(table.At(1820 + i).mainType, 6);
    EXPECT_EQ(table.At(1820 + i).secondType, seconds[i]);
  }
}

}  // namespace
