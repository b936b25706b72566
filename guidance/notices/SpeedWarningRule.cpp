/*
 * Compares the speed with the limit plus tolerance in km/h and posts the warning when the repeat
 * counter is 0. The counter restarts when the limit changes or disappears and when the warning is
 * switched on.
 */
#include "guidance/notices/SpeedWarningRule.h"

#include "guidance/GuidanceInfo.h"
#include "guidance/notices/RuleSupport.h"

SpeedWarningRule::SpeedWarningRule() { notice_.SetType(kWarningType); }

int SpeedWarningRule::ToKmh(int value, int unit) {
  return unit == kMilesPerHour ? static_cast<int>(value * 1.6 + 0.5) : value;
}

int SpeedWarningRule::SetEnabled(bool enable) {
  if (!enable) {
    enabled_.store(0);
    return 0;
  }
  if (enabled_.exchange(1) != 0) return 1;
  counter_.store(0);
  return 0;
}

int SpeedWarningRule::Execute(GuidanceInfo* info, const PositionSample&) {
  if (info->guidanceRunning == 0 || enabled_.load() == 0) return 1;
  const float reported = info->position.speed;
  const unsigned speed = reported > 0.0f ? static_cast<unsigned>(reported) : 0u;

  if (info->speedLimit == kNoLimit) {
    counter_.store(0);
    lastLimit_ = kNoLimit;
    return 1;
  }
  if (info->speedLimit != lastLimit_) {
    counter_.store(0);
    lastLimit_ = info->speedLimit;
  }
  const int limit = ToKmh(info->speedLimit, info->speedLimitUnit);
  const int tolerance = ToKmh(tolerance_.load(), toleranceUnit_.load());
  // The sum is widened so that a huge tolerance cannot overflow it; a speed equal to the sum
  // already warns.
  if (static_cast<long long>(speed) < static_cast<long long>(limit) + tolerance) return 1;
  if (info->changes.noticeChanged != 0) return 1;

  if (counter_.load() == 0) {
    notice_.SetLinkedNotice(nullptr);
    RuleSupport::Post(info, &notice_);
  }
  // With interval 3 the counter goes 0, 1, 2, 0, so every third counted pass posts.
  if (counter_.fetch_add(1) + 1 >= interval_.load()) counter_.store(0);
  return 1;
}
