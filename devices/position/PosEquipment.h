// One way of getting positions that the user can choose: a position device paired with a byte
// stream, the provider that configures the pairing and, for some, a discovery that lists the
// choices. The equipment registry of the application keeps the entries by equipment id; each
// entry owns its provider and discovery.
#pragma once

#include <cstdint>
#include <memory>

#include "app/frame/EquipmentEntry.h"
#include "devices/position/PosEquipmentDescriptor.h"

class PosDeviceDiscovery;
class PosEquipmentOwner;
class PosProvider;

class PosEquipment : public EquipmentEntry {
 public:
  // A stream id of -1 attaches no stream. The provider learns its entry here.
  PosEquipment(std::int32_t equipmentId, std::int32_t streamId, std::int32_t deviceId,
               std::unique_ptr<PosDeviceDiscovery> discovery, std::unique_ptr<PosProvider> provider);
  ~PosEquipment() override;
  PosEquipment(const PosEquipment&) = delete;
  PosEquipment& operator=(const PosEquipment&) = delete;

  // The provider's Activate.
  bool Activate() override;

  std::int32_t GetEquipmentId() const { return equipmentId_; }
  std::int32_t GetStreamId() const { return streamId_; }
  std::int32_t GetDeviceId() const { return deviceId_; }
  PosDeviceDiscovery* GetDiscovery() const { return discovery_.get(); }
  PosProvider* GetProvider() const { return provider_.get(); }
  PosEquipmentOwner* GetOwner() const { return owner_; }
  void SetOwner(PosEquipmentOwner* owner) { owner_ = owner; }
  // The values the provider loaded and saves.
  PosEquipmentDescriptor& GetPersisted() { return persisted_; }

 private:
  std::int32_t equipmentId_;
  std::int32_t streamId_;
  std::int32_t deviceId_;
  std::unique_ptr<PosDeviceDiscovery> discovery_;
  std::unique_ptr<PosProvider> provider_;
  PosEquipmentOwner* owner_ = nullptr;
  PosEquipmentDescriptor persisted_;
};
