// The offboard route options (area 18 of the settings unit): what a route calculated on the
// server brings along (corridor data at home and abroad, maps of the start and destination
// regions, an overview map, POIs), the automatic switch to the raster map, and three road toggles
// that live for the run only. Seven options are kept in RouteOptions of the settings, read at the
// unit's start and whenever the screen opens, and written whenever it closes. The controller is
// also the program's holder of the raster-map switch, which the guidance view switch reads on the
// engine's thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "app/frame/AutoSwitchSetting.h"
#include "app/screen/AreaDelegate.h"
#include "settings/OffboardRasterSwitch.h"

class ISkinHost;
class SettingsAccess;

class AbroadConfigAreaController : public AreaDelegate, public AutoSwitchSetting, public OffboardRasterSwitch {
 public:
  static constexpr int kArea = 18;
  static constexpr const char16_t* kSection = u"RouteOptions";

  // Settings through `settings` (null: every read gives its default, nothing is written).
  explicit AbroadConfigAreaController(SettingsAccess* settings) : settings_(settings) {}

  void SetSkinHost(ISkinHost* host) { host_ = host; }

  // AreaDelegate. Bind loads the stored options.
  void Bind() override { Load(); }
  void Reset() override {}
  SkinForm* CreateForm(int type, const AreaRect& rect) override;
  void DestroyForm(int type, SkinForm* form) override;

  void Load();
  void Save() override;

  // AutoSwitchSetting.
  std::int32_t GetAutoSwitchToRasterMap() const override { return autoSwitch_.load(); }
  void SetAutoSwitchToRasterMap(std::int32_t value) { autoSwitch_.store(value); }
  // OffboardRasterSwitch: the map configuration screen shows and sets the same switch.
  int GetAutoSwitch() const override { return GetAutoSwitchToRasterMap(); }
  void SetAutoSwitch(int value) override { SetAutoSwitchToRasterMap(value); }

  // The options the form edits.
  std::uint8_t requestOverviewMap = 0;
  std::uint8_t requestDestinationRegionMap = 0;
  std::uint8_t requestStartRegionMap = 0;
  std::uint8_t useCorridorAbroad = 0;
  std::uint8_t useCorridor = 1;
  std::uint8_t requestPois = 0;
  std::uint8_t ferries = 1;
  std::uint8_t roadClass0 = 1;
  std::uint8_t tollRoads = 1;

  const char* SkinText(int number) const;

 private:
  SettingsAccess* settings_;
  ISkinHost* host_ = nullptr;
  std::atomic<std::int32_t> autoSwitch_{0};
};
