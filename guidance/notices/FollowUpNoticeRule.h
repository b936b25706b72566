// Attaches the manoeuvre after the next one as the follow-up of the current announcement when the
// two lie close together ("... and then turn left").
#pragma once

#include "guidance/GuidanceNotice.h"
#include "guidance/notices/GuidanceRule.h"

class FollowUpNoticeRule : public GuidanceRule {
 public:
  int Execute(GuidanceInfo* info, const PositionSample& sample) override;

  const GuidanceNotice& GetNoticeRecord() const { return notice_; }

 private:
  GuidanceNotice notice_;
};
