/*
 * Posts the zone notice while armed; a new manoeuvre index or a finished leg arms the rule and
 * posting disarms it.
 */
#include "guidance/notices/WaypointZoneNoticeRule.h"

#include "guidance/GuidanceInfo.h"
#include "guidance/notices/RuleSupport.h"

int WaypointZoneNoticeRule::Execute(GuidanceInfo* info, const PositionSample&) {
  if (info->inWaypointZone == 0) return 1;
  const GuidanceNotice* current = info->GetNotice();
  // Leaving before the index check lets a later pass still see the manoeuvre change.
  if (current != nullptr && current->GetKind() == 26) return 1;
  if (info->manoeuvreIndex != lastIndex_) {
    armed_ = 1;
    lastIndex_ = info->manoeuvreIndex;
  }
  if (armed_ != 0) {
    notice_.SetType(kZoneType);
    notice_.SetSubCode(1);
    notice_.SetLinkedNotice(nullptr);
    RuleSupport::Post(info, &notice_);
    armed_ = 0;
  }
  if (info->legFinished != 0) armed_ = 1;
  return 1;
}
