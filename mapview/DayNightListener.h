// The receiver of the day and night switch's changes: called with the new flag (0 day, 1 night) on
// the thread that changed it, inside the switch's locks; it copies the flag and does no drawing.
#pragma once

#include <cstdint>

class DayNightListener {
 public:
  virtual void OnDayNightChanged(std::int32_t nightFlag) = 0;

 protected:
  ~DayNightListener() = default;  // listeners are not deleted through this interface
};
