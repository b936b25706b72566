// The twelve snapshot rules in the order in which the engine appends them to the updater, with
// pointers for the tests to look at them, and a listener that records every notice the voice
// output would be handed.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Observer.h"
#include "guidance/GuidanceChangeSet.h"
#include "guidance/GuidanceInfo.h"
#include "guidance/GuidanceNotice.h"
#include "guidance/notices/AnnouncementComposerRule.h"
#include "guidance/notices/AnnouncementDistanceRule.h"
#include "guidance/notices/ApproachFlagRule.h"
#include "guidance/notices/ApproachNoticeRule.h"
#include "guidance/notices/ArrowShapeRule.h"
#include "guidance/notices/FollowUpNoticeRule.h"
#include "guidance/notices/JunctionHoldRule.h"
#include "guidance/notices/JunctionNoticeRule.h"
#include "guidance/notices/RoundaboutHoldRule.h"
#include "guidance/notices/SpeedWarningRule.h"
#include "guidance/notices/TrafficNoticeRule.h"
#include "guidance/notices/WaypointZoneNoticeRule.h"
#include "guidance/snapshot/GuidanceInfoUpdater.h"

struct GuidanceRuleSet {
  // The updater owns the rules.
  void AddTo(GuidanceInfoUpdater& updater, AnnouncementTracker* tracker, ApproachSignalSource* source = nullptr) {
    updater.AddRule(arrow = new ArrowShapeRule());
    updater.AddRule(roundabout = new RoundaboutHoldRule());
    updater.AddRule(junctionHold = new JunctionHoldRule());
    updater.AddRule(junctionNotice = new JunctionNoticeRule(tracker));
    updater.AddRule(composer = new AnnouncementComposerRule(tracker));
    updater.AddRule(distance = new AnnouncementDistanceRule());
    updater.AddRule(followUp = new FollowUpNoticeRule());
    updater.AddRule(approachFlag = new ApproachFlagRule(source));
    updater.AddRule(approachNotice = new ApproachNoticeRule(tracker));
    updater.AddRule(waypoint = new WaypointZoneNoticeRule());
    updater.AddRule(speed = new SpeedWarningRule());
    updater.AddRule(traffic = new TrafficNoticeRule());
  }

  ArrowShapeRule* arrow = nullptr;
  RoundaboutHoldRule* roundabout = nullptr;
  JunctionHoldRule* junctionHold = nullptr;
  JunctionNoticeRule* junctionNotice = nullptr;
  AnnouncementComposerRule* composer = nullptr;
  AnnouncementDistanceRule* distance = nullptr;
  FollowUpNoticeRule* followUp = nullptr;
  ApproachFlagRule* approachFlag = nullptr;
  ApproachNoticeRule* approachNotice = nullptr;
  WaypointZoneNoticeRule* waypoint = nullptr;
  SpeedWarningRule* speed = nullptr;
  TrafficNoticeRule* traffic = nullptr;
};

// One notice as the listeners saw it at the end of an update that flagged the notice slot.
struct HeardNotice {
  int update = 0;
  int tag = 0;  // what the test was doing (for example the raw distance)
  const GuidanceNotice* notice = nullptr;
  int kind = 0;
  int subCode = 0;
  int type = 0;
  int distanceKm = 0;
  int linkedKind = -1;  // -1 without a follow-up
  int linkedSubCode = 0;
  int linkedType = 0;
};

inline std::ostream& operator<<(std::ostream& os, const HeardNotice& h) {
  os << "heard{update " << h.update << " tag " << h.tag << " kind " << h.kind << " sub " << h.subCode << " type "
     << h.type << " km " << h.distanceKm;
  if (h.linkedKind >= 0) os << " then kind " << h.linkedKind << " sub " << h.linkedSubCode << " type " << h.linkedType;
  return os << "}";
}

class NoticeRecorder : public Observer {
 public:
  void Update(GuidanceInfo* source, GuidanceChangeSet* changes) override {
    if (source == nullptr || changes == nullptr) return;
    ++updates;
    if (changes->noticeChanged == 0) return;
    const GuidanceNotice* n = source->GetNotice();
    if (n == nullptr) {
      ++withdrawals;
      return;
    }
    HeardNotice h;
    h.update = updates;
    h.tag = tag;
    h.notice = n;
    h.kind = n->GetKind();
    h.subCode = n->GetSubCode();
    h.type = n->GetType();
    h.distanceKm = n->GetDistanceKm();
    if (const GuidanceNotice* l = n->GetLinkedNotice()) {
      h.linkedKind = l->GetKind();
      h.linkedSubCode = l->GetSubCode();
      h.linkedType = l->GetType();
    }
    heard.push_back(h);
  }

  int tag = 0;
  int updates = 0;
  int withdrawals = 0;
  std::vector<HeardNotice> heard;
};
