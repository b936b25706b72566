// The engine's entry for receiver fixes: the host hands every fix in through it (the position
// dispatcher implements it).
#pragma once

class GpsFix;

class GpsFixHandler {
 public:
  virtual ~GpsFixHandler() = default;
  // The fix lives for the call only; the handler may change it (its filters do).
  virtual void HandleFix(GpsFix* fix) = 0;
};
