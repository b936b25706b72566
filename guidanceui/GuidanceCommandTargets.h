// The three action targets through which skin buttons reach the guidance screens:
// "LastPromptRepeat", "MapTurnToggle" and "NavigationMenu". Registered with the screen component's
// parts; once the screen component runs they get the engine and the screen manager, and the view
// switch listens to the guidance snapshot until the component stops.
#pragma once

#include "app/frame/HmiPartStart.h"
#include "guidanceui/GuidanceCommandHandler.h"
#include "guidanceui/GuidanceViewSwitchHandler.h"
#include "guidanceui/LastPromptRepeatHandler.h"

class AutoSwitchSetting;
class DestinationController;
class HmiParts;
class MapViewArea;
class NavigationMenu;

class GuidanceCommandTargets : public HmiPartStart {
 public:
  struct Units {
    NavigationMenu* navigation = nullptr;
    MapViewArea* map = nullptr;
    DestinationController* destination = nullptr;
    const AutoSwitchSetting* switchSettings = nullptr;
  };

  // Hands the targets their units and registers them, and this as a started part.
  void Register(HmiParts& parts, const Units& units);

  void Start(const HmiPartContext& context) override;
  void Stop() override;

  LastPromptRepeatHandler& GetPromptRepeat() { return promptRepeat_; }
  GuidanceViewSwitchHandler& GetViewSwitch() { return viewSwitch_; }
  GuidanceCommandHandler& GetCommands() { return commands_; }

 private:
  LastPromptRepeatHandler promptRepeat_;
  GuidanceViewSwitchHandler viewSwitch_;
  GuidanceCommandHandler commands_;
};
