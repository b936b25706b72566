// Lists the device's active COM ports (the port list, rebuilt from the registry's active
// drivers): port n is a choice with the id kFirstTextId + n - 1 and its number as settings (the
// driver entry reads only the number).
#pragma once

#include "devices/position/PosDeviceDiscovery.h"

class PosEquipmentOwner;

class ComPortDiscovery : public PosDeviceDiscovery {
 public:
  static constexpr int kFirstTextId = 7450;

  explicit ComPortDiscovery(PosEquipmentOwner& owner) : owner_(owner) {}
  // 0 without a port list.
  int Discover() override;

 private:
  PosEquipmentOwner& owner_;
};
