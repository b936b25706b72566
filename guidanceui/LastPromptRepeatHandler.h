// Action target "LastPromptRepeat": repeats the last voice announcement. A button without text
// always repeats; a button with a number n repeats only while the form shown in the menu area
// declares the property "fulastpromptrepeat<n>", so that one skin button serves only the menus
// that want it. Always handled. User-interface thread.
#pragma once

#include "foundation/ActionTarget.h"

class IScreenManager;
class NavEngineApi;

class LastPromptRepeatHandler : public ActionTarget {
 public:
  static constexpr const char* kTargetName = "LastPromptRepeat";
  static constexpr const char* kPropertyPrefix = "fulastpromptrepeat";

  void SetEngine(NavEngineApi* engine) { engine_ = engine; }
  void SetScreenManager(IScreenManager* screens) { screenManager_ = screens; }

  bool OnAction(const char* action, SkinElement* element) override;

 private:
  NavEngineApi* engine_ = nullptr;
  IScreenManager* screenManager_ = nullptr;
};
