/*
 * Works in two steps on the snapshot while guidance runs. Straight-on pictures of the next and the
 * following manoeuvre are first bent into forks, then side codes are derived from family and exit,
 * so they see the bent exit. No state is kept between updates.
 */
#include "guidance/notices/ArrowShapeRule.h"

#include "guidance/GuidanceInfo.h"
#include "guidance/notices/RuleSupport.h"

namespace {
constexpr int kStraightExit = 8;
constexpr unsigned kLeftBranch = 0x00C0;   // sectors 6 and 7
constexpr unsigned kRightBranch = 0x0600;  // sectors 9 and 10
constexpr unsigned kForkArms = 0x0280;     // sectors 7 and 9
}  // namespace

int ArrowShapeRule::SideCode(int family, int exit) {
  switch (family) {
    case 2:
    case 3:
      return 33;
    case 1:
      return exit < 8 ? 5 : exit > 8 ? 2 : 0;
    // Family 4 has its neutral exit at 6, not 8: exit 7 gives 2 here but 5 in family 1.
    case 4:
      return exit > 6 ? 2 : exit < 6 ? 5 : 0;
    default:
      return -1;
  }
}

int ArrowShapeRule::Execute(GuidanceInfo* info, const PositionSample&) {
  if (info->guidanceRunning == 0) return 1;
  GuidanceChangeSet& c = info->changes;

  if (info->manoeuvreFamily == 1 && info->manoeuvreExit == kStraightExit) {
    const unsigned arms = info->manoeuvreArms;
    int exit = kStraightExit;
    unsigned shaped = arms;
    // A left branch whose only companions are sectors 0 and 8 turns straight on into the right
    // tine: arms 0x0141 (0, 6, 8) become 0x0281 (0, 7, 9) with exit 9.
    if ((arms & kLeftBranch) != 0 && (arms & kRightBranch) == 0 && (arms & 0xFE3Eu) == 0) {
      exit = 9;
      shaped = (arms & 0xFC3Fu) | kForkArms;
    } else if ((arms & kRightBranch) != 0 && (arms & kLeftBranch) == 0 && (arms & 0xF8FEu) == 0) {
      exit = 7;
      shaped = (arms & 0xF87Fu) | kForkArms;
    }
    if (exit != kStraightExit) {
      RuleSupport::Put(info->manoeuvreExit, exit, c.manoeuvreExitChanged);
      RuleSupport::Put(info->manoeuvreArms, shaped, c.manoeuvreArmsChanged);
      if (info->hasLanes != 0) {
        for (int i = 0; i < info->laneCount && i < static_cast<int>(info->lanes.size()); ++i) {
          ManoeuvreLaneItem& lane = info->lanes[static_cast<std::size_t>(i)];
          // Sector 8 is gone from the fork, so lanes that pointed there must follow the arrow.
          if (lane.arm == kStraightExit) lane.arm = static_cast<std::uint8_t>(exit);
        }
      }
    }
  }

  if (info->followingFamily == 1 && info->followingExit == kStraightExit) {
    const unsigned arms = info->followingArms;
    // Other arms do not prevent this fork and stay in the picture, as sector 4 does when 0x0151
    // becomes 0x0291.
    if ((arms & kLeftBranch) != 0 && (arms & kRightBranch) == 0) {
      RuleSupport::Put(info->followingExit, 9, c.followingExitChanged);
      RuleSupport::Put(info->followingArms, (arms & 0xFC3Fu) | kForkArms, c.followingArmsChanged);
    } else if ((arms & kRightBranch) != 0 && (arms & kLeftBranch) == 0) {
      RuleSupport::Put(info->followingExit, 7, c.followingExitChanged);
      RuleSupport::Put(info->followingArms, (arms & 0xF87Fu) | kForkArms, c.followingArmsChanged);
    }
  }

  if (c.manoeuvreFamilyChanged != 0 || c.manoeuvreExitChanged != 0) {
    const int side = SideCode(info->manoeuvreFamily, info->manoeuvreExit);
    if (side >= 0) RuleSupport::Put(info->manoeuvreSide, side, c.manoeuvreSideChanged);
  }
  if (c.followingCodeChanged != 0) {
    const int side = SideCode(info->followingFamily, info->followingExit);
    if (side >= 0) RuleSupport::Put(info->followingSide, side, c.followingSideChanged);
  }
  // Read last, so that it holds the exit after bending, the one the lanes now use.
  info->laneExitBase = static_cast<std::uint8_t>(info->manoeuvreExit);
  return 1;
}
