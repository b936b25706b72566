// A timer of the user-interface thread: derived classes implement OnTimer, and the TimerManager
// calls it on the user-interface thread when the interval has passed.
#pragma once

#include <cstdint>

class TimerManager;

class Timer {
 public:
  // All fields 0.
  Timer();
  // A timer of `interval` milliseconds that fires again and again when `periodic`, else once.
  Timer(std::int32_t interval, bool periodic);
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  virtual ~Timer();

  virtual void OnTimer() = 0;

  std::int32_t GetInterval() const { return interval_; }
  void SetInterval(std::int32_t interval) { interval_ = interval; }
  bool IsPeriodic() const { return periodic_ != 0; }
  void SetPeriodic(bool periodic) { periodic_ = periodic ? 1 : 0; }
  // The id of the operating-system timer of a short timer; 0 for a timer on the shared tick.
  std::uint32_t GetOwnTimerId() const { return ownTimerId_; }
  // Milliseconds left on the shared tick.
  std::int32_t GetRemaining() const { return remaining_; }

 private:
  friend class TimerManager;

  std::int32_t interval_;
  std::uint8_t periodic_;
  std::uint32_t ownTimerId_;
  std::int32_t remaining_;
};
