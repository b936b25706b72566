/*
 * Turns a changed route request status into a notice, reusing one record for every type, so each
 * post replaces what the record said before. Two flags let each progress notice out once; they are
 * cleared by states the switch does not name, which also withdraw the notice. The results of
 * states 2 and 3 are posted again on every reported change.
 */
#include "guidance/notices/RouteRequestNoticeRule.h"

#include "guidance/GuidanceChangeSet.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/RouteRequestStatus.h"
#include "guidance/notices/RuleSupport.h"

void RouteRequestNoticeRule::Update(GuidanceInfo* source, GuidanceChangeSet* changes) {
  if (source == nullptr || changes == nullptr) return;
  if (changes->statusChanged == 0 || changes->selectedStatusSlot < 0 ||
      changes->selectedStatusSlot >= GuidanceInfo::kStatusSlots) {
    return;
  }
  const RouteRequestStatus* status = source->GetRouteRequestStatus(changes->selectedStatusSlot);
  if (status == nullptr) return;

  const auto post = [&](int type) {
    notice_.SetType(static_cast<std::int16_t>(type));
    notice_.SetLinkedNotice(nullptr);
    RuleSupport::Post(source, &notice_);
  };
  switch (status->state) {
    case 1:
      // Modes 2 and 3 get no progress notices, though their results are still announced.
      if (status->calcMode == 2 || status->calcMode == 3) break;
      if (status->code == 2 && startPosted_ == 0) {
        post(kCalculationStarted);
        startPosted_ = 1;
      } else if (status->code == 6 && handedPosted_ == 0) {
        post(kRouteHandedOver);
        handedPosted_ = 1;
      }
      break;
    case 2:
      post(status->destination.reachableByCar ? kFoundByCar : kFoundNotByCar);
      break;
    case 3:
      post(kSeveralCandidates);
      break;
    case 5:
      break;
    default:
      startPosted_ = 0;
      handedPosted_ = 0;
      RuleSupport::WithdrawOwn(source, &notice_);
      break;
  }
}
