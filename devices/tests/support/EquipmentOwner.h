// Test helper for the position equipment: an owner with its own registries, skin texts and a real
// position manager.
#pragma once

#include <map>
#include <string>

#include "app/PositionDevice.h"
#include "app/ServiceRegistry.h"
#include "app/SettingsAccess.h"
#include "app/frame/PositionManager.h"
#include "devices/position/PosEquipmentOwner.h"

class TestEquipmentOwner : public PosEquipmentOwner {
 public:
  ServiceRegistry& GetDeviceRegistry() override { return devices; }
  ServiceRegistry& GetStreamRegistry() override { return streams; }
  ServiceRegistry& GetEquipmentRegistry() override { return equipment; }
  SettingsAccess* GetSettings() override { return settings; }
  std::string GetText(int number) override {
    auto found = texts.find(number);
    return found != texts.end() ? found->second : std::string();
  }
  PortList* GetPortList() override { return ports; }
  int StopDevice() override { return positions.StopDevice(); }
  void SetDevice(PositionDevice* device, DeviceStream* stream) override { positions.SetDevice(device, stream); }
  int StartPositions() override { return positions.Start(); }

  // The names of the entries the program's skin has (7370 to 7375 without 7374).
  void NameEveryEntry() {
    for (int id : {0, 1, 2, 3, 5}) texts[7370 + id] = "entry " + std::to_string(id);
  }

  ServiceRegistry devices{"CommonSettings", "PosDevice"};
  ServiceRegistry streams{"CommonSettings", "PosDeviceStream"};
  ServiceRegistry equipment{"PosEquipmentConfig", "PosEquipment"};
  SettingsAccess* settings = nullptr;
  std::map<int, std::string> texts;
  PortList* ports = nullptr;
  PositionManager positions;
};
