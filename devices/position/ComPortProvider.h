// The provider of an NMEA receiver on a COM port: the descriptor's id, one of the port texts,
// names the port and its baud rate, and the equipment's serial port is renamed to it.
#pragma once

#include <cstdint>

#include "devices/position/PosProvider.h"

class ComPortProvider : public PosProvider {
 public:
  // The port texts: kFirstPortTextId + 3 * (port - 1) + k, k = 0, 1, 2 for kBaudRates[k], ports
  // 1 to kPorts.
  static constexpr std::int32_t kFirstPortTextId = 7450;
  static constexpr int kPorts = 9;
  static constexpr std::uint32_t kBaudRates[3] = {4800, 9600, 38400};

  // Port number and baud rate of a descriptor id; any other id gives COM1 at 9600.
  static void PortOf(std::int32_t id, int& port, std::uint32_t& baudRate);

 protected:
  // Renames the equipment's serial port; an open port keeps its name.
  void OnStored() override;
};
