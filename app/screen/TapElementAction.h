// The action target "TapElement": taps an element as a pointer would. The text is either the
// element's name or a number n > 0, in which case the root of the current menu form names the
// element in its property "futapelement<n>" (so one hot key taps whatever the menu shown offers
// under that number).
#pragma once

#include "foundation/ActionTarget.h"

class IScreenManager;

class TapElementAction : public ActionTarget {
 public:
  static constexpr const char* kTargetName = "TapElement";
  static constexpr const char* kPropertyPrefix = "futapelement";

  // Posts a move, a press and a release for the element to its container's frame when the element
  // exists and has a container. Always true.
  bool OnAction(const char* action, SkinElement* element) override;

  void SetScreenManager(IScreenManager* manager) { screenManager_ = manager; }
  IScreenManager* GetScreenManager() const { return screenManager_; }

 private:
  IScreenManager* screenManager_ = nullptr;
};
