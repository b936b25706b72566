// The engine's timers on the foundation's TimerManager: every expiry runs on the user-interface
// thread. Calls may come from any engine thread.
#pragma once

#include "engine/TimerService.h"
#include "foundation/CriticalSection.h"
#include "foundation/Timer.h"

// The manager's timer made for one description; its expiry calls the description's.
class EngineTimer : public Timer {
 public:
  explicit EngineTimer(TimerDescription* description)
      : Timer(description->interval, description->periodic), description_(description) {}
  void OnTimer() override { description_->OnExpiry(); }

 private:
  TimerDescription* description_;
};

class TimerServiceAdapter : public TimerService {
 public:
  bool AddTimer(TimerDescription* description) override;
  bool RestartTimer(TimerDescription* description) override;
  bool RemoveTimer(TimerDescription* description) override;

 private:
  CriticalSection lock_;
};
