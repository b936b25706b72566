/*
 * Splits a port text's id into port number and baud rate and builds the equipment's serial port
 * name from them.
 */
#include "devices/position/ComPortProvider.h"

#include "app/ServiceRegistry.h"
#include "devices/position/PosEquipment.h"
#include "devices/position/PosEquipmentOwner.h"
#include "foundation/SerialPort.h"

void ComPortProvider::PortOf(std::int32_t id, int& port, std::uint32_t& baudRate) {
  // The id 7457 gives index 7: port 7 / 3 + 1 = 3 at kBaudRates[1], 9600.
  const std::int32_t index = id - kFirstPortTextId;
  if (index < 0 || index >= 3 * kPorts) {
    port = 1;
    baudRate = 9600;
    return;
  }
  port = index / 3 + 1;
  baudRate = kBaudRates[index % 3];
}

void ComPortProvider::OnStored() {
  PosEquipmentOwner* owner = Owner();
  if (owner == nullptr) return;
  auto* stream = static_cast<DeviceStream*>(owner->GetStreamRegistry().Find(equipment_->GetStreamId()));
  // The cast also gives null when the lookup found no stream.
  auto* port = dynamic_cast<SerialPort*>(stream);
  if (port == nullptr) return;
  int number = 1;
  std::uint32_t baudRate = 9600;
  PortOf(current_.id, number, baudRate);
  port->BuildPortName(number, String("COM"), baudRate);
}
