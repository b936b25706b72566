// A snapshot rule: after the updater rewrote the guidance snapshot for a position, the rules run in
// a fixed order over it, refine the manoeuvre picture and post or withdraw notices.
#pragma once

class GuidanceInfo;
class PositionSample;

class GuidanceRule {
 public:
  virtual ~GuidanceRule() = default;
  // Runs with the snapshot's lock held inside the update bracket. Returns 1 (0: did nothing); the
  // updater ignores the result.
  virtual int Execute(GuidanceInfo* info, const PositionSample& sample) = 0;
};
