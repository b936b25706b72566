// Hands a recorded drive to a drive session fix by fix until the arrival. With a detour the car
// leaves the drive at the detour's junction along its side road and, once the route has been
// recalculated, drives the new route as guidance shows it until that meets the recorded drive
// again, where the recorded fixes take over (moved in time to follow on).
#pragma once

#include <cstddef>
#include <string>

class DriveDetour;
class DriveSession;
class DriveTrack;

class DriveReplay {
 public:
  // Metres of the new route driven at most before it must have met the drive again.
  static constexpr double kMaxFollowMetres = 10000.0;
  // A fix of the new route this close to a later recorded fix, heading the same way, meets it.
  static constexpr double kMeetMetres = 10.0;
  static constexpr double kMeetCourseDegrees = 45.0;

  // False (with Error()) when the engine did not become idle, or when the detour was not
  // recalculated on the side road or its new route did not meet the drive again.
  bool Run(DriveSession& session, const DriveTrack& track, const DriveDetour* detour = nullptr);
  const std::string& Error() const { return error_; }

  // Sequence numbers of the fixes handed in (the DriveStep indexes): the first on the side road,
  // the first of the new route after the recalculation, and the first recorded one after the
  // detour; 0 without a detour.
  std::size_t sideRoadFrom = 0;
  std::size_t newRouteFrom = 0;
  std::size_t backOnDrive = 0;
  // The recorded fix at which the drive was met again.
  std::size_t metFix = 0;

 private:
  std::string error_;
};
