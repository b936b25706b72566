// The navigation component's traffic expiry timer: every minute, the traffic messages whose
// validity ended leave the engine's store (the device's local time is the clock, with no shift).
// The component hands it its engine after the host started and takes it away when it ends; a
// tick without an engine, or an engine without its expiry, does nothing.
#pragma once

#include "foundation/Timer.h"

class NavEngine;

class EngineClockTimer : public Timer {
 public:
  static constexpr int kIntervalMs = 60000;

  EngineClockTimer() : Timer(kIntervalMs, true) {}
  void SetEngine(NavEngine* engine) { engine_ = engine; }
  void OnTimer() override;

 private:
  NavEngine* engine_ = nullptr;
};
