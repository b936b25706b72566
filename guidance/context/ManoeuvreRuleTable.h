// The rule table of a guidance context: twelve rule slots and, per junction type, three passes of a
// sequence of slots. The context runs slot 0 (CalculateManoeuvreType) first, then the passes of the
// junction's type in order, and slot 9 (CreateLegs) after a rule has failed.
//
//   junction types   pass 0    pass 1   pass 2
//   2, 11, 12        -         3        11, 7
//   3, 4             -         6        7
//   0, 1, 5 to 10    1         3        8, 11, 7
//   13 and above     no rule at all (so do negative types: an unknown node kind)
#pragma once

class GuidanceComponents;
class ManoeuvreRule;

class ManoeuvreRuleTable {
 public:
  static constexpr int kSlotCount = 12;
  static constexpr int kPassCount = 3;
  static constexpr int kEndOfPass = 12;  // a sequence entry that ends its pass
  static constexpr int kIdleStep = 12;
  static constexpr int kIdlePass = 3;

  // Slots of the rules.
  static constexpr int kCalculateManoeuvreType = 0;
  static constexpr int kFilterDrawingCategoryStar = 1;
  static constexpr int kCalculateStarBasics = 3;
  static constexpr int kCalcRDBBasics = 6;
  static constexpr int kRuleCreateMan = 7;
  static constexpr int kFilterStraightOn = 8;
  static constexpr int kCreateLegs = 9;
  static constexpr int kIndicateError = 10;
  static constexpr int kRuleTrajectoryPrediction = 11;

  // The rule names in slot order; null for the empty slots 2, 4 and 5.
  static const char* SlotName(int slot);

  // Makes the rules of slots 0 to 11 in this order through the factory (null: no rules); a rule
  // may look up the rules of lower slots in the table while it is made.
  explicit ManoeuvreRuleTable(GuidanceComponents* components);
  virtual ~ManoeuvreRuleTable();
  ManoeuvreRuleTable(const ManoeuvreRuleTable&) = delete;
  ManoeuvreRuleTable& operator=(const ManoeuvreRuleTable&) = delete;

  // Starts a pass (0 to 2) of a junction type at its first step. True with the rule of that
  // step; false (rule null) when the pass is above 2, ends at once or names an empty slot.
  bool Start(int junctionType, int pass, ManoeuvreRule** rule);
  // Advances one step in the current pass. True with the rule of the new step; false (rule
  // null) when idle, at the end of the pass or at an empty slot.
  bool Next(ManoeuvreRule** rule);
  // pass + 1 for pass 0 and 1; false above 1.
  static bool NextPass(int* pass);
  // The rule of a slot; null for an empty slot or one out of range.
  ManoeuvreRule* GetRule(int slot) const;
  // False for a slot of 12 or more or an empty slot; else the rule.
  bool RuleAtSlot(int slot, ManoeuvreRule** rule) const;
  // The sequence entry of (junction type, pass, step); 12 when the junction type has no sequence
  // or the table is idle.
  int CurrentSlot() const;
  // The sequence entry of any (junction type, pass, step).
  static int SequenceSlot(int junctionType, int pass, int step);

  int GetStep() const { return step_; }
  int GetPass() const { return pass_; }
  int GetJunctionType() const { return junctionType_; }

 private:
  ManoeuvreRule* RuleOfCurrentSlot() const;

  ManoeuvreRule* rules_[kSlotCount] = {};
  int step_ = kIdleStep;
  int pass_ = kIdlePass;
  int junctionType_ = 0;
};
