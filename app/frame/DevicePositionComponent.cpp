#include "app/frame/DevicePositionComponent.h"

#include <new>

#include "app/frame/AppCore.h"
#include "devices/position/NmeaGpsDevice.h"

DevicePositionComponent::DevicePositionComponent() = default;

DevicePositionComponent::~DevicePositionComponent() {
  manager_.Stop();
  delete nmea_;
  delete secondDevice_;
}

bool DevicePositionComponent::Create(AppCore& core) {
  ServiceRegistry& devices = core.GetDeviceRegistry();
  devices.Add(kGpsDriverId, static_cast<PositionDevice*>(&driverDevice_));
  devices.Add(kSimulationId, static_cast<PositionDevice*>(&replay_));
  if (nmea_ == nullptr) nmea_ = new (std::nothrow) NmeaGpsDevice;
  // A receiver that could not be made is registered as null.
  devices.Add(kNmeaId, static_cast<PositionDevice*>(nmea_));
  return true;
}

void DevicePositionComponent::Destroy(AppCore& core) {
  manager_.Stop();
  // The registry must not keep the receiver once it is gone.
  if (core.GetDeviceRegistry().Find(kNmeaId) == static_cast<PositionDevice*>(nmea_)) core.GetDeviceRegistry().Add(kNmeaId, nullptr);
  if (manager_.GetDevice() == nmea_) manager_.SetDevice(nullptr, nullptr);
  delete nmea_;
  nmea_ = nullptr;
  delete secondDevice_;
  secondDevice_ = nullptr;
}

void DevicePositionComponent::StartTrackReplay(const char* trackFile, int, int interval) {
  manager_.Stop();
  manager_.SetDevice(&replay_, nullptr);
  replay_.SetInterval(interval);
  replay_.SetTrackFile(trackFile);
  manager_.Start();
}
