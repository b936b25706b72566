// Keeps the picture of a roundabout on screen while the vehicle drives through it: the picture is
// captured while the roundabout is the next manoeuvre and held from the moment the next manoeuvre
// moves past it until the vehicle is beyond the roundabout's exit.
#pragma once

#include <cstdint>

#include "guidance/notices/GuidanceRule.h"

class RoundaboutHoldRule : public GuidanceRule {
 public:
  int Execute(GuidanceInfo* info, const PositionSample& sample) override;

  bool IsHolding() const { return holding != 0; }

 private:
  void Forget();

  std::int32_t heldIndex = -1;
  std::int16_t heldFamily = 0;
  std::uint16_t heldArms = 0;
  std::int8_t heldExit = 0;
  std::int32_t holdUntil = -1;  // the hold ends once the vehicle is beyond this segment
  std::uint8_t captured = 0;
  std::uint8_t holding = 0;
};
