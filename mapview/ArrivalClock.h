// The arrival time that the map and the turn-by-turn screens show: the device's clock plus the
// time left. The time left comes in whole minutes, cut down, while the clock runs on in seconds,
// so their sum crosses a minute's boundary back and forth once a minute: shown as it comes, the
// arrival flips between two minutes from one refresh to the next. The clock keeps the minute it
// shows until the computed one lies two minutes or more away, or has stayed away from it for a
// whole minute of the device's clock.
#pragma once

#include <cstdint>

class ArrivalClock {
 public:
  // The arrival to show, in seconds since 1970 of the local time (a whole minute), for the local
  // time now (seconds since 1970) and the minutes left.
  std::int64_t Arrival(std::int64_t nowSeconds, std::int32_t minutesLeft);
  // Forgets the shown arrival (no route).
  void Reset();

 private:
  std::int64_t shownMinute_ = -1;
  std::int64_t awaySince_ = -1;  // seconds; -1 while the computed minute is the shown one
};
