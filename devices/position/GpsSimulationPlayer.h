// The position device of the GPS simulation: a worker thread that replays the track file one line
// per interval to its listener, and at the end of each pass one empty record before it starts
// over.
#pragma once

#include "devices/position/GpsSimulationDevice.h"
#include "foundation/Runnable.h"

class Thread;

class GpsSimulationPlayer : public GpsSimulationDevice, private Runnable {
 public:
  GpsSimulationPlayer() = default;
  ~GpsSimulationPlayer() override;

  // Starts the worker (the thread's default priority); a running player keeps its listener.
  void Start(PositionListener* listener) override;
  // Stops and joins the worker; no record follows. 0.
  int Stop() override;

  bool IsRunning() const { return thread_ != nullptr; }

 private:
  void Step(Thread* thread) override;

  PositionListener* listener_ = nullptr;
  Thread* thread_ = nullptr;
};
