// What the screens call on the selected entry of the application's equipment registry: the entry
// configures and starts its position device again. The registry keeps its entries as this type.
#pragma once

class EquipmentEntry {
 public:
  virtual ~EquipmentEntry() = default;
  // True when the device was configured, selected and started.
  virtual bool Activate() = 0;
};
