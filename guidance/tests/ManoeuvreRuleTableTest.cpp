// The rule table's sequences per junction type and the filter rules' weight tables.
#include <gtest/gtest.h>

#include <vector>

#include "guidance/context/ManoeuvreRuleTable.h"
#include "guidance/context/ManoeuvreWeights.h"
#include "support/GuidanceStubs.h"

namespace {

// A table with a rule in every named slot (2, 4 and 5 stay empty, as in the engine).
struct FullTable {
  StubComponents components;
};

// The slots a junction type runs after slot 0, walking the table as the context does.
std::vector<int> WalkSequence(ManoeuvreRuleTable& table, int junctionType) {
  std::vector<int> slots;
  ManoeuvreRule* rule = nullptr;
  bool found = table.Start(junctionType, 0, &rule);
  for (;;) {
    while (!found) {
      // The pass is read back from the table, so Start() has to store it even when it finds no
      // rule. If a failed start of pass 2 left it at 1, this loop would ask for pass 2 for ever.
      int pass = table.GetPass();
      if (!ManoeuvreRuleTable::NextPass(&pass)) return slots;
      found = table.Start(junctionType, pass, &rule);
    }
    slots.push_back(rule->GetId());
    found = table.Next(&rule);
  }
}

TEST(ManoeuvreRuleTableTest, EachJunctionTypeRunsItsSequence) {
  FullTable full;
  // One table serves all the cases, so each Start() must also clear what the previous walk left
  // behind.
  ManoeuvreRuleTable table(&full.components);
  const std::vector<int> ordinary = {1, 3, 8, 11, 7};
  const std::vector<int> turn = {3, 11, 7};
  const std::vector<int> roundabout = {6, 7};
  struct Case {
    int type;
    std::vector<int> slots;
  } cases[] = {
      {0, ordinary},  {1, ordinary},  {2, turn},      {3, roundabout}, {4, roundabout},
      {5, ordinary},  {6, ordinary},  {7, ordinary},  {8, ordinary},   {9, ordinary},
      {10, ordinary}, {11, turn},     {12, turn},     {13, {}},        {200, {}},
      {-1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(WalkSequence(table, c.type), c.slots);
  }
}

TEST(ManoeuvreRuleTableTest, RulesAreMadeInSlotOrderAndEmptySlotsStayEmpty) {
  FullTable full;
  ManoeuvreRuleTable table(&full.components);
  for (int slot = 0; slot < ManoeuvreRuleTable::kSlotCount; ++slot) {
    SCOPED_TRACE(slot);
    ManoeuvreRule* rule = nullptr;
    const bool named = ManoeuvreRuleTable::SlotName(slot) != nullptr;
    // The return value and the pointer must agree: a slot without a name reports false and leaves
    // the rule null.
    EXPECT_EQ(table.RuleAtSlot(slot, &rule), named);
    EXPECT_EQ(rule != nullptr, named);
    if (rule != nullptr) {
      EXPECT_EQ(rule->GetId(), slot);
    }
  }
  ManoeuvreRule* rule = nullptr;
  EXPECT_FALSE(table.RuleAtSlot(12, &rule));
  EXPECT_FALSE(table.RuleAtSlot(-1, &rule));
  EXPECT_STREQ(ManoeuvreRuleTable::SlotName(0), "CalculateManoeuvreType");
  EXPECT_STREQ(ManoeuvreRuleTable::SlotName(6), "CalcRDBBasics");
  EXPECT_STREQ(ManoeuvreRuleTable::SlotName(11), "RuleTrajectoryPrediction");
}

TEST(ManoeuvreRuleTableTest, StepsAndPassesStopAtTheirEnds) {
  FullTable full;
  ManoeuvreRuleTable table(&full.components);
  ManoeuvreRule* rule = nullptr;
  // Idle until the first start.
  EXPECT_EQ(table.GetStep(), 12);
  EXPECT_EQ(table.GetPass(), 3);
  EXPECT_FALSE(table.Next(&rule));
  EXPECT_EQ(table.CurrentSlot(), 12);

  // Passes run from 0 to 2; 3 is the idle value and cannot be started.
  EXPECT_FALSE(table.Start(1, 3, &rule));
  ASSERT_TRUE(table.Start(1, 2, &rule));
  EXPECT_EQ(rule->GetId(), 8);
  ASSERT_TRUE(table.Next(&rule));
  EXPECT_EQ(rule->GetId(), 11);
  ASSERT_TRUE(table.Next(&rule));
  EXPECT_EQ(rule->GetId(), 7);
  // Past the last rule of pass 2 nothing follows, however often it is asked.
  for (int i = 0; i < 15; ++i) {
    EXPECT_FALSE(table.Next(&rule));
    // The pointer still held the rule of slot 7 before the first of these calls, so a failing
    // Next() has to clear it.
    EXPECT_EQ(rule, nullptr);
  }
  int pass = 2;
  EXPECT_FALSE(ManoeuvreRuleTable::NextPass(&pass));
  pass = 1;
  EXPECT_TRUE(ManoeuvreRuleTable::NextPass(&pass));
  EXPECT_EQ(pass, 2);
}

// With no components each pass fails to start, and the walk must still end, with an empty list.
TEST(ManoeuvreRuleTableTest, ATableWithoutRulesYieldsNone) {
  ManoeuvreRuleTable table(nullptr);
  EXPECT_EQ(WalkSequence(table, 1), std::vector<int>{});
  EXPECT_EQ(table.GetRule(0), nullptr);
}

// The order of the pair matters: (0, 1) weighs 40 but (1, 0) only 5. Equal classes give 29, and a
// class outside 0 to 7 gives 0.
TEST(ManoeuvreWeightsTest, RoadClassPairWeight) {
  struct Case {
    int a, b, weight;
  } cases[] = {
      {0, 0, 29}, {7, 7, 29}, {1, 0, 5}, {7, 0, 2}, {0, 1, 40}, {0, 7, 60}, {5, 7, 50},
      {6, 7, 40}, {7, 6, 5},  {2, 4, 50}, {8, 0, 0}, {0, 8, 0}, {-1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << "," << c.b);
    EXPECT_EQ(RoadClassPairWeight(c.a, c.b), c.weight);
  }
}

// Values past the tables fall back differently: 17 and 255 still give a class weight of 10 but a
// minor limit of 0. Angle weights jump at 500, 700 and 900 and also climb inside the middle bands,
// as from 15 at 500 to 17 at 699.
TEST(ManoeuvreWeightsTest, ClassAndAngleWeights) {
  struct Case {
    int value, roadClass, minorLimit;
  } classes[] = {
      {0, 5, 1},  {1, 5, 2},   {2, 7, 4},  {3, 8, 4},  {4, 10, 5}, {5, 10, 6},
      {7, 10, 7}, {8, 10, 29}, {9, 10, 5}, {16, 10, 40}, {17, 10, 0}, {255, 10, 0},
  };
  for (const Case& c : classes) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(RoadClassWeight(c.value), c.roadClass);
    EXPECT_EQ(MinorClassLimit(c.value), c.minorLimit);
  }
  struct Angle {
    int tenths, weight;
  } angles[] = {
      {0, 10},   {150, 10}, {499, 10}, {500, 15}, {699, 17},
      {700, 21}, {899, 24}, {900, 26}, {1800, 26},
  };
  for (const Angle& a : angles) {
    SCOPED_TRACE(a.tenths);
    EXPECT_EQ(AngleBandWeight(a.tenths), a.weight);
  }
}

// Directions run clockwise from the positive y axis. The search gives 44 for a diagonal, not 45,
// and the other quadrants mirror it: 180 - 44 = 136, 180 + 44 = 224 and 360 - 44 = 316. A zero
// vector gives 90, the same as due east.
TEST(DirectionFromVectorTest, QuadrantsAndAxes) {
  struct Case {
    int dx, dy, degrees;
  } cases[] = {
      {1, 1, 44},   {1, -1, 136}, {-1, -1, 224}, {-1, 1, 316}, {0, 5, 0},   {5, 0, 90},
      {0, 0, 90},   {0, -5, 180}, {-5, 0, 270},
      {1, 10000, 3},  // the coarse search never goes below index 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    EXPECT_EQ(DirectionFromVector(c.dx, c.dy), c.degrees);
  }
}

}  // namespace
