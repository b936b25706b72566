/*
 * Routes notice changes through GuidanceInfo::SetNotice, whose second argument forces the change
 * flag, and computes the picture code and distance that the rules share.
 */
#include "guidance/notices/RuleSupport.h"

#include "guidance/GuidanceInfo.h"
#include "guidance/GuidanceNotice.h"
#include "routing/GuidanceTables.h"
#include "routing/ManoeuvreSignal.h"

void RuleSupport::Post(GuidanceInfo* info, GuidanceNotice* notice) { info->SetNotice(notice, 1); }

void RuleSupport::Withdraw(GuidanceInfo* info, std::uint8_t force) { info->SetNotice(nullptr, force); }

void RuleSupport::WithdrawOwn(GuidanceInfo* info, GuidanceNotice* notice) {
  // Compared by address, so a notice another rule has posted since stays in place.
  if (IsCurrent(info, notice)) info->SetNotice(nullptr, 0);
}

void RuleSupport::SetQuietly(GuidanceInfo* info, GuidanceNotice* notice) { info->SetNotice(notice, 0); }

bool RuleSupport::IsCurrent(const GuidanceInfo* info, const GuidanceNotice* notice) {
  return notice != nullptr && info->GetNotice() == notice;
}

int RuleSupport::ManoeuvreCode(int family, int exit, int arms) {
  ManoeuvreSignal signal;
  signal.isSet = 1;
  signal.junction.junctionType = family;
  // Going through eight bits keeps a negative exit from spreading into the high byte: -1 becomes
  // 255, not 65535.
  signal.junction.exitSector = static_cast<std::uint16_t>(static_cast<std::uint8_t>(exit));
  signal.junction.armMask = static_cast<std::uint16_t>(arms);
  return signal.GetCode();
}

int RuleSupport::NoticeFamily(int family) { return family == 16 ? 1 : family; }

int RuleSupport::ReactionDistance(int speed, int roadClass) {
  // The product is truncated before the base is added: speed 57 gives 45.6, so 45.
  return static_cast<int>(speed * 0.8) + GuidanceTables::ReactionBase(roadClass);
}
