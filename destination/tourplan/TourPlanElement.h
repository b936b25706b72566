// One route point of a tour plan: the destination it stands for. The plan and its snapshot own
// their elements.
#pragma once

#include "routing/DestinationRecord.h"

class TourPlanElement {
 public:
  TourPlanElement() = default;
  explicit TourPlanElement(const DestinationRecord& destination) : record(destination) {}
  virtual ~TourPlanElement() = default;
  TourPlanElement(const TourPlanElement&) = delete;
  TourPlanElement& operator=(const TourPlanElement&) = delete;

  DestinationRecord record;
};
