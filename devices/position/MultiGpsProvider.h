// The provider of the GPS port driver entries: the values live under the multi-GPS driver's key,
// the entry counts as configured always, and each Configure tells the driver where its receiver
// is connected: entry 3 at the COM port of its settings text, entry 2 at COM1. The shared port
// object is named back to the driver's port first.
#pragma once

#include <cstdint>

#include "devices/position/PosProvider.h"

class MultiGpsProvider : public PosProvider {
 public:
  static constexpr const char16_t* kDriverKey = u"HKLM,Drivers\\GPS\\MultiGPS1";
  static constexpr std::int32_t kComPortEntryId = 3;
  // The driver's own port, which the shared serial-port object is named back to.
  static constexpr int kDriverPortNumber = 1;

  bool IsConfigured() override { return true; }

  // The port sent for an entry with that settings text: entry 3 reads a number of one or two
  // characters, everything else is port 1.
  static std::int32_t ModePort(std::int32_t equipmentId, const String& settings);

 protected:
  std::u16string Section() const override { return kDriverKey; }
  // The driver entries share their serial-port object with the COM-port entry, which renames it:
  // the port is named back to the driver's "GPS1:", else the driver device and the mode would go
  // to the COM port a receiver was configured on. An open port keeps its name.
  void OnStored() override;
  // Sends the mode; its result does not change Configure's.
  void OnSaved() override;
};
