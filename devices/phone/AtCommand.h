// One AT command: its text (carrying its own "\r"), how often it is repeated when the modem gives
// no final answer, and how long the modem may stay silent before each byte of the answer.
#pragma once

#include <cstdint>

struct AtCommand {
  std::int32_t retries = 1;
  const char* text = nullptr;  // not owned
  std::int32_t timeoutMs = 400;
};
