#include "devices/position/PosEquipment.h"

#include <utility>

#include "devices/position/PosDeviceDiscovery.h"
#include "devices/position/PosProvider.h"

PosEquipment::PosEquipment(std::int32_t equipmentId, std::int32_t streamId, std::int32_t deviceId,
                           std::unique_ptr<PosDeviceDiscovery> discovery, std::unique_ptr<PosProvider> provider)
    : equipmentId_(equipmentId),
      streamId_(streamId),
      deviceId_(deviceId),
      discovery_(std::move(discovery)),
      provider_(std::move(provider)) {
  if (provider_ != nullptr) provider_->SetEquipment(this);
}

// The discovery goes first: a Bluetooth inquiry still running must not report into a provider
// that is gone.
PosEquipment::~PosEquipment() {
  discovery_.reset();
  provider_.reset();
}

bool PosEquipment::Activate() { return provider_ != nullptr && provider_->Activate(); }
