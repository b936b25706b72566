#include "guidance/notices/ApproachNoticeRule.h"

#include "guidance/GuidanceInfo.h"
#include "guidance/notices/AnnouncementTracker.h"
#include "guidance/notices/RuleSupport.h"

int ApproachNoticeRule::Execute(GuidanceInfo* info, const PositionSample&) {
  if (info->inWaypointZone != 0 || info->routeKind == 2 || info->routeMatchCount == 0) return 1;

  if (tracker_ != nullptr && tracker_->IsRepeatFor(this)) {
    counter_ = 4;
    if (approachPosted_ == 0) posted_ = 0;
    approachPosted_ = 0;
  }
  if (info->guidanceRunning == 0) posted_ = 0;
  if (info->newRoute != 0) {
    posted_ = 0;
    return 1;
  }
  if (approachPosted_ != 0 && info->approaching == 0) {
    approachPosted_ = 0;
    counter_ = 0;
  }

  if (info->approaching != 0 && approachPosted_ == 0) {
    const std::uint8_t before = counter_;
    ++counter_;
    if (!(before >= kWaitUpdates && before <= 254 && info->changes.noticeChanged == 0)) return 1;
    notice_.SetType(kApproachType);
    notice_.SetSubCode(kApproachSubCode);
    notice_.SetLinkedNotice(nullptr);
    RuleSupport::Post(info, &notice_);
    if (tracker_ != nullptr) tracker_->Record(this);
    posted_ = 1;
    approachPosted_ = 1;
    counter_ = 0;
  }

  if (info->routeFlag8 != 0 && posted_ == 0 && info->changes.noticeChanged == 0) {
    notice_.SetType(kApproachType);
    notice_.SetSubCode(kRouteEndSubCode);
    notice_.SetLinkedNotice(nullptr);
    RuleSupport::Post(info, &notice_);
    if (tracker_ != nullptr) tracker_->Record(this);
    posted_ = 1;
  }
  return 1;
}
