// What the position equipment reaches of the program, taken from the application core: its three
// registries, the settings store, the skin's texts, the port list and the position component's
// manager.
#pragma once

#include <memory>
#include <string>

#include "app/SettingsStoreAccess.h"
#include "devices/position/PosEquipmentOwner.h"

class AppCore;
class PositionManager;

class AppCoreEquipmentOwner : public PosEquipmentOwner {
 public:
  // The core must outlive the owner.
  explicit AppCoreEquipmentOwner(AppCore& core);

  static std::unique_ptr<PosEquipmentOwner> Make(AppCore& core);

  ServiceRegistry& GetDeviceRegistry() override;
  ServiceRegistry& GetStreamRegistry() override;
  ServiceRegistry& GetEquipmentRegistry() override;
  SettingsAccess* GetSettings() override;
  std::string GetText(int number) override;
  PortList* GetPortList() override;
  int StopDevice() override;
  void SetDevice(PositionDevice* device, DeviceStream* stream) override;
  int StartPositions() override;

 private:
  PositionManager* Manager();

  AppCore& core_;
  SettingsStoreAccess settings_;
};
