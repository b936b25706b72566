#include "tools/drivelog/DrivePlanner.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

namespace {

constexpr double kSideCourseDegrees = 25.0;  // a road this close to the route's own ways is one of them
constexpr double kLeastWrongMetres = 60.0;
constexpr int kMaxWrongLinks = 20;
constexpr int kMaxStandingFixes = 60;

double Gap(double a, double b) {
  double d = std::fmod(std::fabs(a - b), 360.0);
  return d > 180.0 ? 360.0 - d : d;
}

// The course of a line's first piece that has a length (from its start) or its last (to its end).
double FirstCourse(const std::vector<GeoCoord>& points) {
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (GroundMetres(points[0], points[i]) > 0.5) return CourseDegrees(points[0], points[i]);
  }
  return 0.0;
}

double LastCourse(const std::vector<GeoCoord>& points) {
  for (std::size_t i = points.size() - 1; i-- > 0;) {
    if (GroundMetres(points[i], points.back()) > 0.5) return CourseDegrees(points[i], points.back());
  }
  return 0.0;
}

// The route turns back onto the way it came within its first few hundred metres.
bool TurnsBackNearStart(const DriveRoute& route) {
  constexpr double kNearStartMetres = 400.0;
  constexpr double kTurnBackDegrees = 150.0;
  for (std::size_t k = 0; k + 1 < route.segments.size() && route.segments[k].endMetres < kNearStartMetres; ++k) {
    if (route.segments[k].points.size() < 2 || route.segments[k + 1].points.size() < 2) continue;
    if (Gap(LastCourse(route.segments[k].points), FirstCourse(route.segments[k + 1].points)) > kTurnBackDegrees) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool DrivePlanner::OpenMap(const std::string& mapFile, const std::string& cacheFile) {
  error_.clear();
  DriveSession session;
  std::string cache = cacheFile;
  if (cache.empty() && mapFile.size() > 4 && mapFile.compare(mapFile.size() - 4, 4, ".psf") != 0) {
    // Every route is calculated by a session of its own: the extract is compiled once.
    cache = (std::filesystem::temp_directory_path() / ("driveplan-" + std::to_string(::getpid()) + ".psf")).string();
  }
  if (!session.OpenMap(mapFile, cache)) {
    error_ = session.Error();
    return false;
  }
  mapFile_ = session.MapFile();
  return true;
}

bool DrivePlanner::CalculateRoute(const GeoCoord& from, double course, const GeoCoord& to, DriveRoute& route) {
  route = DriveRoute();
  DriveSession session;
  if (!session.OpenMap(mapFile_) || !session.Start() || !session.RequestRoute(to)) {
    error_ = session.Error();
    return false;
  }
  DriveFix fix;
  fix.timeMs = 12LL * 3600 * 1000;
  fix.position = from;
  fix.course = course;
  fix.satellites = 8;
  fix.year = 2024;
  fix.month = 5;
  fix.day = 1;
  for (int i = 0; i < kMaxStandingFixes; ++i, fix.timeMs += 1000) {
    if (!session.Feed(fix, static_cast<std::size_t>(i))) {
      error_ = session.Error();
      return false;
    }
    if (session.Steps().back().routeId == 0) continue;
    route = session.FollowedRoute();
    if (route.complete && !route.segments.empty()) return true;
  }
  error_ = "no route was calculated";
  return false;
}

void DrivePlanner::AppendRoute(const DriveRoute& route, std::vector<DrivePathPoint>& path, double fromMetres,
                               double untilMetres) {
  auto add = [&](const GeoCoord& at, const DriveRouteSegment& segment, double along) {
    DrivePathPoint p;
    p.at = at;
    p.roadClass = segment.roadClass;
    p.road = segment.name;
    p.routeId = route.routeId;
    p.routeMetres = along;
    path.push_back(p);
  };
  bool started = false;
  for (const DriveRouteSegment& segment : route.segments) {
    double along = segment.startMetres;
    for (std::size_t i = 0; i < segment.points.size(); ++i) {
      const double piece = i > 0 ? GroundMetres(segment.points[i - 1], segment.points[i]) : 0.0;
      if (i > 0) along += piece;
      if (along < fromMetres) continue;
      if (!started && i > 0 && piece > 0.0) {
        // The first point lies inside this piece.
        const double t = 1.0 - (along - fromMetres) / piece;
        const GeoCoord& a = segment.points[i - 1];
        const GeoCoord& b = segment.points[i];
        add(GeoCoord(a.latitude + (b.latitude - a.latitude) * t, a.longitude + (b.longitude - a.longitude) * t),
            segment, fromMetres);
      }
      started = true;
      if (along > untilMetres) return;
      add(segment.points[i], segment, along);
    }
  }
}

double DrivePlanner::MetresAlong(const DriveRoute& route, const GeoCoord& at, double fromMetres, double toMetres) {
  // Flat metres around the point: exact enough for the few metres that matter here.
  const double xScale = 111320.0 * std::cos(at.latitude * 3.14159265358979323846 / 180.0);
  const double yScale = 110574.0;
  double best = std::numeric_limits<double>::max();
  double bestAlong = 0.0;
  for (const DriveRouteSegment& segment : route.segments) {
    double along = segment.startMetres;
    for (std::size_t i = 1; i < segment.points.size(); ++i) {
      const GeoCoord& a = segment.points[i - 1];
      const GeoCoord& b = segment.points[i];
      const double ax = (a.longitude - at.longitude) * xScale, ay = (a.latitude - at.latitude) * yScale;
      const double bx = (b.longitude - at.longitude) * xScale, by = (b.latitude - at.latitude) * yScale;
      const double vx = bx - ax, vy = by - ay;
      const double length2 = vx * vx + vy * vy;
      const double t = length2 > 0.0 ? std::clamp(-(ax * vx + ay * vy) / length2, 0.0, 1.0) : 0.0;
      const double d = std::hypot(ax + t * vx, ay + t * vy);
      const double piece = GroundMetres(a, b);
      if (d < best - 0.01 && along + t * piece >= fromMetres && along + t * piece <= toMetres) {
        best = d;
        bestAlong = along + t * piece;
      }
      along += piece;
    }
  }
  return bestAlong;
}

bool DrivePlanner::WrongWay(const DriveRoute& route, int turn, double leastTurn, double metres, double& atMetres,
                            std::vector<GeoCoord>& way, std::vector<std::string>& wayRoads) {
  // The route's turns far enough from both ends.
  int seen = 0;
  for (std::size_t k = 0; k + 1 < route.segments.size(); ++k) {
    const DriveRouteSegment& in = route.segments[k];
    const DriveRouteSegment& out = route.segments[k + 1];
    if (in.points.size() < 2 || out.points.size() < 2) continue;
    if (in.endMetres < kFromStartMetres || in.endMetres > route.Metres() - kBeforeEndMetres) continue;
    const double inCourse = LastCourse(in.points);
    const double outCourse = FirstCourse(out.points);
    if (Gap(inCourse, outCourse) < leastTurn) continue;
    if (++seen < turn) continue;

    // The straightest other road from the junction, in a direction cars may take.
    const GeoCoord junction = in.points.back();
    const DetourRoad* best = nullptr;
    bool bestForward = true;
    double bestScore = std::numeric_limits<double>::max();
    for (const DetourRoad& road : roads_) {
      if (!road.motor || road.points.size() < 2) continue;
      for (const bool forward : {true, false}) {
        if (!forward && !road.twoWay) continue;
        const GeoCoord& end = forward ? road.points.front() : road.points.back();
        if (GroundMetres(end, junction) > kJunctionMetres) continue;
        std::vector<GeoCoord> points = road.points;
        if (!forward) std::reverse(points.begin(), points.end());
        const double course = FirstCourse(points);
        if (Gap(course, outCourse) < kSideCourseDegrees || Gap(course, inCourse + 180.0) < kSideCourseDegrees) continue;
        const double score = Gap(course, inCourse);
        if (score < bestScore) {
          bestScore = score;
          best = &road;
          bestForward = forward;
        }
      }
    }
    if (best == nullptr) continue;

    // Along it, and on through the junctions after it, as straight as the roads go.
    way.assign(1, junction);
    wayRoads.assign(1, std::string());
    double driven = 0.0;
    const DetourRoad* road = best;
    bool forward = bestForward;
    for (int links = 0; road != nullptr && links < kMaxWrongLinks && driven < metres; ++links) {
      std::vector<GeoCoord> points = road->points;
      if (!forward) std::reverse(points.begin(), points.end());
      for (std::size_t i = 1; i < points.size() && driven < metres; ++i) {
        const double piece = GroundMetres(way.back(), points[i]);
        if (driven + piece > metres) {
          const double t = (metres - driven) / piece;
          const GeoCoord& a = way.back();
          way.emplace_back(a.latitude + (points[i].latitude - a.latitude) * t,
                           a.longitude + (points[i].longitude - a.longitude) * t);
          wayRoads.push_back(road->name);
          driven = metres;
          break;
        }
        driven += piece;
        way.push_back(points[i]);
        wayRoads.push_back(road->name);
      }
      if (driven >= metres) break;
      const double course = LastCourse(points);
      const DetourRoad* next = nullptr;
      double nextGap = 90.0;  // no sharper turn than that
      for (const DetourRoad& other : roads_) {
        if (&other == road || !other.motor || other.points.size() < 2) continue;
        for (const bool f : {true, false}) {
          if (!f && !other.twoWay) continue;
          const GeoCoord& end = f ? other.points.front() : other.points.back();
          if (GroundMetres(end, points.back()) > 0.5) continue;
          std::vector<GeoCoord> o = other.points;
          if (!f) std::reverse(o.begin(), o.end());
          const double g = Gap(FirstCourse(o), course);
          if (g < nextGap) {
            nextGap = g;
            next = &other;
            forward = f;
          }
        }
      }
      road = next;
    }
    if (driven < kLeastWrongMetres) continue;
    atMetres = in.endMetres;
    return true;
  }
  return false;
}

bool DrivePlanner::Plan(const GeoCoord& from, const GeoCoord& to, const DrivePlanOptions& options,
                        std::vector<DrivePathPoint>& path, std::vector<DriveRoute>* routes) {
  path.clear();
  if (routes != nullptr) routes->clear();
  // The way the route leaves the start tells which way the car stands; the route is then
  // calculated again for the car standing so, on the road where it begins, as the drive will.
  DriveRoute first;
  if (!CalculateRoute(from, CourseDegrees(from, to), to, first)) return false;
  // A route begins with the whole road link the car stands on: the car stands where the start
  // meets it.
  std::vector<DrivePathPoint> start;
  AppendRoute(first, start, MetresAlong(first, from));
  if (start.size() < 2) {
    error_ = "the route is too short";
    return false;
  }
  const GeoCoord standing = start.front().at;
  const double course = CourseDegrees(start[0].at, start[1].at);
  if (!CalculateRoute(standing, course, to, first)) return false;
  // A route that turns back soon after the start is the one for a car that stands the wrong way:
  // a driver about to leave would face the other way, when that gives the shorter route.
  if (TurnsBackNearStart(first)) {
    DriveRoute other;
    if (CalculateRoute(standing, std::fmod(course + 180.0, 360.0), to, other) && other.Metres() < first.Metres()) {
      first = std::move(other);
    }
  }
  // Each route was made by an engine of its own: the path numbers them in its own order.
  first.routeId = 1;
  if (routes != nullptr) routes->push_back(first);
  const double startMetres = MetresAlong(first, standing);
  if (options.wrongTurn <= 0) {
    AppendRoute(first, path, startMetres);
    return true;
  }
  double atMetres = 0.0;
  std::vector<GeoCoord> way;
  std::vector<std::string> wayRoads;
  bool found = false;
  // At a turn of the route; on a route without one, where another road leaves.
  for (const double leastTurn : {kTurnDegrees, 0.0}) {
    for (int turn = options.wrongTurn; !found && turn < options.wrongTurn + 10; ++turn) {
      found = WrongWay(first, turn, leastTurn, options.wrongMetres, atMetres, way, wayRoads);
    }
  }
  if (!found) {
    error_ = "the route has no turn where another road leaves";
    return false;
  }
  AppendRoute(first, path, startMetres, atMetres);
  // Off the route from a metre past the junction on, on the roads of the way (a piece's road is
  // that of its first point).
  DrivePathPoint off;
  const double step = GroundMetres(way[0], way[1]);
  const double t = step > 1.0 ? 1.0 / step : 0.5;
  off.at = GeoCoord(way[0].latitude + (way[1].latitude - way[0].latitude) * t,
                    way[0].longitude + (way[1].longitude - way[0].longitude) * t);
  off.roadClass = 5;
  off.road = wayRoads[1];
  path.push_back(off);
  for (std::size_t i = 1; i < way.size(); ++i) {
    DrivePathPoint p;
    p.at = way[i];
    p.roadClass = 5;
    if (i + 1 < wayRoads.size()) p.road = wayRoads[i + 1];
    path.push_back(p);
  }
  DriveRoute second;
  if (!CalculateRoute(way.back(), LastCourse(way), to, second)) return false;
  second.routeId = 2;
  if (routes != nullptr) routes->push_back(second);
  AppendRoute(second, path);
  return true;
}

bool DrivePlanner::PlanTour(const std::vector<GeoCoord>& places, std::vector<DrivePathPoint>& path) {
  path.clear();
  if (places.size() < 2) {
    error_ = "a tour has a start and a destination";
    return false;
  }
  std::vector<DriveRoute> routes;
  if (!Plan(places[0], places[1], DrivePlanOptions(), path, &routes)) return false;
  DriveRoute leg = routes[0];
  double from = path.front().routeMetres;
  path.clear();
  for (std::size_t k = 1; k < places.size(); ++k) {
    leg.routeId = static_cast<int>(k);
    const bool last = k + 1 == places.size();
    const double until = last ? 1e12 : MetresAlong(leg, places[k], from);
    AppendRoute(leg, path, from, until);
    if (last) break;
    if (path.size() < 2) {
      error_ = "a leg is too short";
      return false;
    }
    const GeoCoord at = path.back().at;
    const double course = CourseDegrees(path[path.size() - 2].at, at);
    DriveRoute next;
    if (!CalculateRoute(at, course, places[k + 1], next)) return false;
    leg = std::move(next);
    from = MetresAlong(leg, at);
  }
  return true;
}
