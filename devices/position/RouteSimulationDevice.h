// The position device of the route simulation: it repeats the last position the destination input
// gave it (through the position manager) to its listener once a second, on a timer of the
// user-interface thread, flagged as simulated. Before the first position it reports 0°, 0°, which
// the position manager replaces by its last valid position.
#pragma once

#include "app/RouteSimulation.h"
#include "foundation/CriticalSection.h"
#include "foundation/Timer.h"

class TimerManager;

class RouteSimulationDevice : public RouteSimulation, private Timer {
 public:
  static constexpr int kIntervalMs = 1000;
  // Dates before this year come from an unset clock.
  static constexpr int kMinDateYear = 2006;

  // The timers run on the given manager (null: TimerManager::Instance() when started).
  explicit RouteSimulationDevice(TimerManager* timers = nullptr);
  ~RouteSimulationDevice() override;

  // PositionDevice: Start registers the timer, Stop unregisters it and clears the listener.
  void Start(PositionListener* listener) override;
  int Stop() override;
  int AttachStream(DeviceStream*) override { return 0; }
  void GetName(String& name) override;

  // RouteSimulation. The position may come on a device thread (a frozen simulation) while the
  // timer reports on the user-interface thread: the record is kept under a lock.
  void SetSimulatedPosition(double longitude, double latitude, double speed, int speedValid, double course,
                            int courseValid) override;
  void ReportNow() override;

  // A copy of the record the next report carries (without its tick).
  PositionRecord GetRecord();

 private:
  void OnTimer() override { ReportNow(); }

  TimerManager* timers_;
  TimerManager* registered_ = nullptr;
  CriticalSection lock_;
  PositionListener* listener_ = nullptr;
  PositionRecord record_;
};
