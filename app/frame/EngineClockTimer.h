// Stand-in of the map view's traffic expiry timer until it is built: every minute, the traffic
// messages whose validity ended leave the engine's store (the device's local time is the clock).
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
