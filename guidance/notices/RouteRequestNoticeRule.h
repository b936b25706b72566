// Announces the progress and the result of route calculations: a listener of the guidance
// snapshot that reacts to every notification carrying a changed route request status. The notice
// it posts stays current for the listeners after it and for the next update.
#pragma once

#include <cstdint>

#include "engine/Observer.h"
#include "guidance/GuidanceNotice.h"

class RouteRequestNoticeRule : public Observer {
 public:
  static constexpr int kCalculationStarted = 8;  // progress step 2
  static constexpr int kRouteHandedOver = 9;     // progress step 6
  static constexpr int kFoundByCar = 10;
  static constexpr int kSeveralCandidates = 11;
  static constexpr int kFoundNotByCar = 12;

  void Update(GuidanceInfo* source, GuidanceChangeSet* changes) override;

  const GuidanceNotice& GetNoticeRecord() const { return notice_; }

 private:
  std::uint8_t startPosted_ = 0;
  std::uint8_t handedPosted_ = 0;
  GuidanceNotice notice_;
};
