// The engine's millisecond clock: the device's tick count.
#pragma once

#include "engine/TickSource.h"

class TickCountAdapter : public TickSource {
 public:
  std::uint32_t GetTickCount() override;
};

// Milliseconds since system start, for the engine's routing and guidance code.
std::uint32_t GetTickCountNow();
