// Holds RouteOptions\AutoSwitchToRasterMap as read once from the settings (1 when it is not
// stored), until the settings unit that edits it holds it itself.
#pragma once

#include <atomic>
#include <cstdint>

#include "app/frame/AutoSwitchSetting.h"

class SettingsAccess;

class StoredAutoSwitchSetting : public AutoSwitchSetting {
 public:
  static constexpr const char16_t* kSection = u"RouteOptions";
  static constexpr const char16_t* kName = u"AutoSwitchToRasterMap";

  // Reads the value; without settings the default stays.
  void Load(SettingsAccess* settings);
  std::int32_t GetAutoSwitchToRasterMap() const override { return value_.load(); }

 private:
  std::atomic<std::int32_t> value_{kPreferMap};
};
