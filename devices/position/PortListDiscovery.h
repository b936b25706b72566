// Lists the port texts of the skin (from 7450 on, each "COMn baud"): every text that is not empty
// is a choice, with its text id and the port's number as settings.
#pragma once

#include "devices/position/PosDeviceDiscovery.h"

class PosEquipmentOwner;

class PortListDiscovery : public PosDeviceDiscovery {
 public:
  static constexpr int kFirstTextId = 7450;
  static constexpr int kTexts = 50;

  explicit PortListDiscovery(PosEquipmentOwner& owner) : owner_(owner) {}
  int Discover() override;

 private:
  PosEquipmentOwner& owner_;
};
