// A drive planned on the map between two places, made by the drive maker and ready to be handed
// to a session of the whole engine that has asked for the route with the route list open.
#pragma once

#include <string>
#include <vector>

#include "tools/drivelog/DriveMaker.h"
#include "tools/drivelog/DrivePlanner.h"
#include "tools/drivelog/DriveSession.h"

// Plans and makes the drive into track and starts the session; the error, empty when all is ready.
inline std::string StartPlannedDrive(const std::string& mapFile, const GeoCoord& from, const GeoCoord& to,
                                     const DriveMakerOptions& options, DriveTrack& track, DriveSession& session) {
  DrivePlanner planner;
  if (!planner.OpenMap(mapFile)) return "map: " + planner.Error();
  std::vector<DrivePathPoint> path;
  if (!planner.Plan(from, to, DrivePlanOptions(), path)) return "no plan: " + planner.Error();
  if (!DriveMaker::Make(path, options, track)) return "no drive";
  if (!session.OpenMap(mapFile) || !session.Start() || !session.RequestRoute(to)) return session.Error();
  session.ShowRouteList(true);
  return "";
}
