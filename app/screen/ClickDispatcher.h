// Turns button taps of a unit's forms into area switches: an element id mapped to an area type
// makes the owning unit show that area; other taps go to OnUnmappedClick.
#pragma once

#include <map>

#include "skin/SkinMessageHandler.h"

class FunctionUnit;

class ClickDispatcher : public SkinMessageHandler {
 public:
  ClickDispatcher() = default;

  // Only the tap action message is handled (and consumed).
  bool HandleMessage(SkinElement* element, SkinMessage* message) override;
  // Adds or replaces the mapping.
  void MapElement(int elementId, int areaType) { areas_[elementId] = areaType; }
  virtual void OnUnmappedClick(int) {}
  // The first element id (in id order) mapped to the area type; 0 when none.
  int FindElementForArea(int areaType) const;

  void SetOwner(FunctionUnit* owner) { owner_ = owner; }

 private:
  std::map<int, int> areas_;
  FunctionUnit* owner_ = nullptr;
};
