/*
 * Points the shared serial port back at the driver's own port when values are stored, and sends
 * the driver its mode once they are saved. Both steps find the stream through the equipment's
 * stream id and do nothing without an owner or a stream.
 */
#include "devices/position/MultiGpsProvider.h"

#include <cstdio>

#include "app/ServiceRegistry.h"
#include "devices/position/GpsPortDevice.h"
#include "devices/position/PosEquipment.h"
#include "devices/position/PosEquipmentOwner.h"
#include "foundation/SerialPort.h"

std::int32_t MultiGpsProvider::ModePort(std::int32_t equipmentId, const String& settings) {
  if (equipmentId != kComPortEntryId) return 1;
  const int length = settings.GetLength();
  // "12" gives port 12, while an empty text or "123" falls back to 1.
  if (length < 1 || length > 2) return 1;
  const String narrow(kEncodingNarrow, settings);
  int port = 0;
  // Text that does not start with a number, such as "x", also gives 1.
  if (narrow.GetNarrow() == nullptr || std::sscanf(narrow.GetNarrow(), "%d", &port) != 1) return 1;
  return port;
}

void MultiGpsProvider::OnStored() {
  PosEquipmentOwner* owner = Owner();
  if (owner == nullptr) return;
  auto* stream = static_cast<DeviceStream*>(owner->GetStreamRegistry().Find(equipment_->GetStreamId()));
  if (auto* port = dynamic_cast<SerialPort*>(stream)) {
    port->BuildPortName(kDriverPortNumber, String("GPS"), SerialPort::kDefaultBaudRate);
  }
}

void MultiGpsProvider::OnSaved() {
  PosEquipmentOwner* owner = Owner();
  if (owner == nullptr) return;
  auto* stream = static_cast<DeviceStream*>(owner->GetStreamRegistry().Find(equipment_->GetStreamId()));
  if (stream == nullptr) return;
  GpsPortDevice::SendMode(*stream, 1, ModePort(equipment_->GetEquipmentId(), equipment_->GetPersisted().settings));
}
