#include "guidance/notices/AnnouncementDistanceRule.h"

#include <algorithm>

#include "engine/PositionSample.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/notices/RuleSupport.h"
#include "routing/GuidanceTables.h"

namespace {
constexpr int kDestinationFamily = 5;
}

int AnnouncementDistanceRule::CoarseCode(int family, int exit) {
  if (family != 1) return 33;
  if (exit == 0) return 7;
  if (exit >= 1 && exit <= 7) return 5;
  if (exit == 8) return 0;
  if (exit >= 9 && exit <= 15) return 2;
  return 33;
}

int AnnouncementDistanceRule::Execute(GuidanceInfo* info, const PositionSample& sample) {
  GuidanceChangeSet& c = info->changes;
  if (info->followState != 1) {
    least_ = kNone;
    leastShown_ = kNone;
    previousArms_ = 0;
    return 1;
  }
  if (info->manoeuvreIndex != lastIndex_ || info->newRoute != 0) {
    least_ = kNone;
    leastShown_ = kNone;
  }

  const bool wide = info->currentFlag1000 != 0;
  const int roadClass = info->manoeuvreRoadClass;
  const int secondHigh = GuidanceTables::SecondWindowHigh(roadClass, wide);
  RuleSupport::Put(info->announcementRange, secondHigh, c.announcementRangeChanged);

  // The screens show the distance the car still has to drive, never growing while the manoeuvre
  // stays the same. Less the reaction distance it would read "0 m" while the car waits 15 m
  // before a junction, and up to 300 m short on a motorway; the reaction distance only decides
  // when the picture changes from straight on to the manoeuvre.
  int shown = std::max(info->manoeuvreDistance, 0);
  int d = shown;
  if (info->manoeuvreFamily != kDestinationFamily) d = std::max(d - RuleSupport::ReactionDistance(sample.speed, roadClass), 0);
  if (info->manoeuvreFamily != 0) {
    shown = std::min(shown, leastShown_);
    leastShown_ = shown;
    d = std::min(d, least_);
    least_ = d;
  }
  RuleSupport::Put(info->manoeuvreDistance, shown, c.manoeuvreDistanceChanged);

  const bool farAway = d > secondHigh;
  const auto showStraightOn = [&]() {
    RuleSupport::Put(info->manoeuvreFamily, 1, c.manoeuvreFamilyChanged);
    RuleSupport::Put(info->manoeuvreExit, 8, c.manoeuvreExitChanged);
    RuleSupport::Put(info->manoeuvreArms, kStraightArms, c.manoeuvreArmsChanged);
  };
  if (farAway) {
    RuleSupport::Put(info->followingCode, CoarseCode(info->manoeuvreFamily, static_cast<std::uint8_t>(info->manoeuvreExit)),
                     c.followingCodeChanged);
    showStraightOn();
  } else if (info->manoeuvreFamily == 0 || (info->manoeuvreFamily == kDestinationFamily && info->legFinished == 0)) {
    showStraightOn();
  }

  const int distance = farAway ? d : info->followingGap;
  const int limit = GuidanceTables::FarLimit(farAway ? roadClass : info->followingRoadClass);
  const bool sectionAhead = info->sectionEnd != -1 && info->sectionEnd >= info->currentSegmentIndex;
  if (distance > limit && !sectionAhead) {
    RuleSupport::Put(info->followingCode, 33, c.followingCodeChanged);
    RuleSupport::Put(info->followingFamily, 0, c.followingFamilyChanged);
  }

  lastIndex_ = info->manoeuvreIndex;
  if (info->manoeuvreArms != previousArms_) {
    c.manoeuvreShapeChanged = 1;
    previousArms_ = info->manoeuvreArms;
  }
  return 1;
}
