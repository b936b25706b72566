// The position device of the route simulation: it repeats the last position it was given, flagged
// as simulated, once a second on the user-interface thread. The program makes it (devices/) and
// hands it to the position manager, which runs it while the simulation is on.
#pragma once

#include "app/PositionDevice.h"

class RouteSimulation : public PositionDevice {
 public:
  // The position to repeat: valid latitude and longitude, speed and course valid as their flags
  // say, status 2, UTC from the device's local clock.
  virtual void SetSimulatedPosition(double longitude, double latitude, double speed, int speedValid, double course,
                                    int courseValid) = 0;
  // Reports the current simulated record to the listener at once (nothing without a listener).
  virtual void ReportNow() = 0;
};
