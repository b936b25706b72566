// One configuration choice of a position equipment: a Bluetooth receiver, a COM port, a track file
// or the stored configuration. Ids of -1 mean nothing chosen yet.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "foundation/String.h"

class PosEquipmentDescriptor {
 public:
  PosEquipmentDescriptor() = default;
  PosEquipmentDescriptor(std::int32_t id, const String& name, const String& settings)
      : id(id), name(name), settings(settings) {}
  virtual ~PosEquipmentDescriptor() = default;
  PosEquipmentDescriptor(const PosEquipmentDescriptor&) = default;
  PosEquipmentDescriptor& operator=(const PosEquipmentDescriptor&) = default;

  std::int32_t id = -1;
  String name;
  String settings;
};

std::ostream& operator<<(std::ostream& out, const PosEquipmentDescriptor& descriptor);
