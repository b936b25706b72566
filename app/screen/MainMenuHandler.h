// The action target "MainMenu": its buttons, hot keys and timers call it with a screen id; it
// looks up the function unit registered under the id, prepares it and asks the screen manager to
// show it. A few numbers do more: 1 ends the program, 213 and 214 follow the engine's stopped
// mode, 216 starts over from the main-menu area.
#pragma once

#include <map>

#include "app/screen/MainMenuButtons.h"
#include "foundation/ActionTarget.h"

class IScreenManager;
class NavEngineApi;

class MainMenuHandler : public ActionTarget, public ScreenIdMap {
 public:
  static constexpr const char* kTargetName = "MainMenu";
  // The main-menu area's unit.
  static constexpr int kMainMenuArea = 211;

  MainMenuHandler() = default;

  bool OnAction(const char* action, SkinElement* element) override;
  void MapScreenId(int id, IFunctionUnit* unit) override { screens_[id] = unit; }

  // True when the skin's main frame holds the form "SettingStartScreen".
  static bool IsStartScreenOpen();

  void SetScreenManager(IScreenManager* manager) { screenManager_ = manager; }
  IScreenManager* GetScreenManager() const { return screenManager_; }
  void SetNavEngine(NavEngineApi* engine) { engine_ = engine; }
  NavEngineApi* GetNavEngine() const { return engine_; }
  IFunctionUnit* FindUnit(int id) const;

 private:
  bool Show(IFunctionUnit* unit, bool push = true);
  bool ShowMainMenuArea(int area, SkinElement* element);

  std::map<int, IFunctionUnit*> screens_;
  IScreenManager* screenManager_ = nullptr;
  NavEngineApi* engine_ = nullptr;
};
