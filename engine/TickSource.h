// The host's millisecond clock.
#pragma once

#include <cstdint>

class TickSource {
 public:
  virtual ~TickSource() = default;
  // Milliseconds since the system started (wraps after about 49 days).
  virtual std::uint32_t GetTickCount() = 0;
};
