// The host's timers for the engine. The engine describes a timer in a TimerDescription and hands
// it to the TimerService; every expiry is called on the host's user-interface thread.
#pragma once

#include <cstdint>

class EngineTimer;  // the host's timer object; the engine never looks inside

class TimerDescription {
 public:
  TimerDescription(std::int32_t intervalMs, bool isPeriodic) : interval(intervalMs), periodic(isPeriodic) {}
  TimerDescription(const TimerDescription&) = delete;
  TimerDescription& operator=(const TimerDescription&) = delete;
  virtual ~TimerDescription() = default;

  // Called when the timer fires.
  virtual void OnExpiry() = 0;

  std::int32_t interval;  // milliseconds
  bool periodic;          // fires again and again, else once
  EngineTimer* timer = nullptr;  // set by the timer service while the timer is added
};

class TimerService {
 public:
  virtual ~TimerService() = default;
  // Starts a timer for the description; false when the host refuses it (the description's timer
  // is then null).
  virtual bool AddTimer(TimerDescription* description) = 0;
  // Takes the description's interval and periodic flag anew and starts the interval again; false
  // when the description or its timer is missing.
  virtual bool RestartTimer(TimerDescription* description) = 0;
  // Stops and releases the description's timer; false when the description or its timer is missing.
  virtual bool RemoveTimer(TimerDescription* description) = 0;
};
