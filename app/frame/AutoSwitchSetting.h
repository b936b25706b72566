// The settings unit's holder of how the guidance screens switch between the map and the
// turn-by-turn view (registry value RouteOptions\AutoSwitchToRasterMap): 0 switches by itself as
// manoeuvres come and go, 1 prefers the map, 2 prefers the turn-by-turn view. The view switch
// reads it on the engine's thread, so a holder answers without touching the registry.
#pragma once

#include <cstdint>

class AutoSwitchSetting {
 public:
  static constexpr std::int32_t kAutomatic = 0;
  static constexpr std::int32_t kPreferMap = 1;
  static constexpr std::int32_t kPreferTurn = 2;

  virtual ~AutoSwitchSetting() = default;
  virtual std::int32_t GetAutoSwitchToRasterMap() const = 0;
};
