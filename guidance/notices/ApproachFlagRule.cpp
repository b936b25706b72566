/*
 * Copies the request's approach signal on every run, then switches the approach flag with a wide
 * gap between its two limits.
 */
#include "guidance/notices/ApproachFlagRule.h"

#include "guidance/GuidanceInfo.h"
#include "guidance/notices/RuleSupport.h"

int ApproachFlagRule::Execute(GuidanceInfo* info, const PositionSample&) {
  GuidanceChangeSet& c = info->changes;
  const std::uint8_t signal =
      info->activeRequest != nullptr && source_ != nullptr ? source_->GetApproachSignal(info->activeRequest) : 0;
  RuleSupport::Put(info->approachSignal, signal, c.approachChanged);

  if (info->guidanceRunning == 0) {
    if (latched_ == 0 && info->targetDistance > kFarFromRoute && info->approaching == 0) {
      RuleSupport::Put(info->approaching, 1, c.approachChanged);
      latched_ = 1;
    }
    // Between the limits nothing changes: set at 201 m, the flag survives 120 m and falls at 39 m.
    if (latched_ == 0 || info->targetDistance > kAtRoute) return 1;
  }
  if (info->approaching != 0) {
    RuleSupport::Put(info->approaching, 0, c.approachChanged);
    latched_ = 0;
  }
  return 1;
}
