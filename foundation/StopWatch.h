// Millisecond stop-watch on the system tick count; starts when constructed.
#pragma once

#include <cstdint>

class StopWatch {
 public:
  StopWatch();
  virtual ~StopWatch() = default;

  void Restart();
  // Milliseconds since the start, as an unsigned difference of tick counts (right across one wrap
  // of the 32-bit tick count).
  std::uint32_t Elapsed() const;

 private:
  std::uint32_t startTick_;
};
