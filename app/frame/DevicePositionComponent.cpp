#include "app/frame/DevicePositionComponent.h"

#include <utility>

#include "app/frame/AppCore.h"

DevicePositionComponent::DevicePositionComponent(ReceiverMaker makeReceiver) : makeReceiver_(std::move(makeReceiver)) {}

DevicePositionComponent::~DevicePositionComponent() {
  manager_.Stop();
  delete receiver_;
  delete secondDevice_;
}

bool DevicePositionComponent::Create(AppCore& core) {
  ServiceRegistry& devices = core.GetDeviceRegistry();
  devices.Add(kGpsDriverId, static_cast<PositionDevice*>(&driverDevice_));
  devices.Add(kSimulationId, static_cast<PositionDevice*>(&replay_));
  if (receiver_ == nullptr && makeReceiver_) receiver_ = makeReceiver_();
  // A receiver that could not be made is registered as null.
  devices.Add(kReceiverId, static_cast<PositionDevice*>(receiver_));
  return true;
}

void DevicePositionComponent::Destroy(AppCore& core) {
  manager_.Stop();
  // The registry must not keep the receiver once it is gone.
  if (core.GetDeviceRegistry().Find(kReceiverId) == static_cast<PositionDevice*>(receiver_)) core.GetDeviceRegistry().Add(kReceiverId, nullptr);
  if (manager_.GetDevice() == receiver_) manager_.SetDevice(nullptr, nullptr);
  delete receiver_;
  receiver_ = nullptr;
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
