// Announces traffic on a route that was calculated with respect to traffic: traffic on the route
// (type 14), traffic gone (type 15) and the next message ahead (type 13). A traffic notice stays
// current for one update.
#pragma once

#include <cstdint>

#include "guidance/GuidanceNotice.h"
#include "guidance/notices/GuidanceRule.h"

class TrafficMessage;

class TrafficNoticeRule : public GuidanceRule {
 public:
  static constexpr int kNextMessageType = 13;
  static constexpr int kOnRouteType = 14;
  static constexpr int kGoneType = 15;

  // Returns 0 when the route does not respect traffic (nothing done), else 1.
  int Execute(GuidanceInfo* info, const PositionSample& sample) override;

  const GuidanceNotice& GetNoticeRecord() const { return notice_; }
  const TrafficMessage* GetLastMessage() const { return lastMessage_; }

 private:
  void CheckNextMessage(GuidanceInfo* info);

  std::uint8_t armed_ = 0;
  std::int32_t lastRevision_ = -1;
  const TrafficMessage* lastMessage_ = nullptr;
  GuidanceNotice notice_;
};
