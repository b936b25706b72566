// What a simulated drive shows of the guidance, held against the truth of the drive (where the car
// really was at each fix, how far along the route it had come, the road it was on): every
// manoeuvre of the route is passed and then left behind, announced (or said together with the one
// before it), the road shown is the road driven, the distance to the next manoeuvre does not grow
// while the car drives towards it, and the destination is reached, not before the route's last
// manoeuvre. Where the car drives off the route (a turn missed), guidance lets go of the route
// soon after. Off the route (a wrong turn, a recalculation) no road after a manoeuvre is shown,
// and the road shown is one the car drives or drove on a little before.
//
// The drive's steps and truths are one per fix, in the same order. The checks hold for the first
// route of the drive (the one the car stands on at the start), up to where the car leaves it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "tools/drivelog/DriveMaker.h"
#include "tools/drivelog/DriveSession.h"

struct DriveCheckFigures {
  int routes = 0;
  int arrived = 0;
  int failed = 0;             // routes on which the check found a fault
  int manoeuvres = 0;         // manoeuvres of the routes that the car reached
  int announced = 0;          // ... with an announcement of their own
  int merged = 0;             // ... said together with the one before
  int unannounced = 0;
  int announcements = 0;      // announcements of the manoeuvres passed (each stage counts)
  bool announcementsChecked = true;  // false: the drive's notices were not at hand
  int keptAfterPassing = 0;   // ... still shown as the next one well after the car passed them
  double worstZeroSeconds = 0.0;    // longest time one manoeuvre was shown at "0 m"
  double worstPassedSeconds = 0.0;  // longest time one manoeuvre stayed the next one after the car passed it
  int roadChecks = 0;         // fixes at which the road shown was compared with the road driven
  int wrongRoads = 0;
  int nextRoadChecks = 0;     // fixes at which the road after the next manoeuvre was compared
  int wrongNextRoads = 0;
  int distanceGrowths = 0;    // fixes at which the distance to the same manoeuvre grew
  int roadAnnouncements = 0;  // announcements of a manoeuvre that leads onto a named road
  int roadlessAnnouncements = 0;  // ... that name no road
  int roadChanges = 0;        // manoeuvres whose announcements named different roads (or none, then one)
  int turnRoadChecks = 0;     // fixes showing a turn ahead, at which the next road was compared with the road driven
  int turnOntoSameRoad = 0;   // ... that named the road the car is on where the turn leaves it or it goes straight on
  int offRouteChecks = 0;     // fixes off the route at which the roads shown were compared with the roads driven
  int offRouteWrongRoads = 0; // ... that named a road the car did not drive near there, or a road after a manoeuvre
  int offWhileOnRoute = 0;    // times guidance took the car off the route while it drove on it
  int guidedAfterLeaving = 0; // fixes still guided along the route well past where the car drove off it
  double worstGuidedAfterLeaving = 0.0;  // the most metres past that place guidance still followed the route
  int arrivalsBeforeTurn = 0; // arrivals declared while the route's last manoeuvre still lay ahead of the car
  double worstArrivalBeforeTurn = 0.0;  // the most metres the car still had to its last manoeuvre then

  void Add(const DriveCheckFigures& other);
};

std::ostream& operator<<(std::ostream& os, const DriveCheckFigures& f);

// How guidance let go of one manoeuvre that the car drove through.
struct DrivePassing {
  int segment = 0;
  double kmh = 0.0;      // the car's speed where it passed the manoeuvre
  double seconds = 0.0;  // from then until guidance showed another manoeuvre (or none)
  double metres = 0.0;   // past the manoeuvre at the last fix that still showed it (0: none did)
  // From the manoeuvre to the end of its junction: the links inside a junction of several nodes
  // (a divided road's crossing) lie between them; 0 at a junction of one node.
  double junctionMetres = 0.0;
};

class DriveCheck {
 public:
  // How far past a manoeuvre (metres, plus twice the position noise) the car may drive before
  // guidance must show the next one.
  static constexpr double kLeaveMetres = 40.0;
  // Around a change of road name (metres, plus twice the noise) the road shown is not compared.
  static constexpr double kNameChangeMetres = 40.0;
  // Growth of the distance to the next manoeuvre from one fix to the next that the noise explains.
  static constexpr double kGrowthMetres = 10.0;
  // So close to its manoeuvre the car is inside the junction: the distance is not followed there.
  static constexpr int kJunctionMetres = 25;
  // For so long after the car is first on its route the map may still be reading the road's name
  // (on the real clock, a window's, over more than one fix): an empty road shown is not compared.
  static constexpr std::int64_t kNameReadingMs = 5000;
  // A manoeuvre this close to where the car drove off is said with the route's first notice.
  static constexpr double kJunctionSpanMetres = 60.0;
  // A turn announced with a road that begins further on than this, past another manoeuvre, is
  // announced with the road of a later manoeuvre.
  static constexpr double kLaterRoadMetres = 100.0;
  // Off the route the road named is the one the car drives, or the one it left the route on: a
  // road driven within so many fixes before (or a few after) the fix.
  static constexpr std::size_t kOffRouteFixesBack = 90;
  static constexpr std::size_t kOffRouteFixesAhead = 8;
  // A change of course below this (degrees) from kTurnSpanMetres before a manoeuvre to as far past
  // it is driving straight on.
  static constexpr double kStraightDegrees = 25.0;
  static constexpr double kTurnSpanMetres = 15.0;
  // Where the car drives off the route (a turn missed), guidance lets go of the route within so
  // many metres (plus twice the noise) of driving past that place: it no longer shows the turn
  // ahead, at "0 m", nor a road of the route the car did not take.
  static constexpr double kLeaveRouteMetres = 40.0;
  // The destination is reached once the car has passed the route's last manoeuvre: the car may
  // be so many metres (plus twice the noise) short of it, inside its junction, when it is told.
  static constexpr double kArrivalAtTurnMetres = 5.0;

  // route: the first route of the drive as planned (its geometry and names); notices: those posted
  // for the voice output (null: the announcements are not checked); noiseMetres: the drive's
  // position noise. Every fault goes to faults as a line for a person.
  static DriveCheckFigures Check(const DriveRoute& route, const std::vector<DriveTruth>& truth,
                                 const std::vector<DriveStep>& steps, const std::vector<DriveNotice>* notices,
                                 const std::vector<DriveManoeuvre>& manoeuvres, double noiseMetres,
                                 std::vector<std::string>& faults, std::vector<DrivePassing>* passings = nullptr);
  // passings (optional) receives, for every manoeuvre the car passed, how guidance let go of it.

 private:
  // Check's figures, all but whether the route failed.
  static DriveCheckFigures CheckRoute(const DriveRoute& route, const std::vector<DriveTruth>& truth,
                                      const std::vector<DriveStep>& steps, const std::vector<DriveNotice>* notices,
                                      const std::vector<DriveManoeuvre>& manoeuvres, double noiseMetres,
                                      std::vector<std::string>& faults, std::vector<DrivePassing>* passings);
};
