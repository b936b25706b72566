// The navigation program's application object: the skinned application (services and skin
// manager) with the reboot-on-exit flag and the program-wide objects that the screens reach
// through Application::Instance.
#pragma once

#include "app/frame/NightFlagSource.h"
#include "foundation/SkinApplication.h"

class AppCore;
class MapSettings;
class UnitManager;

class NavAppObject : public SkinApplication {
 public:
  NavAppObject() = default;

  // The services and the skin manager (SkinApplication).
  bool InitInstance() override;
  void ExitInstance() override;

  // The running program's application object, null before there is one.
  static NavAppObject* Get();

  // When set, the program reboots the device after its components were taken down.
  bool GetRebootFlag() const { return reboot_; }
  void SetRebootFlag(bool reboot) { reboot_ = reboot; }
  AppCore* GetCore() const { return core_; }
  void SetCore(AppCore* core) { core_ = core; }
  UnitManager* GetUnitManager() const { return unitManager_; }
  void SetUnitManager(UnitManager* manager) { unitManager_ = manager; }
  // The map display settings (the settings unit's store), null while there is none.
  MapSettings* GetMapSettings() const { return mapSettings_; }
  void SetMapSettings(MapSettings* settings) { mapSettings_ = settings; }
  // The map's day and night switch (not owned; the map screen sets and clears it), null while
  // there is none.
  NightFlagSource* GetDayNightSwitch() const { return dayNightSwitch_; }
  void SetDayNightSwitch(NightFlagSource* dayNight) { dayNightSwitch_ = dayNight; }

 private:
  bool reboot_ = false;
  AppCore* core_ = nullptr;
  UnitManager* unitManager_ = nullptr;
  MapSettings* mapSettings_ = nullptr;
  NightFlagSource* dayNightSwitch_ = nullptr;
};
