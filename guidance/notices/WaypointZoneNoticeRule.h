// Announces entering a waypoint's zone (type 7, sub-code 1), once per manoeuvre and again after a
// finished leg.
#pragma once

#include <cstdint>

#include "guidance/GuidanceNotice.h"
#include "guidance/notices/GuidanceRule.h"

class WaypointZoneNoticeRule : public GuidanceRule {
 public:
  static constexpr int kZoneType = 7;

  int Execute(GuidanceInfo* info, const PositionSample& sample) override;

  const GuidanceNotice& GetNoticeRecord() const { return notice_; }

 private:
  std::int32_t lastIndex_ = -1;
  std::uint8_t armed_ = 0;
  GuidanceNotice notice_;
};
