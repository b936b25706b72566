// The map display settings the user chooses: rotation mode, day/night design, smart centring and
// power saving, read from and written to the settings. The settings unit owns the one store and
// registers it with the application; the map screen attaches its controller, to which the store
// applies the settings whenever it loads or saves them; the map configuration screen changes them
// (they reach the map when the screen closes).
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
  // Before the first load.
  static constexpr std::int32_t kInitialRotation = 5;
  static constexpr std::uint8_t kInitialSmartCenter = 0;

  explicit MapConfigStore(SettingsAccess& settings) : settings_(settings) {}

  // `Rotate`, `Design` and `SmartCenter` of `MapConfig`, `PowerSave` of `CommonSettings`; the
  // 8-bit values take the low byte of what is stored. Then applies them.
  void Load();
  // Writes them back in the order Rotate, SmartCenter, Design, PowerSave, applies them, then has
  // the unit manager save the display units.
  void Save();
  // With an attached controller: the design to the day/night switch of its map view state, the
  // smart-centre flag to that state, the rotation mode to the controller. Without one nothing.
  void Apply();

  std::int32_t GetRotation() const override { return rotation_; }
  std::int32_t GetDesign() const override { return design_; }
  bool IsSmartCenterOn() const override { return smartCenter_ != 0; }
  bool IsPowerSaveOn() const override { return powerSave_ != 0; }
  void Reload() override { Load(); }
  void SaveAndDetach() override;
  void Attach(MapViewController* controller) override;
  void Detach(const MapViewController* controller) override;

  void SetRotation(std::int32_t rotation) { rotation_ = rotation; }
  void SetDesign(std::uint8_t design) { design_ = design; }
  void SetSmartCenter(bool on) { smartCenter_ = on ? 1 : 0; }
  void SetPowerSave(bool on) { powerSave_ = on ? 1 : 0; }
  void SetUnitManager(UnitManager* units) { units_ = units; }
  UnitManager* GetUnitManager() const { return units_; }
  MapViewController* GetController() const { return controller_; }

 private:
  SettingsAccess& settings_;
  UnitManager* units_ = nullptr;
  MapViewController* controller_ = nullptr;
  std::int32_t rotation_ = kInitialRotation;
  std::uint8_t design_ = kDefaultDesign;
  std::uint8_t smartCenter_ = kInitialSmartCenter;
  std::uint8_t powerSave_ = kDefaultPowerSave;
};
