/*
 * Works on the notice that is current when it runs: it either fills its own record and links it
 * behind that notice, or clears the link. The link is the address of a member, so this rule must
 * live as long as the notice can be read.
 */
#include "guidance/notices/FollowUpNoticeRule.h"

#include <algorithm>

#include "guidance/GuidanceInfo.h"
#include "guidance/notices/RuleSupport.h"
#include "routing/GuidanceTables.h"

namespace {
constexpr unsigned kLeftSideArms = 0x00FE;   // sectors 1 to 7
constexpr unsigned kRightSideArms = 0xFE00;  // sectors 9 to 15
constexpr unsigned kForkArms = 641;          // sectors 0, 7 and 9
bool IsSideA(int code) { return code >= 1 && code <= 3; }
bool IsSideB(int code) { return code >= 4 && code <= 6; }
}  // namespace

int FollowUpNoticeRule::Execute(GuidanceInfo* info, const PositionSample&) {
  GuidanceNotice* current = info->GetNotice();
  if (info->guidanceRunning == 0 || current == nullptr || info->roundaboutHold != 0) return 1;
  GuidanceNotice* linked = current->GetLinkedNotice();
  // A follow-up linked by another rule, such as the one JunctionNoticeRule attaches, is left
  // alone.
  if (linked != nullptr && linked != &notice_) return 1;
  notice_.SetSubCode(0);

  const int currentSub = current->GetSubCode();
  const int currentType = current->GetType();
  if (info->followingFlag200 != 0 || currentType == 2 || currentType == 3 || info->manoeuvreFamily == 4 ||
      currentSub == 2 || currentSub == 51 || current->GetKind() == 33) {
    current->SetLinkedNotice(nullptr);
    return 1;
  }

  const int code = info->followingCode;
  // The countdown from JunctionNoticeRule can widen the reach: with a table gap of 50 and a
  // countdown of 70, a gap of 69 is linked and 70 is not.
  const int reach = std::max(GuidanceTables::FollowUpGap(info->followingRoadClass), info->sectionCountdown);
  if (info->followingGap >= reach || code == 7 || code == 26 || code == 33) {
    current->SetLinkedNotice(nullptr);
    return 1;
  }

  int kind = code;
  notice_.SetType(static_cast<std::int16_t>(RuleSupport::NoticeFamily(info->followingFamily)));
  const int sideRoads = IsSideA(code) ? info->followingSideRoadsA : IsSideB(code) ? info->followingSideRoadsB : 0;
  if (sideRoads > 0 && info->followingRoadClass != 0) {
    // The sub-codes below express one or two side roads, so with three the follow-up is dropped.
    if (sideRoads > 2) {
      current->SetLinkedNotice(nullptr);
      return 1;
    }
    notice_.SetSubCode(sideRoads == 1 ? 44 : 45);
  }
  if (info->followingFamily == 1) {
    const unsigned arms = info->followingArms;
    const unsigned exitBit = 1u << (info->followingExit & 15);
    // When the exit is the sole arm on its side, 6 becomes 5 and 1 becomes 2: exit 6 with arms
    // 0x0041 leaves 0x0040, which equals its bit.
    if (kind == 6 && (arms & kLeftSideArms) == exitBit) kind = 5;
    if (kind == 1 && (arms & kRightSideArms) == exitBit) kind = 2;
    if (info->followingExit == 7 && arms == kForkArms) kind = 28;
    if (info->followingExit == 9 && arms == kForkArms) kind = 29;
    // Class 0 got no sub-code above: here a single matching side road drops the follow-up. Kinds
    // 28 and 29 lie outside both ranges and pass unchanged.
    if (info->followingRoadClass == 0) {
      if (IsSideA(kind) || IsSideB(kind)) {
        const int matching = IsSideA(kind) ? info->followingSideRoadsA : info->followingSideRoadsB;
        if (matching > 0) {
          current->SetLinkedNotice(nullptr);
          return 1;
        }
        kind = IsSideA(kind) ? 31 : 30;
      }
    }
  }
  notice_.SetKind(static_cast<std::uint8_t>(kind));
  notice_.SetLinkedNotice(nullptr);
  current->SetLinkedNotice(&notice_);
  return 1;
}
