// The speed limit screen (area 57 of the settings unit): whether the limit of the current road is
// shown and at which excess over it the guidance warns. The list offers "do not show", "show
// without warning" and six warning steps of 5 km/h, or of 3 mph with imperial display units. The
// choice is stored as its index under CommonSettings SpeedLimit and handed to the engine when the
// screen is left, with the same rule the engine host applies at the program's start.
#pragma once

#include <string>
#include <vector>

#include "app/screen/ScreenForm.h"

class NavEngineApi;
class SettingsAccess;
class UnitManager;

class SpeedLimitWarningSettingsView : public ScreenForm {
 public:
  static constexpr int kWarningSteps = 6;

  // Any may be null: no engine is told, nothing is stored, metric units.
  SpeedLimitWarningSettingsView(NavEngineApi* engine, SettingsAccess* settings, UnitManager* units)
      : engine_(engine), settings_(settings), units_(units) {}

  int OnShow() override;
  void OnHide() override;

  // The list's entries for a unit mode, in order.
  static std::vector<std::string> Entries(int unitMode);

 private:
  int UnitMode() const;

  NavEngineApi* engine_;
  SettingsAccess* settings_;
  UnitManager* units_;
};
