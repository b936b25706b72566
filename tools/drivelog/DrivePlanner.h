// The path of a simulated drive: the route the engine calculates (a drive session of its own,
// the car standing at the start), and, when asked, a wrong turn: at one of the route's turns the
// car takes another road for a few hundred metres and then drives the route the engine calculates
// from there.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/GeoCoord.h"
#include "tools/drivelog/DriveDetour.h"
#include "tools/drivelog/DriveMaker.h"
#include "tools/drivelog/DriveSession.h"

struct DrivePlanOptions {
  // The turn of the route (1 the first) where the car goes another way; 0 none.
  int wrongTurn = 0;
  // How far the car drives on the other road (metres), at most.
  double wrongMetres = 250.0;
};

class DrivePlanner {
 public:
  // Turns of the route (degrees of the change of course at a segment's end) that a wrong turn may
  // take instead, and how far from the start and from the destination they must be.
  static constexpr double kTurnDegrees = 40.0;
  static constexpr double kFromStartMetres = 200.0;
  static constexpr double kBeforeEndMetres = 500.0;
  // A road leaves a junction of the route when one of its ends lies this close to it.
  static constexpr double kJunctionMetres = 3.0;

  // mapFile: a map region file (*.psf) or an extract (compiled once, kept in cacheFile when given).
  bool OpenMap(const std::string& mapFile, const std::string& cacheFile = std::string());
  // The roads a wrong turn may take (the map's road links; needed only for wrong turns).
  void SetRoads(std::vector<DetourRoad> roads) { roads_ = std::move(roads); }
  const std::string& MapFile() const { return mapFile_; }

  // The route the engine calculates for a car standing at `from`, facing `course` (degrees), to
  // `to`. False (with Error) when there is none.
  bool CalculateRoute(const GeoCoord& from, double course, const GeoCoord& to, DriveRoute& route);
  // The whole drive from `from` to `to`: the car stands on the road where the route begins,
  // facing along it. routes (optional) receives the routes the path follows, in order, numbered
  // from 1 (the routes' ids in the path's points).
  bool Plan(const GeoCoord& from, const GeoCoord& to, const DrivePlanOptions& options,
            std::vector<DrivePathPoint>& path, std::vector<DriveRoute>* routes = nullptr);
  // The drive through every stop of a tour, places[0] its start and places.back() its destination,
  // driven through without stopping: the first leg as the car stands at the start, each further one
  // as the engine calculates it for a car at the place where the leg before reaches its stop,
  // facing the way it came. The path's points carry their leg (from 1) as their route.
  bool PlanTour(const std::vector<GeoCoord>& places, std::vector<DrivePathPoint>& path);
  // The points of a route as a path, from `fromMetres` along it up to `untilMetres`.
  static void AppendRoute(const DriveRoute& route, std::vector<DrivePathPoint>& path, double fromMetres = 0.0,
                          double untilMetres = 1e12);
  // How far along the route lies the place nearest to the point (metres), of those between
  // fromMetres and toMetres along it.
  static double MetresAlong(const DriveRoute& route, const GeoCoord& at, double fromMetres = 0.0,
                            double toMetres = 1e12);

  const std::string& Error() const { return error_; }

 private:
  // The road the car takes instead at the route's turn (the turn-th change of course of at least
  // leastTurn degrees where another road leaves): from the junction along it and on
  // through the junctions after it, as straight as it goes, up to `metres`; wayRoads: the name of
  // the road of the piece that ends at each point of the way.
  bool WrongWay(const DriveRoute& route, int turn, double leastTurn, double metres, double& atMetres,
                std::vector<GeoCoord>& way, std::vector<std::string>& wayRoads);

  std::string mapFile_;
  std::vector<DetourRoad> roads_;
  std::string error_;
};
