// The manoeuvre record: exit counts of roundabouts and the manoeuvre code table.
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>

#include "routing/ManoeuvreSignal.h"

namespace {

// Sets one bit per sector, so Arms({0, 8}) is 0x1 | 0x100 = 0x101. Sectors must lie in 0 to 15,
// because the cast back to 16 bits drops a higher bit. Naming a sector twice changes nothing.
std::uint16_t Arms(std::initializer_list<int> sectors) {
  std::uint16_t mask = 0;
  for (int s : sectors) mask = static_cast<std::uint16_t>(mask | (1u << s));
  return mask;
}

// The type and exit fields are plain ints so that a row can hold values wider than the record
// uses, such as type 257.
struct CodeCase {
  const char* what;
  int type;
  int exit;
  std::uint16_t arms;
  int code;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing row with it. The stream
// goes back to decimal afterwards, or later numbers would come out in hex.
void PrintTo(const CodeCase& c, std::ostream* os) {
  *os << c.what << " (type " << c.type << ", exit " << c.exit << ", arms 0x" << std::hex << c.arms << std::dec << ")";
}

class ManoeuvreCodeTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(ManoeuvreCodeTest, GetCode) {
  const CodeCase& c = GetParam();
  ManoeuvreSignal m;
  // An unset record answers 0, which is also the code for straight on, so without this line some
  // rows would pass for the wrong reason.
  m.isSet = 1;
  m.junction.junctionType = c.type;
  m.junction.exitSector = static_cast<std::uint16_t>(c.exit);
  m.junction.armMask = c.arms;
  EXPECT_EQ(m.GetCode(), c.code) << c.what;
}

// Rows with the same exit but other arms show that the neighbours count: exit 9 is a bear right
// (1) beside arm 12, but a turn (2) when alone on its side. Mask 641 is 512 + 128 + 1, arms 0, 7
// and 9; 643 adds arm 1 and so is no fork. Roundabout codes are 9 plus the counted exits: arms 8
// and 12 give 11. Type 4 gives 10 plus the arms between the exit and its limit: exit 9 with arms
// 10 and 11 gives 12.
const CodeCase kCodeCases[] = {
    {"straight on", 1, 8, Arms({0, 8}), 0},
    {"bear right 9", 1, 9, Arms({0, 8, 9, 12}), 1},
    {"bear right 10", 1, 10, Arms({0, 8, 10, 12}), 1},
    {"sector 9 alone on its side: turn", 1, 9, Arms({0, 9}), 2},
    {"turn right 11", 1, 11, Arms({0, 11}), 2},
    {"turn right 13", 16, 13, Arms({0, 13}), 2},
    {"sharp right 14", 1, 14, Arms({0, 14}), 3},
    {"sharp right 15", 1, 15, Arms({0, 15}), 3},
    {"sharp left 1", 1, 1, Arms({0, 1}), 4},
    {"sharp left 2", 1, 2, Arms({0, 2}), 4},
    {"turn left 3", 1, 3, Arms({0, 3}), 5},
    {"turn left 5", 1, 5, Arms({0, 5, 8}), 5},
    {"bear left 6 with another left arm", 1, 6, Arms({0, 4, 6, 8}), 6},
    {"sector 6 alone on its side: turn", 1, 6, Arms({0, 6, 8}), 5},
    {"bear left 7 with another left arm", 1, 7, Arms({0, 3, 7}), 6},
    {"turning back", 1, 0, Arms({0, 8}), 7},
    {"fork left (mask 641)", 1, 7, 641, 28},
    {"fork right (mask 641)", 1, 9, 641, 29},
    {"mask 643 is no fork", 1, 7, 643, 6},
    {"exit sector beyond 15", 1, 16, Arms({0}), 33},
    {"roundabout 2: arms 8 and 12 from exit 8", 2, 8, Arms({4, 8, 12}), 11},
    {"roundabout 3: exit 0 counts 12, 8, 4 plus 1", 3, 0, Arms({0, 4, 8, 12}), 13},
    {"roundabout 3: from exit 8 down", 3, 8, Arms({4, 8, 12}), 11},
    {"roundabout without exits", 2, 13, Arms({4, 8}), 33},
    {"no junction", 0, 8, Arms({0, 8}), 33},
    {"counted junction, exit 9, arms 10 and 11", 4, 9, Arms({0, 9, 10, 11}), 12},
    {"counted junction, exit 8, arms above up to 11", 4, 8, Arms({0, 8, 9, 10, 11, 12}), 13},
    {"counted junction, exit 10, nothing above", 4, 10, Arms({0, 10, 12}), 10},
    {"counted junction, exit 3, arms 1 and 2 below", 4, 3, Arms({1, 2, 3}), 12},
    {"counted junction, exit 6", 4, 6, Arms({0, 6}), 25},
    {"counted junction, exit 12", 4, 12, Arms({0, 12}), 10},
    {"special junction", 5, 3, Arms({0, 3}), 26},
    {"unknown type", 7, 3, Arms({0, 3}), 0},
    {"type read as a byte (257 = 1)", 257, 3, Arms({0, 3}), 5},
    {"type read as a byte (256 = 0)", 256, 8, Arms({0, 8}), 33},
};

INSTANTIATE_TEST_SUITE_P(Table, ManoeuvreCodeTest, ::testing::ValuesIn(kCodeCases));

// A set record of type 0 gives 33 in the table, so the 0 here comes from the record being unset
// and not from its type.
TEST(ManoeuvreSignalTest, UnsetRecordGivesZero) {
  ManoeuvreSignal m;
  m.junction.junctionType = 0;
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_FALSE(m.IsSet());
  EXPECT_EQ(m.GetCode(), 0);
}

TEST(ManoeuvreSignalTest, CountedJunctionCountsStopAtTheirLimits) {
  ManoeuvreSignal m;
  m.isSet = 1;
  m.junction.junctionType = 4;
  m.junction.exitSector = 4;  // counts bits 1..3
  m.junction.armMask = Arms({1, 2, 3});
  // Three arms lie below exit 4, so 10 + 3.
  EXPECT_EQ(m.GetCode(), 13);
  m.junction.exitSector = 9;
  m.junction.armMask = Arms({10, 11, 12, 13});  // only up to bit 11
  // Arms 10 and 11 count, 12 and 13 do not: 10 + 2.
  EXPECT_EQ(m.GetCode(), 12);
}

TEST(ManoeuvreLanesTest, ArmBitsAndExitCounts) {
  ManoeuvreLanes lanes;
  lanes.SetArmBit(4);
  lanes.SetArmBit(16);  // ignored
  lanes.SetArmBit(-1);  // ignored
  // Comparing the whole mask proves that the two ignored calls set no other bit either.
  EXPECT_EQ(lanes.armMask, Arms({4}));
  EXPECT_TRUE(lanes.HasArm(4));
  EXPECT_FALSE(lanes.HasArm(16));
  // The -1 keeps "not a roundabout" apart from a roundabout that has 0 exits to count, as checked
  // below.
  EXPECT_EQ(lanes.CountExits(), -1);  // not a roundabout
  lanes.junctionType = 2;
  lanes.exitSector = 4;
  // The count includes the exit's own sector. From exit 5 upwards arm 4 is out of reach, which
  // gives the 0 below.
  EXPECT_EQ(lanes.CountExits(), 1);
  lanes.exitSector = 5;
  EXPECT_EQ(lanes.CountExits(), 0);
}

TEST(ManoeuvreLanesTest, AssignCopiesLaneItems) {
  ManoeuvreLanes a;
  a.junctionType = 1;
  a.exitSector = 11;
  a.armMask = Arms({0, 11});
  a.point = MapPoint(7, 9);
  a.AddLaneItem({1, 2, 3});
  a.AddLaneItem({4, 5, 6});
  ManoeuvreLanes b;
  // The target starts with an item of its own, so an Assign that appended instead of replacing
  // would end with three items.
  b.AddLaneItem({9, 9, 9});
  b.Assign(a);
  EXPECT_EQ(b.junctionType, 1);
  EXPECT_EQ(b.exitSector, 11);
  EXPECT_EQ(b.armMask, a.armMask);
  EXPECT_EQ(b.point, MapPoint(7, 9));
  ASSERT_EQ(b.GetLaneItems().size(), 2u);
  EXPECT_EQ(b.GetLaneItems()[1], (ManoeuvreLaneItem{4, 5, 6}));
  a.ClearLaneItems();
  EXPECT_TRUE(b.HasLaneItems());  // a copy, not shared
  // Assigning a record to itself must not empty the list before reading it.
  b.Assign(b);
  EXPECT_EQ(b.GetLaneItems().size(), 2u);
}

}  // namespace
