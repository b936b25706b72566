/*
 * Owns the rules and keeps a position of junction type, pass and step, which the constant
 * sequences translate into a slot and so into a rule. Start sets the position and Next moves it
 * one step on; both answer false when there is no rule there, and the caller then picks the next
 * pass with NextPass and calls Start again.
 */
#include "guidance/context/ManoeuvreRuleTable.h"

#include "guidance/context/GuidanceComponents.h"
#include "guidance/context/ManoeuvreRule.h"

namespace {
constexpr int E = ManoeuvreRuleTable::kEndOfPass;

// Slot sequences per pass. Every entry after a pass's end is an end as well, so that stepping past
// it can never reach slot 0 again.
constexpr int kTurnSequence[3][12] = {
    {E, E, E, E, E, E, E, E, E, E, E, E},
    {3, E, E, E, E, E, E, E, E, E, E, E},
    {11, 7, E, E, E, E, E, E, E, E, E, E},
};
constexpr int kRoundaboutSequence[3][12] = {
    {E, E, E, E, E, E, E, E, E, E, E, E},
    {6, E, E, E, E, E, E, E, E, E, E, E},
    {7, E, E, E, E, E, E, E, E, E, E, E},
};
constexpr int kJunctionSequence[3][12] = {
    {1, E, E, E, E, E, E, E, E, E, E, E},
    {3, E, E, E, E, E, E, E, E, E, E, E},
    {8, 11, 7, E, E, E, E, E, E, E, E, E},
};

constexpr const char* kSlotNames[ManoeuvreRuleTable::kSlotCount] = {
    "CalculateManoeuvreType", "FilterDrawingCategoryStar", nullptr, "CalculateStarBasics",
    nullptr, nullptr, "CalcRDBBasics", "RuleCreateMan", "FilterStraightOn", "CreateLegs",
    "IndicateError", "RuleTrajectoryPrediction"};
}  // namespace

const char* ManoeuvreRuleTable::SlotName(int slot) {
  if (slot < 0 || slot >= kSlotCount) return nullptr;
  return kSlotNames[slot];
}

ManoeuvreRuleTable::ManoeuvreRuleTable(GuidanceComponents* components) {
  if (components == nullptr) return;
  for (int slot = 0; slot < kSlotCount; ++slot) rules_[slot] = components->CreateRule(slot, this);
}

ManoeuvreRuleTable::~ManoeuvreRuleTable() {
  // Rules go in ascending slot order, so a rule's destructor must not use a rule of a lower slot
  // that it looked up while it was made.
  for (ManoeuvreRule*& rule : rules_) {
    delete rule;
    rule = nullptr;
  }
}

int ManoeuvreRuleTable::SequenceSlot(int junctionType, int pass, int step) {
  // The idle values, pass 3 and step 12, end here and never index the arrays.
  if (pass < 0 || pass >= kPassCount || step < 0 || step >= 12) return kEndOfPass;
  switch (junctionType) {
    case 2:
    case 11:
    case 12:
      return kTurnSequence[pass][step];
    case 3:
    case 4:
      return kRoundaboutSequence[pass][step];
    case 0:
    case 1:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
      return kJunctionSequence[pass][step];
    default:
      return kEndOfPass;
  }
}

int ManoeuvreRuleTable::CurrentSlot() const { return SequenceSlot(junctionType_, pass_, step_); }

ManoeuvreRule* ManoeuvreRuleTable::GetRule(int slot) const {
  if (slot < 0 || slot >= kSlotCount) return nullptr;
  return rules_[slot];
}

// The end marker 12 is out of range for GetRule, so the end of a pass and an empty slot look the
// same to the caller. If slot 11 were empty, pass 2 of type 0 would stop after slot 8 and never
// reach slot 7.
bool ManoeuvreRuleTable::RuleAtSlot(int slot, ManoeuvreRule** rule) const {
  ManoeuvreRule* found = GetRule(slot);
  if (rule != nullptr) *rule = found;
  return found != nullptr;
}

bool ManoeuvreRuleTable::Start(int junctionType, int pass, ManoeuvreRule** rule) {
  if (rule != nullptr) *rule = nullptr;
  if (pass < 0 || pass >= kPassCount) return false;
  // The position is stored even if the first step has no rule, because Run reads the type and pass
  // back to try the next pass.
  step_ = 0;
  pass_ = pass;
  junctionType_ = junctionType;
  return RuleAtSlot(CurrentSlot(), rule);
}

bool ManoeuvreRuleTable::Next(ManoeuvreRule** rule) {
  if (rule != nullptr) *rule = nullptr;
  if (pass_ >= kPassCount || step_ >= kIdleStep) return false;
  ++step_;
  return RuleAtSlot(CurrentSlot(), rule);
}

// Changes only the caller's number: 0 becomes 1, 1 becomes 2, and 2 is refused. The table itself
// moves when Start gets the new pass.
bool ManoeuvreRuleTable::NextPass(int* pass) {
  if (pass == nullptr || *pass > 1) return false;
  *pass += 1;
  return true;
}
