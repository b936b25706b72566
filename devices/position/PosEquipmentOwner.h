// What the position equipment entries reach of the program: the three registries, the settings,
// the skin's texts, the port list and the position manager's device switch. The program's
// application core stands behind it; tests hand in their own.
#pragma once

#include <string>

class DeviceStream;
class PortList;
class PositionDevice;
class ServiceRegistry;
class SettingsAccess;

class PosEquipmentOwner {
 public:
  virtual ~PosEquipmentOwner() = default;

  virtual ServiceRegistry& GetDeviceRegistry() = 0;
  virtual ServiceRegistry& GetStreamRegistry() = 0;
  virtual ServiceRegistry& GetEquipmentRegistry() = 0;
  // Null without settings.
  virtual SettingsAccess* GetSettings() = 0;
  // The skin's text by number (8-bit); empty when there is none.
  virtual std::string GetText(int number) = 0;
  // The list of the device's serial ports; null when there is none.
  virtual PortList* GetPortList() = 0;

  // The position manager's device switch: stop the active device (its result; 1 without a
  // device or manager), make a device with its stream the active one, and start the manager
  // (1 on success, 0 without a manager).
  virtual int StopDevice() = 0;
  virtual void SetDevice(PositionDevice* device, DeviceStream* stream) = 0;
  virtual int StartPositions() = 0;
};
