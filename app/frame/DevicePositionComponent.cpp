/*
 * Makes the position devices, lends them to the device registry and the position manager as plain
 * pointers, and deletes them itself. Because both borrowers keep raw pointers, teardown first
 * stops the manager, then takes the devices out of both, and deletes them last.
 */
#include "app/frame/DevicePositionComponent.h"

#include <utility>

#include "app/RouteSimulation.h"
#include "app/SettingsStoreAccess.h"
#include "app/TrackReplay.h"
#include "app/frame/AppCore.h"
#include "foundation/AppServices.h"

DevicePositionComponent::DevicePositionComponent(DeviceMakers makers) : makers_(std::move(makers)) {}

DevicePositionComponent::~DevicePositionComponent() {
  // The settings may be gone by now: the last valid position was saved by Destroy.
  manager_.SetSettings(nullptr);
  manager_.Stop();
  // The manager is a member and outlives this body, so it must let go of its device before the
  // deletes below.
  manager_.SetDevice(nullptr, nullptr);
  delete receiver_;
  delete replay_;
  delete driverDevice_;
}

bool DevicePositionComponent::Create(AppCore& core) {
  // Each part is made only while it is missing, so a repeated Create keeps the existing devices
  // and tries again those that could not be made.
  if (settings_ == nullptr) {
    AppServices* services = AppServices::Get();
    settings_ = std::make_unique<SettingsStoreAccess>(services != nullptr ? services->GetSettingsStore() : nullptr);
    manager_.SetSettings(settings_.get());
  }
  if (manager_.GetRouteSimulation() == nullptr && makers_.routeSimulation) {
    manager_.SetRouteSimulation(std::unique_ptr<RouteSimulation>(makers_.routeSimulation()));
  }
  if (replay_ == nullptr && makers_.trackReplay) replay_ = makers_.trackReplay();
  if (receiver_ == nullptr && makers_.receiver) receiver_ = makers_.receiver();
  if (driverDevice_ == nullptr && makers_.gpsDriver) driverDevice_ = makers_.gpsDriver();
  ServiceRegistry& devices = core.GetDeviceRegistry();
  // Devices that could not be made are registered as null.
  devices.Add(kGpsDriverId, driverDevice_);
  // Cast to the base before it is registered: Destroy compares the entry as an untyped pointer
  // with a PositionDevice pointer, and the two must hold the same address.
  devices.Add(kSimulationId, static_cast<PositionDevice*>(replay_));
  devices.Add(kReceiverId, static_cast<PositionDevice*>(receiver_));
  return true;
}

void DevicePositionComponent::Destroy(AppCore& core) {
  // Stop saves the last valid position through the settings, so it has to run before they are
  // taken away and freed.
  manager_.Stop();
  manager_.SetSettings(nullptr);
  settings_.reset();
  // The registry and the manager must not keep the devices once they are gone.
  ServiceRegistry& devices = core.GetDeviceRegistry();
  for (auto [id, device] : {std::pair<int, PositionDevice*>{kReceiverId, receiver_}, {kSimulationId, replay_},
                            {kGpsDriverId, driverDevice_}}) {
    if (device == nullptr) continue;
    // An id that meanwhile holds another device is left alone; the entry is cleared only if it
    // still points to this one.
    if (devices.Find(id) == static_cast<void*>(device)) devices.Add(id, nullptr);
    if (manager_.GetDevice() == device) manager_.SetDevice(nullptr, nullptr);
  }
  delete receiver_;
  receiver_ = nullptr;
  delete replay_;
  replay_ = nullptr;
  delete driverDevice_;
  driverDevice_ = nullptr;
}

void DevicePositionComponent::StartTrackReplay(const char* trackFile, int, int interval) {
  if (replay_ == nullptr) return;
  // The running device stops before the swap, and the interval and track are set before the start.
  // The middle argument is not used.
  manager_.StopDevice();
  manager_.SetDevice(replay_, nullptr);
  replay_->SetInterval(interval);
  replay_->SetTrackFile(trackFile);
  manager_.StartDevice();
}
