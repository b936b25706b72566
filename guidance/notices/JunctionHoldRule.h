// Keeps the picture of a junction that spans several route segments while the vehicle is inside
// it: arrow, sign text, names and lanes captured before the junction are shown until the vehicle
// reaches the junction's last segment.
#pragma once

#include <cstdint>
#include <vector>

#include "guidance/notices/GuidanceRule.h"
#include "routing/GuidanceTextItem.h"
#include "routing/ManoeuvreLanes.h"

class JunctionHoldRule : public GuidanceRule {
 public:
  static constexpr int kHeldTextLength = 95;

  int Execute(GuidanceInfo* info, const PositionSample& sample) override;

  bool IsHolding() const { return holding != 0; }

 private:
  void Forget();
  void Capture(const GuidanceInfo& info);
  void Show(GuidanceInfo& info) const;

  std::int32_t heldIndex = -1;
  std::int16_t heldFamily = 0;
  std::uint16_t heldArms = 0;
  std::int8_t heldExit = 0;
  std::int32_t holdUntil = -1;
  std::uint8_t captured = 0;
  std::uint8_t holding = 0;
  char heldText[kHeldTextLength + 1] = {};
  std::vector<GuidanceNameItem> heldTypedNames;
  std::vector<GuidanceNameItem> heldTypedNamesNext;
  std::vector<GuidanceTextItem> heldDisplayNames;
  std::vector<GuidanceTextItem> heldDisplayNamesNext;
  std::uint8_t heldHasLanes = 0;
  std::vector<ManoeuvreLaneItem> heldLanes;
  std::uint8_t heldLaneExitBase = 0;
};
