#include "tools/drivelog/DriveReplay.h"

#include <cmath>
#include <vector>

#include "tools/drivelog/DriveDetour.h"
#include "tools/drivelog/DriveSession.h"
#include "tools/drivelog/DriveTrack.h"

namespace {

// The point `metres` along a polyline (its end when it is shorter), with the course there.
GeoCoord Along(const std::vector<GeoCoord>& line, double metres, double& course) {
  for (std::size_t i = 1; i < line.size(); ++i) {
    const double piece = GroundMetres(line[i - 1], line[i]);
    if (piece <= 0) continue;
    course = CourseDegrees(line[i - 1], line[i]);
    if (metres <= piece) {
      const double t = metres / piece;
      return GeoCoord(line[i - 1].latitude + (line[i].latitude - line[i - 1].latitude) * t,
                      line[i - 1].longitude + (line[i].longitude - line[i - 1].longitude) * t);
    }
    metres -= piece;
  }
  return line.back();
}

double CourseGap(double a, double b) {
  const double d = std::fabs(a - b);
  return d > 180.0 ? 360.0 - d : d;
}

}  // namespace

bool DriveReplay::Run(DriveSession& session, const DriveTrack& track, const DriveDetour* detour) {
  error_.clear();
  std::size_t sequence = 0;
  auto feed = [&](const DriveFix& fix) {
    if (!session.Feed(fix, sequence++)) {
      error_ = session.Error();
      return false;
    }
    return true;
  };
  auto arrived = [&] { return !session.Steps().empty() && session.Steps().back().destinationReached; };

  const std::size_t leave = detour != nullptr ? detour->leaveFix : track.fixes.size();
  std::size_t next = 0;
  for (; next < track.fixes.size() && next <= leave; ++next) {
    if (!feed(track.fixes[next])) return false;
    if (arrived()) return true;
  }
  if (detour == nullptr || next >= track.fixes.size()) return true;

  // Along the side road, one fix a second, until the route is recalculated.
  const double step = DriveDetour::kSpeedKmh / 3.6;
  DriveFix fix = track.fixes[leave];
  fix.speedKmh = DriveDetour::kSpeedKmh;
  const std::size_t reroutes = session.Reroutes().size();
  sideRoadFrom = sequence;
  for (double along = step; session.Reroutes().size() == reroutes; along += step) {
    if (along > detour->metres) {
      error_ = "the route was not recalculated on the side road";
      return false;
    }
    fix.position = Along(detour->path, along, fix.course);
    fix.timeMs += 1000;
    if (!feed(fix)) return false;
  }

  // Along the new route, as far as guidance shows it, until it meets the drive again.
  newRouteFrom = sequence;
  for (double followed = 0; followed <= kMaxFollowMetres; followed += step) {
    const std::vector<GeoCoord> ahead = session.RouteAhead(3 * step);
    if (ahead.size() < 2) {
      error_ = "no route to follow after the recalculation";
      return false;
    }
    fix.position = Along(ahead, step, fix.course);
    fix.timeMs += 1000;
    if (!feed(fix)) return false;
    if (arrived()) return true;
    // Met: a later recorded fix right here, going the same way.
    for (std::size_t j = leave + 1; j < track.fixes.size(); ++j) {
      const DriveFix& recorded = track.fixes[j];
      if (GroundMetres(recorded.position, fix.position) <= kMeetMetres && recorded.speedKmh > 3.0 &&
          CourseGap(recorded.course, fix.course) <= kMeetCourseDegrees) {
        metFix = j;
        break;
      }
    }
    if (metFix != 0) break;
  }
  if (metFix == 0) {
    error_ = "the new route did not meet the drive again";
    return false;
  }

  // The recorded drive from the next fix on, moved in time to follow on.
  backOnDrive = sequence;
  const std::int64_t shift = fix.timeMs + 1000 - (metFix + 1 < track.fixes.size() ? track.fixes[metFix + 1].timeMs : 0);
  for (std::size_t j = metFix + 1; j < track.fixes.size(); ++j) {
    DriveFix recorded = track.fixes[j];
    recorded.timeMs += shift;
    if (!feed(recorded)) return false;
    if (arrived()) return true;
  }
  return true;
}
