/*
 * Keeps the arrow of a family 2 or 3 manoeuvre on show after the snapshot has moved on to the next
 * one. The picture is captured at first sight, written back once the manoeuvre index rises, and
 * dropped past the following manoeuvre. The roundaboutHold flag is set meanwhile, and
 * FollowUpNoticeRule links nothing under it.
 */
#include "guidance/notices/RoundaboutHoldRule.h"

#include "guidance/GuidanceInfo.h"
#include "guidance/notices/RuleSupport.h"

void RoundaboutHoldRule::Forget() {
  heldIndex = -1;
  heldFamily = 0;
  heldArms = 0;
  heldExit = 0;
  holdUntil = -1;
  captured = 0;
  holding = 0;
}

int RoundaboutHoldRule::Execute(GuidanceInfo* info, const PositionSample&) {
  GuidanceChangeSet& c = info->changes;
  if (info->guidanceRunning == 0) {
    Forget();
    info->roundaboutHold = 0;
    info->holdExitCounted = 0;
    return 1;
  }
  if (info->newRoute != 0 || info->manoeuvreIndex < heldIndex) {
    Forget();
    info->roundaboutHold = 0;
    info->holdExitCounted = 0;
  }
  if (info->manoeuvreFamily == 16) RuleSupport::Put(info->manoeuvreFamily, 1, c.manoeuvreFamilyChanged);

  if ((info->manoeuvreFamily == 2 || info->manoeuvreFamily == 3) && captured == 0 && holding == 0) {
    captured = 1;
    heldIndex = info->manoeuvreIndex;
    heldFamily = info->manoeuvreFamily;
    heldArms = info->manoeuvreArms;
    heldExit = info->manoeuvreExit;
    // Captured at index 20 with the following manoeuvre at 24, the hold runs through segment 24
    // and ends at 25.
    holdUntil = info->followingIndex;
  }
  if (captured != 0 && info->manoeuvreIndex > heldIndex) {
    captured = 0;
    holding = 1;
    info->roundaboutHold = 1;
    info->holdExitCounted = 0;
  }
  if (holding != 0 && info->currentSegmentIndex > holdUntil) {
    Forget();
    info->roundaboutHold = 0;
    info->holdExitCounted = 0;
  }
  if (holding != 0) {
    // Index and distance stay those of the next manoeuvre; only the arrow is replaced.
    RuleSupport::Put(info->manoeuvreExit, heldExit, c.manoeuvreExitChanged);
    RuleSupport::Put(info->manoeuvreArms, heldArms, c.manoeuvreArmsChanged);
    RuleSupport::Put(info->manoeuvreFamily, heldFamily, c.manoeuvreFamilyChanged);
  }
  return 1;
}
