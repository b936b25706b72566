// Test helpers for the position equipment: settings kept in memory (whose writes can be made to
// fail by value name), and an owner with its own registries, skin texts and a real position
// manager.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "app/PositionDevice.h"
#include "app/ServiceRegistry.h"
#include "app/SettingsAccess.h"
#include "app/frame/PositionManager.h"
#include "devices/position/PosEquipmentOwner.h"

class MemorySettings : public SettingsAccess {
 public:
  using Key = std::pair<std::u16string, std::u16string>;  // section, value name

  bool ReadDword(const std::u16string& section, const std::u16string& name, std::uint32_t& value,
                 std::uint32_t defaultValue) override {
    auto found = dwords.find({section, name});
    value = found != dwords.end() ? found->second : defaultValue;
    return found != dwords.end();
  }
  bool WriteDword(const std::u16string& section, const std::u16string& name, std::uint32_t value) override {
    if (failing.count(name) != 0) return false;
    dwords[{section, name}] = value;
    return true;
  }
  bool ReadString(const std::u16string& section, const std::u16string& name, std::u16string& text,
                  const std::u16string& defaultText) override {
    auto found = strings.find({section, name});
    text = found != strings.end() ? found->second : defaultText;
    return found != strings.end();
  }
  bool WriteString(const std::u16string& section, const std::u16string& name, const std::u16string& text) override {
    if (failing.count(name) != 0) return false;
    strings[{section, name}] = text;
    return true;
  }

  std::map<Key, std::uint32_t> dwords;
  std::map<Key, std::u16string> strings;
  std::set<std::u16string> failing;  // value names whose writes fail
};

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
