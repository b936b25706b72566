// The engine's input of RDS-TMC traffic data, fed by the host's TMC receiver.
#pragma once

#include <cstdint>

class TmcInput {
 public:
  virtual ~TmcInput() = default;
  // A block of data from the receiver.
  virtual void OnData(std::uint32_t value) = 0;
  // An event of the receiver.
  virtual void OnEvent(std::uint32_t value) = 0;
  // An event of the receiver with a parameter.
  virtual void OnEventWithParam(std::uint32_t value, std::uint32_t param) = 0;
};
