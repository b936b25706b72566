/*
 * Moves through three states: idle, captured and holding. Execute copies the picture once while
 * the junction is ahead, switches to holding when the vehicle is past the manoeuvre's segment, and
 * then lets Show overwrite the snapshot at each update until the end segment is reached. Forget
 * returns to idle from either of the other states.
 */
#include "guidance/notices/JunctionHoldRule.h"

#include <algorithm>
#include <cstring>

#include "guidance/GuidanceInfo.h"
#include "guidance/notices/RuleSupport.h"

void JunctionHoldRule::Forget() {
  // With -1 here, no manoeuvre index from 0 up can look like a step back in Execute.
  heldIndex = -1;
  heldFamily = 0;
  heldArms = 0;
  heldExit = 0;
  holdUntil = -1;
  captured = 0;
  holding = 0;
  heldText[0] = 0;
  heldTypedNames.clear();
  heldTypedNamesNext.clear();
  heldDisplayNames.clear();
  heldDisplayNamesNext.clear();
  heldHasLanes = 0;
  heldLanes.clear();
  heldLaneExitBase = 0;
}

void JunctionHoldRule::Capture(const GuidanceInfo& info) {
  captured = 1;
  heldIndex = info.manoeuvreIndex;
  heldFamily = info.manoeuvreFamily;
  heldArms = info.manoeuvreArms;
  heldExit = info.manoeuvreExit;
  holdUntil = info.manoeuvreEnd;
  // The held text keeps at most kHeldTextLength characters of the direction text.
  int length = 0;
  while (length < kHeldTextLength && info.nextDirectionText[length] != 0) ++length;
  // The scan stopped at 95 at the latest, so the terminator still fits the 96-byte buffer.
  std::memcpy(heldText, info.nextDirectionText, static_cast<std::size_t>(length));
  heldText[length] = 0;
  // Copies are needed because the snapshot moves on to the next manoeuvre while these are still
  // shown.
  heldTypedNames = info.typedNames;
  heldTypedNamesNext = info.typedNamesNext;
  heldDisplayNames = info.displayNames;
  heldDisplayNamesNext = info.displayNamesNext;
  heldLanes.clear();
  heldHasLanes = 0;
  heldLaneExitBase = 0;
  if (info.hasLanes != 0 && info.laneCount != 0) {
    heldHasLanes = 1;
    heldLaneExitBase = info.laneExitBase;
    // A single lane says nothing about which lane to take.
    if (info.laneCount >= 2 && info.lanes.size() >= 2) {
      // The count and the list may differ in length; the smaller one bounds the copy.
      const std::size_t n = std::min<std::size_t>(info.laneCount, info.lanes.size());
      heldLanes.assign(info.lanes.begin(), info.lanes.begin() + static_cast<std::ptrdiff_t>(n));
    }
  }
}

void JunctionHoldRule::Show(GuidanceInfo& info) const {
  GuidanceChangeSet& c = info.changes;
  RuleSupport::Put(info.manoeuvreExit, heldExit, c.manoeuvreExitChanged);
  RuleSupport::Put(info.manoeuvreArms, heldArms, c.manoeuvreArmsChanged);
  RuleSupport::Put(info.manoeuvreFamily, heldFamily, c.manoeuvreFamilyChanged);
  // The vehicle is already inside the junction, so no distance is left to show.
  RuleSupport::Put(info.manoeuvreDistance, 0, c.manoeuvreDistanceChanged);
  if (info.manoeuvreIndex != heldIndex) {
    info.manoeuvreIndex = heldIndex;
    c.manoeuvreIndexChanged = 1;
    c.routePositionChanged = 1;
    c.legsChanged = 1;
  }
  info.SetNextDirectionText(heldText);
  info.SetTypedNames(&heldTypedNames);
  info.SetTypedNamesNext(&heldTypedNamesNext);
  info.SetDisplayNames(&heldDisplayNames);
  info.SetDisplayNamesNext(&heldDisplayNamesNext);
  info.hasLanes = heldHasLanes;
  if (heldHasLanes != 0) {
    info.SetLaneItems(&heldLanes);
    info.laneExitBase = heldLaneExitBase;
  } else {
    info.laneCount = 0;
    info.laneExitBase = 0;
  }
}

int JunctionHoldRule::Execute(GuidanceInfo* info, const PositionSample&) {
  if (info->followState != 1) {
    Forget();
    return 1;
  }
  if (info->newRoute != 0) Forget();

  if (info->manoeuvreDistanceValid == 1) {
    if (info->manoeuvreIndex < heldIndex) Forget();
    // Taken after the step-back check, so that a dropped junction can be replaced in the same
    // update.
    const bool idle = captured == 0 && holding == 0;
    // A junction of one segment has nothing to hold; only junction arrows are held.
    if (idle && info->manoeuvreIndex + 1 == info->manoeuvreEnd) return 1;
    if (holding == 0 && info->manoeuvreFamily != 1) return 1;
    if (idle) Capture(*info);
  }

  // With heldIndex 12 and holdUntil 15, segments 13 and 14 show the held picture and 15 ends it. A
  // jump from 12 to 15 passes both tests in one run, so nothing stale is shown.
  if (captured != 0 && info->currentSegmentIndex > heldIndex) {
    captured = 0;
    holding = 1;
  }
  if (holding != 0 && info->currentSegmentIndex >= holdUntil) {
    Forget();
  }
  if (holding != 0) Show(*info);
  return 1;
}
