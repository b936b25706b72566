// The map display settings the user chooses: rotation mode, day/night design, smart centring and
// power saving, read from and written to the settings. The settings unit owns the one store; the
// map screen reads it and the map configuration screen changes it.
#pragma once

#include <cstdint>

#include "app/frame/MapSettings.h"

class SettingsAccess;
class UnitManager;

class MapConfigStore : public MapSettings {
 public:
  static constexpr std::int32_t kDefaultRotation = 9;
  static constexpr std::uint8_t kDefaultDesign = 1;  // automatic
  static constexpr std::uint8_t kDefaultSmartCenter = 1;
  static constexpr std::uint8_t kDefaultPowerSave = 1;

  explicit MapConfigStore(SettingsAccess& settings) : settings_(settings) {}

  // `Rotate`, `Design` and `SmartCenter` of `MapConfig`, `PowerSave` of `CommonSettings`; the
  // 8-bit values take the low byte of what is stored.
  void Load();
  // Writes them back in the order Rotate, SmartCenter, Design, PowerSave, then has the unit
  // manager save the display units.
  void Save();

  std::int32_t GetRotation() const override { return rotation_; }
  std::int32_t GetDesign() const override { return design_; }
  bool IsSmartCenterOn() const override { return smartCenter_ != 0; }
  bool IsPowerSaveOn() const override { return powerSave_ != 0; }
  void Reload() override { Load(); }
  void SaveAndDetach() override;

  void SetRotation(std::int32_t rotation) { rotation_ = rotation; }
  void SetDesign(std::uint8_t design) { design_ = design; }
  void SetSmartCenter(bool on) { smartCenter_ = on ? 1 : 0; }
  void SetPowerSave(bool on) { powerSave_ = on ? 1 : 0; }
  void SetUnitManager(UnitManager* units) { units_ = units; }

 private:
  SettingsAccess& settings_;
  UnitManager* units_ = nullptr;
  std::int32_t rotation_ = kDefaultRotation;
  std::uint8_t design_ = kDefaultDesign;
  std::uint8_t smartCenter_ = kDefaultSmartCenter;
  std::uint8_t powerSave_ = kDefaultPowerSave;
};
