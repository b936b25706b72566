#include "guidance/notices/ApproachNoticeRule.h"

#include "guidance/GuidanceInfo.h"
#include "guidance/notices/AnnouncementTracker.h"
#include "guidance/notices/RuleSupport.h"

int ApproachNoticeRule::Execute(GuidanceInfo* info, const PositionSample&) {
  if (info->inWaypointZone != 0 || info->routeKind == 2 || info->routeMatchCount == 0) return 1;

  if (tracker_ != nullptr && tracker_->IsRepeatFor(this)) {
    counter_ = 4;
    approachPosted_ = 0;
  }
  if (info->newRoute != 0) return 1;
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
    approachPosted_ = 1;
    counter_ = 0;
  }
  // The route's end flag (routeFlag8) marks every finished route, whose end lies at its
  // destination on the loaded map: it is no sign that the route leads out of the map, so no
  // "you will leave the loaded map soon" is said for it.
  return 1;
}
