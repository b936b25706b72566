#include "tools/drivelog/DriveCheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>

#include "tools/drivelog/DriveLog.h"

namespace {

constexpr std::size_t kFaultLinesPerKind = 3;

std::string At(const DriveStep& s) { return DriveLog::TimeOfDay(s.timeMs); }

bool OnRoute(const DriveStep& s, int routeId) { return s.followState == 1 && s.routeId == routeId; }

// The segment of the route at a distance along it.
const DriveRouteSegment* SegmentAt(const DriveRoute& route, double metres) {
  for (const DriveRouteSegment& s : route.segments) {
    if (metres <= s.endMetres) return &s;
  }
  return route.segments.empty() ? nullptr : &route.segments.back();
}

// Metres from a distance along the route to the nearest place where the road's name changes.
double ToNameChange(const DriveRoute& route, double metres) {
  double nearest = 1e12;
  for (std::size_t k = 1; k < route.segments.size(); ++k) {
    if (route.segments[k].name == route.segments[k - 1].name) continue;
    nearest = std::min(nearest, std::fabs(route.segments[k].startMetres - metres));
  }
  return nearest;
}

// Whether the car drives on a road of that name after the manoeuvre of segment k and up to the
// manoeuvre after it (segment `until`; the route's end when there is none).
bool RoadBetween(const DriveRoute& route, int k, int until, const std::string& name) {
  const int last = std::min(until, static_cast<int>(route.segments.size()) - 1);
  for (int i = k + 1; i <= last; ++i) {
    if (route.segments[static_cast<std::size_t>(i)].name == name) return true;
  }
  return false;
}

// The first segment after segment k with that name; -1 when none.
int FirstSegmentNamed(const DriveRoute& route, int k, const std::string& name) {
  for (std::size_t i = static_cast<std::size_t>(k) + 1; i < route.segments.size(); ++i) {
    if (route.segments[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// The road a manoeuvre at segment k leads onto: the one after the links inside its junction (a
// roundabout's entry leads onto the road after its exit, the manoeuvre `exitSegment`); empty when
// that road has no name.
std::string RoadAfter(const DriveRoute& route, int k) {
  std::size_t i = static_cast<std::size_t>(k) + 1;
  while (i < route.segments.size() && route.segments[i].junctionPart) ++i;
  return i < route.segments.size() ? route.segments[i].name : std::string();
}

// The point of the route at a distance along it.
GeoCoord PointAt(const DriveRoute& route, double metres) {
  const DriveRouteSegment* s = SegmentAt(route, metres);
  if (s == nullptr || s->points.empty()) return GeoCoord();
  double along = s->startMetres;
  for (std::size_t i = 1; i < s->points.size(); ++i) {
    const double piece = GroundMetres(s->points[i - 1], s->points[i]);
    if (along + piece >= metres && piece > 0.0) {
      const double f = (metres - along) / piece;
      return GeoCoord(s->points[i - 1].latitude + f * (s->points[i].latitude - s->points[i - 1].latitude),
                      s->points[i - 1].longitude + f * (s->points[i].longitude - s->points[i - 1].longitude));
    }
    along += piece;
  }
  return s->points.back();
}

// How much the route's course changes through a place: from the piece before it to the piece after.
double CourseChange(const DriveRoute& route, double place, double span) {
  const double in = CourseDegrees(PointAt(route, std::max(0.0, place - span)), PointAt(route, place));
  const double out = CourseDegrees(PointAt(route, place), PointAt(route, std::min(route.Metres(), place + span)));
  const double d = std::fabs(std::fmod(out - in + 540.0, 360.0) - 180.0);
  return d;
}

// Whether a road shown names the road of the map: the same name, or one within the other (a sign
// that joins the road's number to its name), in any case.
bool NamesSameRoad(const std::string& shown, const std::string& road) {
  auto fold = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  };
  const std::string a = fold(shown);
  const std::string b = fold(road);
  return !a.empty() && !b.empty() && (a.find(b) != std::string::npos || b.find(a) != std::string::npos);
}

}  // namespace

void DriveCheckFigures::Add(const DriveCheckFigures& o) {
  routes += o.routes;
  arrived += o.arrived;
  failed += o.failed;
  manoeuvres += o.manoeuvres;
  announced += o.announced;
  merged += o.merged;
  unannounced += o.unannounced;
  announcements += o.announcements;
  announcementsChecked = announcementsChecked && o.announcementsChecked;
  keptAfterPassing += o.keptAfterPassing;
  worstZeroSeconds = std::max(worstZeroSeconds, o.worstZeroSeconds);
  worstPassedSeconds = std::max(worstPassedSeconds, o.worstPassedSeconds);
  roadChecks += o.roadChecks;
  wrongRoads += o.wrongRoads;
  nextRoadChecks += o.nextRoadChecks;
  wrongNextRoads += o.wrongNextRoads;
  distanceGrowths += o.distanceGrowths;
  roadAnnouncements += o.roadAnnouncements;
  roadlessAnnouncements += o.roadlessAnnouncements;
  roadChanges += o.roadChanges;
  turnRoadChecks += o.turnRoadChecks;
  turnOntoSameRoad += o.turnOntoSameRoad;
  offRouteChecks += o.offRouteChecks;
  offRouteWrongRoads += o.offRouteWrongRoads;
  offWhileOnRoute += o.offWhileOnRoute;
  guidedAfterLeaving += o.guidedAfterLeaving;
  worstGuidedAfterLeaving = std::max(worstGuidedAfterLeaving, o.worstGuidedAfterLeaving);
  arrivalsBeforeTurn += o.arrivalsBeforeTurn;
  worstArrivalBeforeTurn = std::max(worstArrivalBeforeTurn, o.worstArrivalBeforeTurn);
}

std::ostream& operator<<(std::ostream& os, const DriveCheckFigures& f) {
  char line[1200];
  std::snprintf(line, sizeof line,
                "%d routes, %d arrived, %d failed the check; %d manoeuvres passed: %d announced (%d announcements), %d "
                "said with the one before, %d not announced, %d kept after passing (worst %.0f s after passing, %.0f s "
                "at 0 m); road shown wrong at %d of %d fixes, next road wrong at %d of %d; distance to the manoeuvre "
                "grew %d times; %d of %d announcements onto a named road without it, %d manoeuvres announced onto "
                "two roads; a turn onto the road driven at %d of %d fixes; a road not driven shown off the route at "
                "%d of %d fixes; taken off the route %d times while on it, still following it at %d fixes well past "
                "where the car left it (at most %.0f m past); %d arrivals before the last manoeuvre (at most %.0f m "
                "before it)",
                f.routes, f.arrived, f.failed, f.manoeuvres, f.announced, f.announcements, f.merged, f.unannounced,
                f.keptAfterPassing,
                f.worstPassedSeconds, f.worstZeroSeconds, f.wrongRoads, f.roadChecks, f.wrongNextRoads,
                f.nextRoadChecks, f.distanceGrowths, f.roadlessAnnouncements, f.roadAnnouncements, f.roadChanges,
                f.turnOntoSameRoad, f.turnRoadChecks, f.offRouteWrongRoads, f.offRouteChecks, f.offWhileOnRoute,
                f.guidedAfterLeaving, f.worstGuidedAfterLeaving, f.arrivalsBeforeTurn, f.worstArrivalBeforeTurn);
  os << line;
  // Without the notices the announced figures above are no readings: they stay 0.
  if (!f.announcementsChecked) os << " (announcements not checked)";
  return os;
}

DriveCheckFigures DriveCheck::Check(const DriveRoute& route, const std::vector<DriveTruth>& truth,
                                    const std::vector<DriveStep>& steps, const std::vector<DriveNotice>* notices,
                                    const std::vector<DriveManoeuvre>& manoeuvres, double noiseMetres,
                                    std::vector<std::string>& faults, std::vector<DrivePassing>* passings) {
  const std::size_t before = faults.size();
  DriveCheckFigures f = CheckRoute(route, truth, steps, notices, manoeuvres, noiseMetres, faults, passings);
  f.failed = faults.size() > before ? 1 : 0;
  return f;
}

DriveCheckFigures DriveCheck::CheckRoute(const DriveRoute& route, const std::vector<DriveTruth>& truth,
                                         const std::vector<DriveStep>& steps, const std::vector<DriveNotice>* notices,
                                         const std::vector<DriveManoeuvre>& manoeuvres, double noiseMetres,
                                         std::vector<std::string>& faults, std::vector<DrivePassing>* passings) {
  DriveCheckFigures f;
  f.routes = 1;
  f.announcementsChecked = notices != nullptr;
  const std::size_t count = std::min(truth.size(), steps.size());
  for (const DriveStep& s : steps) {
    if (s.destinationReached) {
      f.arrived = 1;
      break;
    }
  }
  if (f.arrived == 0) faults.push_back("the destination was not reached");

  // The drive's first route: the one the car is on when guidance first shows it on a route.
  int routeId = 0;
  for (std::size_t i = 0; i < count && routeId == 0; ++i) {
    if (steps[i].followState == 1) routeId = steps[i].routeId;
  }
  if (routeId == 0) {
    faults.push_back("guidance never showed the car on its route");
    return f;
  }
  const double slack = 2.0 * noiseMetres;
  // Where the car really is along the planned route; negative off it.
  auto along = [&](std::size_t i) { return truth[i].routeId == route.routeId ? truth[i].routeMetres : -1.0; };
  // The fixes on which the car is still on its first route as planned, and guidance follows it.
  std::size_t end = 0;
  while (end < count && (along(end) >= 0.0 || end == 0) && (steps[end].routeId == routeId || steps[end].routeId <= 0)) {
    ++end;
  }

  std::vector<const DriveManoeuvre*> ofRoute;
  for (const DriveManoeuvre& m : manoeuvres) {
    if (m.routeId == routeId && m.segment < static_cast<int>(route.segments.size())) ofRoute.push_back(&m);
  }
  std::sort(ofRoute.begin(), ofRoute.end(), [](const DriveManoeuvre* a, const DriveManoeuvre* b) { return a->segment < b->segment; });

  std::size_t lines[11] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  auto fault = [&](int kind, const std::string& text) {
    if (lines[kind]++ < kFaultLinesPerKind) faults.push_back(text);
  };

  auto placeOf = [&](const DriveManoeuvre& m) {
    const DriveRouteSegment& segment = route.segments[static_cast<std::size_t>(m.segment)];
    return m.inJunction ? segment.startMetres : segment.endMetres;
  };
  const double startMetres = count > 0 ? along(0) : 0.0;
  for (std::size_t n = 0; n < ofRoute.size(); ++n) {
    const DriveManoeuvre& m = *ofRoute[n];
    const double place = placeOf(m);
    std::size_t passed = end;
    for (std::size_t i = 0; i < end; ++i) {
      if (along(i) >= place) {
        passed = i;
        break;
      }
    }
    if (passed >= end) continue;  // not reached on this route
    ++f.manoeuvres;

    // Left behind: the next fix that shows another manoeuvre, or none.
    std::size_t left = passed;
    while (left < end && steps[left].followState == 1 && steps[left].manoeuvreIndex == m.segment) ++left;
    const double passedSeconds = (steps[std::min(left, count - 1)].timeMs - steps[passed].timeMs) / 1000.0;
    f.worstPassedSeconds = std::max(f.worstPassedSeconds, passedSeconds);
    if (passings != nullptr) {
      // The moment the car was at the manoeuvre, between the fix before it and the fix after.
      double at = static_cast<double>(steps[passed].timeMs);
      if (passed > 0 && along(passed - 1) >= 0.0 && along(passed) > along(passed - 1)) {
        const double share = (place - along(passed - 1)) / (along(passed) - along(passed - 1));
        at = steps[passed - 1].timeMs + share * static_cast<double>(steps[passed].timeMs - steps[passed - 1].timeMs);
      }
      DrivePassing p;
      p.segment = m.segment;
      p.kmh = truth[passed].kmh;
      p.seconds = (static_cast<double>(steps[std::min(left, count - 1)].timeMs) - at) / 1000.0;
      p.metres = left > passed ? along(left - 1) - place : 0.0;
      std::size_t exit = static_cast<std::size_t>(m.segment) + 1;
      while (exit < route.segments.size() && route.segments[exit].junctionPart) ++exit;
      p.junctionMetres =
          std::max(0.0, (exit < route.segments.size() ? route.segments[exit].startMetres : route.Metres()) - place);
      passings->push_back(p);
    }
    for (std::size_t i = passed; i < left; ++i) {
      if (along(i) > place + kLeaveMetres + slack) {
        ++f.keptAfterPassing;
        char text[256];
        std::snprintf(text, sizeof text,
                      "%s: the manoeuvre at segment %d (%.0f m along the route) is still the next one %.0f m past it",
                      At(steps[i]).c_str(), m.segment, place, along(i) - place);
        fault(0, text);
        break;
      }
    }
    // At "0 m": the longest run of fixes showing it so.
    double zeroSince = -1.0;
    for (std::size_t i = 0; i < end; ++i) {
      const bool zero = OnRoute(steps[i], routeId) && steps[i].manoeuvreIndex == m.segment && steps[i].manoeuvreDistance == 0;
      if (zero && zeroSince < 0.0) zeroSince = static_cast<double>(steps[i].timeMs);
      if (zero) f.worstZeroSeconds = std::max(f.worstZeroSeconds, (steps[i].timeMs - zeroSince) / 1000.0);
      if (!zero) zeroSince = -1.0;
    }

    // Announced, or said in the same breath as the manoeuvre before it.
    if (notices == nullptr) continue;
    bool own = false;
    bool withBefore = false;
    // One manoeuvre, one road: every announcement of it names the road the first one named.
    const DriveNotice* first = nullptr;
    bool changed = false;
    for (const DriveNotice& notice : *notices) {
      if (notice.index >= count || steps[notice.index].routeId != routeId) continue;
      if (notice.type < 1 || notice.type > 5 || notice.kind == 26 || notice.kind == 27) continue;
      if (notice.manoeuvreIndex == m.segment) {
        own = true;
        ++f.announcements;
        if (first == nullptr) {
          first = &notice;
        } else if (notice.road != first->road && !changed) {
          changed = true;
          ++f.roadChanges;
          fault(9, At(steps[notice.index]) + ": the manoeuvre at segment " + std::to_string(m.segment) +
                       " is announced onto '" + notice.road + "', and " + std::to_string(first->metres) +
                       " m before it onto '" + first->road + "'");
        }
        // Onto a named road: the announcement names it (a roundabout's entry, the road after its
        // exit).
        int onto = m.segment;
        if (m.family == 2 || m.family == 3) {
          for (std::size_t later = n + 1; later < ofRoute.size(); ++later) {
            if (ofRoute[later]->family == 16) {
              onto = ofRoute[later]->segment;
              break;
            }
          }
        }
        const std::string road = onto == m.segment && (m.family == 2 || m.family == 3) ? std::string()
                                                                                        : RoadAfter(route, onto);
        if (!road.empty()) {
          ++f.roadAnnouncements;
          if (notice.road.empty()) {
            ++f.roadlessAnnouncements;
            char text[200];
            std::snprintf(text, sizeof text, "%s: the manoeuvre at segment %d onto %s is announced %d m before it without its road",
                          At(steps[notice.index]).c_str(), m.segment, road.c_str(), notice.metres);
            fault(5, text);
          }
        }
      }
      if (n > 0 && notice.manoeuvreIndex == ofRoute[n - 1]->segment && notice.followUpKind >= 0) withBefore = true;
      // A turn announced with the road of a later manoeuvre: a road that begins well past this
      // manoeuvre, beyond another one (within a junction of short links, the road after it is
      // the one the turn leads into).
      if (notice.manoeuvreIndex == m.segment && !notice.road.empty()) {
        const int roadAt = FirstSegmentNamed(route, m.segment, notice.road);
        const bool beyondAnother =
            roadAt >= 0 && std::any_of(ofRoute.begin() + static_cast<std::ptrdiff_t>(n) + 1, ofRoute.end(),
                                       [&](const DriveManoeuvre* later) { return later->segment < roadAt; });
        if (beyondAnother && route.segments[static_cast<std::size_t>(roadAt)].startMetres > place + kLaterRoadMetres) {
          fault(3, At(steps[notice.index]) + ": the manoeuvre at segment " + std::to_string(m.segment) +
                       " is announced onto " + notice.road + ", the road of a later manoeuvre");
        }
      }
    }
    // A roundabout's exit is said with its entry ("take the second exit"); a manoeuvre that is
    // only seconds away when it becomes the next one (right after the one before, inside one
    // junction) has no time of its own: the announcement before it stands for it.
    bool tooClose = m.family == 16 || place < startMetres + kJunctionSpanMetres + slack;
    for (std::size_t i = 0; i < end && !tooClose; ++i) {
      if (!OnRoute(steps[i], routeId) || steps[i].manoeuvreIndex != m.segment) continue;
      tooClose = steps[i].manoeuvreDistance >= 0 &&
                 (steps[i].manoeuvreDistance < kJunctionMetres ||
                  (steps[i].speedKmh > 1.0 &&
                   steps[i].manoeuvreDistance / (steps[i].speedKmh / 3.6) < DriveLog::kLeastSeconds));
      break;
    }
    if (own) {
      ++f.announced;
    } else if (withBefore || tooClose) {
      ++f.merged;
    } else {
      ++f.unannounced;
      char text[160];
      std::snprintf(text, sizeof text, "%s: the manoeuvre at segment %d (%.0f m along the route) was never announced",
                    At(steps[passed]).c_str(), m.segment, place);
      fault(1, text);
    }
  }

  // Arrival: told once the car has passed the route's last manoeuvre, not at a junction it still
  // has to turn at (a short street turned into at the end). Only while the car is on its first
  // route as placed: elsewhere its place along the route is not known.
  if (!ofRoute.empty()) {
    for (std::size_t i = 0; i < end; ++i) {
      if (!steps[i].destinationReached) continue;
      const double toLast = placeOf(*ofRoute.back()) - along(i);
      if (along(i) >= 0.0 && toLast > 0.0) {
        f.worstArrivalBeforeTurn = std::max(f.worstArrivalBeforeTurn, toLast);
        if (toLast > kArrivalAtTurnMetres + slack) {
          ++f.arrivalsBeforeTurn;
          char text[200];
          std::snprintf(text, sizeof text, "%s: the destination is reached %.0f m before the manoeuvre at segment %d",
                        At(steps[i]).c_str(), toLast, ofRoute.back()->segment);
          fault(8, text);
        }
      }
      break;
    }
  }

  // Taken off the route while the car drives on it (an unneeded recalculation).
  for (std::size_t i = 1; i < end; ++i) {
    if (steps[i].followState == 2 && steps[i - 1].followState == 1 && along(i) >= 0.0) ++f.offWhileOnRoute;
  }

  std::int64_t onRouteSince = 0;
  for (std::size_t i = 0; i < end; ++i) {
    const DriveStep& s = steps[i];
    if (OnRoute(s, routeId) && (i == 0 || !OnRoute(steps[i - 1], routeId))) onRouteSince = s.timeMs;
    if (!OnRoute(s, routeId) || truth[i].kmh < 5.0 || s.destinationReached) continue;
    // The road shown is the road driven, away from the places where the name changes (and from the
    // first seconds on the route, while the map may still be reading the road's name).
    const DriveRouteSegment* here = SegmentAt(route, along(i));
    const bool reading = s.timeMs - onRouteSince < kNameReadingMs;
    if (here != nullptr && here->named && !here->name.empty() && !(reading && s.road.empty()) &&
        ToNameChange(route, along(i)) > kNameChangeMetres + slack) {
      ++f.roadChecks;
      if (s.road != here->name) {
        ++f.wrongRoads;
        fault(2, At(s) + ": the road shown is '" + s.road + "', the car drives on '" + here->name + "'");
      }
    }
    // The road after the next manoeuvre: one the car drives on before the manoeuvre after it.
    if (s.manoeuvreIndex >= 0 && s.manoeuvreIndex + 1 < static_cast<int>(route.segments.size()) &&
        s.manoeuvreFamily != 5 && !s.nextRoad.empty()) {
      int until = static_cast<int>(route.segments.size());
      for (const DriveManoeuvre* m : ofRoute) {
        if (m->segment > s.manoeuvreIndex) {
          until = m->segment;
          break;
        }
      }
      ++f.nextRoadChecks;
      if (!RoadBetween(route, s.manoeuvreIndex, until, s.nextRoad)) ++f.wrongNextRoads;
    }
    // A turn ahead never names the road the car is on where the turn leaves it, nor where the road
    // goes straight on through the junction (no turn then; a slight one is the way to keep at a
    // fork). A turn in the junction where the car drove off is said with the route's first notice
    // and is not compared.
    const DriveManoeuvre* turn = nullptr;
    for (const DriveManoeuvre* m : ofRoute) {
      if (m->segment == s.manoeuvreIndex && placeOf(*m) >= startMetres + kJunctionSpanMetres + slack) turn = m;
    }
    if (turn != nullptr && s.manoeuvreFamily == 1 && s.manoeuvreExit != 8 && !s.nextRoad.empty() &&
        s.manoeuvreDistance >= 0) {
      const std::string& on = route.segments[static_cast<std::size_t>(turn->segment)].name;
      const std::string onto = RoadAfter(route, turn->segment);
      const double place = placeOf(*turn);
      if (!on.empty() && !onto.empty()) {
        ++f.turnRoadChecks;
        const bool leaves = onto != on;
        const bool slight = s.manoeuvreExit >= 6 && s.manoeuvreExit <= 10;
        const bool straight = !slight && CourseChange(route, place, kTurnSpanMetres) < kStraightDegrees;
        if (s.nextRoad == on && (leaves || straight)) {
          ++f.turnOntoSameRoad;
          fault(6, At(s) + ": the turn at segment " + std::to_string(turn->segment) + " (" +
                       DriveLog::ManoeuvreText(s.manoeuvreFamily, s.manoeuvreExit) + ") is shown onto " + on +
                       ", the road the car is on, " +
                       (leaves ? "where the route leaves it for " + onto : std::string("where it goes straight on")));
        }
      }
    }
    // The distance shown to the same manoeuvre does not grow while the car drives towards it
    // (within the last metres before it the car is inside the junction, whose short links a
    // noisy fix may swap).
    const DriveStep* before = i > 0 ? &steps[i - 1] : nullptr;
    if (before != nullptr && OnRoute(*before, routeId) && before->manoeuvreIndex == s.manoeuvreIndex &&
        before->manoeuvreDistance >= kJunctionMetres && s.manoeuvreDistance >= 0 &&
        s.manoeuvreDistance > before->manoeuvreDistance + kGrowthMetres + slack) {
      ++f.distanceGrowths;
      char text[200];
      std::snprintf(text, sizeof text, "%s: the distance to the manoeuvre at segment %d grew from %d to %d m",
                    At(s).c_str(), s.manoeuvreIndex, before->manoeuvreDistance, s.manoeuvreDistance);
      fault(4, text);
    }
  }

  // Driven off the route (a turn missed): where the car left it, between the last fix on it and
  // the first beside it, at the route's next manoeuvre when that lies between them. Guidance may
  // take a few fixes to tell, but once the car has driven on well past that place it no longer
  // follows the route as if the car were still on it.
  const bool drivenOff = end > 0 && end < count && along(end) < 0.0 && truth[end].routeId != route.routeId;
  double leftAt = 0.0;
  if (drivenOff) {
    const double lastOn = along(end - 1);
    double toManoeuvre = 0.0;
    for (const DriveManoeuvre* m : ofRoute) {
      if (placeOf(*m) >= lastOn) {
        toManoeuvre = placeOf(*m) - lastOn;
        break;
      }
    }
    leftAt = std::min(truth[end].metres, truth[end - 1].metres + toManoeuvre);
  }
  // Still shown on the route, with the car beside it, from the first fix beside it on.
  auto stillOnRoute = [&](std::size_t i) {
    return drivenOff && i >= end && truth[i].routeId != route.routeId && OnRoute(steps[i], routeId);
  };
  for (std::size_t i = end; drivenOff && i < count && truth[i].routeId != route.routeId; ++i) {
    if (!OnRoute(steps[i], routeId)) continue;
    const double past = truth[i].metres - leftAt;
    if (past <= kLeaveRouteMetres + slack) continue;
    ++f.guidedAfterLeaving;
    f.worstGuidedAfterLeaving = std::max(f.worstGuidedAfterLeaving, past);
    char text[200];
    std::snprintf(text, sizeof text,
                  "%s: %.0f m past where the car left its route, guidance still follows it (the manoeuvre at "
                  "segment %d in %d m)",
                  At(steps[i]).c_str(), past, steps[i].manoeuvreIndex, steps[i].manoeuvreDistance);
    fault(10, text);
  }

  // Off the route, over the whole drive: there is no manoeuvre ahead, so no road after one, and
  // the road named is where the car is or where it left the route, never one kilometres away
  // (where the route begins) nor a road of the route the car did not take (while guidance still
  // takes the car to be on it).
  for (std::size_t i = 0; i < count; ++i) {
    const DriveStep& s = steps[i];
    if (s.followState != 2 && !stillOnRoute(i)) continue;
    ++f.offRouteChecks;
    bool driven = s.road.empty();
    const std::size_t from = i >= kOffRouteFixesBack ? i - kOffRouteFixesBack : 0;
    for (std::size_t j = from; j < count && j <= i + kOffRouteFixesAhead && !driven; ++j) {
      driven = truth[j].road.empty() || NamesSameRoad(s.road, truth[j].road);
    }
    if (!driven || (s.followState == 2 && !s.nextRoad.empty())) {
      ++f.offRouteWrongRoads;
      fault(7, At(s) + (s.followState == 2 ? ": off the route" : ": driven off the route, still followed,") +
                   " the road shown is '" + s.road + "'" +
                   (s.nextRoad.empty() ? std::string() : " with '" + s.nextRoad + "' after a manoeuvre") +
                   ", the car drives on '" + truth[i].road + "'");
    }
  }
  return f;
}
