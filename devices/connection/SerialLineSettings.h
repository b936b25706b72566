// The line settings of the modem port, as a connection entry's device configuration gives them.
#pragma once

#include <cstdint>

struct SerialLineSettings {
  enum FlowControl : std::uint32_t { kNone = 0, kHardware = 1, kSoftware = 2 };
  std::uint32_t baudRate = 19200;
  std::uint8_t byteSize = 8;
  std::uint8_t parity = 0;
  std::uint8_t stopBits = 0;
  std::uint32_t flowControl = kNone;
};
