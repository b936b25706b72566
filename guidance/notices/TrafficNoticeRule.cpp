/*
 * Posts one traffic notice per arming. A new route revision, a finished leg, a current notice of
 * kind 26 or a newly found message arms the rule; posting disarms it and clears trafficNotice. A
 * later pass with nothing to post withdraws the notice again.
 */
#include "guidance/notices/TrafficNoticeRule.h"

#include "engine/ScopedLock.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/notices/RuleSupport.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageStore.h"

void TrafficNoticeRule::CheckNextMessage(GuidanceInfo* info) {
  TrafficMessageStore* store = info->trafficStore;
  // An unknown remaining distance has no window to lie in.
  if (store == nullptr || info->trafficNotice == 1 || info->trafficNotice == 2 || info->remainingDistance < 0) return;
  // Held to the end of the function so that the range check, the read of nextOnRoute and the
  // announced mark form one step for other users of this lock.
  ScopedLock hold(store->GetLockable());
  if (!store->IsNextMessageWithin(static_cast<std::uint32_t>(info->remainingDistance))) return;
  TrafficMessage* next = store->nextOnRoute;
  if (next == nullptr || next->announced != 0) {
    info->trafficNotice = 0;
    return;
  }
  next->announced = 1;
  armed_ = 1;
  info->trafficNotice = 3;
  lastMessage_ = next;
}

int TrafficNoticeRule::Execute(GuidanceInfo* info, const PositionSample&) {
  if (info->routeFlag9 == 0) return 0;
  if (info->routeRevision != lastRevision_) {
    armed_ = 1;
    lastRevision_ = info->routeRevision;
  }

  const GuidanceNotice* current = info->GetNotice();
  if (current != nullptr && current->GetKind() == 26) {
    // trafficNotice is left as it is, so a pending value can still be posted on a later pass.
    armed_ = 1;
    return 1;
  }
  CheckNextMessage(info);

  if (armed_ != 0) {
    int type = 0;
    switch (info->trafficNotice) {
      case 1: type = kOnRouteType; break;
      case 2: type = kGoneType; break;
      case 3: type = kNextMessageType; break;
      default: break;
    }
    if (type != 0) {
      notice_.SetType(static_cast<std::int16_t>(type));
      notice_.SetSubCode(1);
      notice_.SetLinkedNotice(nullptr);
      RuleSupport::Post(info, &notice_);
      armed_ = 0;
      info->trafficNotice = 0;
    } else {
      RuleSupport::WithdrawOwn(info, &notice_);
    }
  } else {
    RuleSupport::WithdrawOwn(info, &notice_);
  }
  if (info->legFinished != 0) armed_ = 1;
  return 1;
}
