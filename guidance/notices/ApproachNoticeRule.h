// Announces the approach to the start of the route (type 6, sub-code 59) once the vehicle has been
// approaching for a few updates.
#pragma once

#include <cstdint>

#include "guidance/GuidanceNotice.h"
#include "guidance/notices/GuidanceRule.h"

class AnnouncementTracker;

class ApproachNoticeRule : public GuidanceRule {
 public:
  static constexpr int kApproachType = 6;
  static constexpr int kApproachSubCode = 59;
  // Updates of approaching before the notice may be given.
  static constexpr int kWaitUpdates = 3;

  explicit ApproachNoticeRule(AnnouncementTracker* tracker) : tracker_(tracker) {}
  int Execute(GuidanceInfo* info, const PositionSample& sample) override;

  const GuidanceNotice& GetNoticeRecord() const { return notice_; }

 private:
  std::uint8_t approachPosted_ = 0;
  std::uint8_t counter_ = 0;
  GuidanceNotice notice_;
  AnnouncementTracker* tracker_;
};
