/*
 * Turns the recorded steps, notices and reroutes of a drive into a readable log, and measures how
 * long before a manoeuvre its last announcement came. Write walks the steps once and merges the
 * other two lists in by fix index, while the small text functions turn numeric states, manoeuvres
 * and notices into words. WriteTiming sorts the last announcements into speed bands, taking the
 * values of each band from LastAnnouncementSeconds. Both the log and the timing get their seconds
 * from SecondsBefore, where a negative result means that no time can be given. Nothing is kept
 * between calls.
 */
#include "tools/drivelog/DriveLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <sstream>

namespace {

// A negative distance means unknown and gives "?". From 10 km up the value is rounded to whole
// kilometres by adding 500 before the integer division: 10499 gives "10 km", 10500 gives "11 km".
std::string Metres(int metres) {
  if (metres < 0) return "?";
  char buffer[32];
  if (metres >= 10000) {
    std::snprintf(buffer, sizeof buffer, "%d km", (metres + 500) / 1000);
  } else if (metres >= 1000) {
    std::snprintf(buffer, sizeof buffer, "%.1f km", metres / 1000.0);
  } else {
    std::snprintf(buffer, sizeof buffer, "%d m", metres);
  }
  return buffer;
}

std::string StepLine(const DriveStep& s) {
  std::ostringstream line;
  char where[64];
  std::snprintf(where, sizeof where, "%9.5f,%9.5f %3.0f km/h", s.position.latitude, s.position.longitude, s.speedKmh);
  line << DriveLog::TimeOfDay(s.timeMs) << "  " << where << "  " << DriveLog::FollowStateText(s.followState);
  if (!s.road.empty()) line << "  on " << s.road;
  // The distance to go is written inside this block too, so a step that is on the route but has no
  // next manoeuvre shows neither.
  if (s.followState == 1 && s.manoeuvreIndex >= 0) {
    line << "  | next: " << DriveLog::ManoeuvreText(s.manoeuvreFamily, s.manoeuvreExit) << " in "
         << Metres(s.manoeuvreDistance);
    if (!s.nextRoad.empty()) line << " onto " << s.nextRoad;
    line << "  | to go " << Metres(s.remainingDistance);
    if (s.remainingMinutes >= 0) line << " in " << s.remainingMinutes << " min";
  }
  // Idle (0) and route ready (6) are the resting states of a request; leaving them out keeps the
  // bracket for a request under way or one that went wrong.
  if (s.requestState != 0 && s.requestState != 6) line << "  [" << DriveLog::RequestText(s.requestState, s.requestStep) << "]";
  if (!s.reachedEngine) line << "  (fix filtered)";
  return line.str();
}

// The route list as the screen shows it: each row's distance in kilometres to one decimal, then
// its road.
std::string RouteListLine(const DriveStep& s) {
  std::ostringstream line;
  line << DriveLog::TimeOfDay(s.timeMs) << "  == route list:";
  for (const DriveRouteRow& row : s.routeList) {
    char km[32];
    std::snprintf(km, sizeof km, " %.1f km ", row.metres / 1000.0);
    // Comparing addresses finds the first row, which gets no comma; this works only while the loop
    // takes its rows by reference.
    line << (&row == &s.routeList.front() ? "" : ",") << km << row.road;
  }
  return line.str();
}

// Lists of different length are never the same, as both ends are given to std::equal. Distances
// count by full hundreds of metres: 1201 and 1299 both give 12 and are equal, 1300 is a change.
bool SameRows(const std::vector<DriveRouteRow>& a, const std::vector<DriveRouteRow>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const DriveRouteRow& x, const DriveRouteRow& y) {
    return x.road == y.road && x.metres / 100 == y.metres / 100 && x.country == y.country;
  });
}

// What makes a new line: the state, the road, the next manoeuvre or the request changed.
bool SameLine(const DriveStep& a, const DriveStep& b) {
  // Speed, position and distances are left out on purpose: they change at almost every fix while
  // driving, and comparing them would print nearly every step. Their new values appear with the
  // next change or repeat.
  return a.followState == b.followState && a.road == b.road && a.manoeuvreIndex == b.manoeuvreIndex &&
         a.requestState == b.requestState && a.requestStep == b.requestStep && a.routeId == b.routeId &&
         a.destinationReached == b.destinationReached;
}

}  // namespace

// Hours wrap at 24 and milliseconds are cut off: 90061000 ms is 25 h 1 min 1 s and gives
// "01:01:01".
std::string DriveLog::TimeOfDay(std::int64_t timeMs) {
  const std::int64_t seconds = timeMs / 1000;
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", static_cast<int>(seconds / 3600 % 24),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return buffer;
}

// The known texts are padded to one width so that the columns after them line up.
std::string DriveLog::FollowStateText(int state) {
  switch (state) {
    case 0: return "no route   ";
    case 1: return "on route   ";
    case 2: return "OFF ROUTE  ";
    case 3: return "not guided ";
    default: return "state " + std::to_string(state);
  }
}

// The family decides first, so roundabouts and the destination ignore the exit. Otherwise the exit
// runs from left to right around 8, straight on: family 1 with exit 4 gives "left (1/4)". The raw
// numbers stay in the text so that the wording can be checked against them.
std::string DriveLog::ManoeuvreText(int family, int exit) {
  if (family == 2 || family == 3) return "roundabout";
  if (family == 5) return "destination";
  std::string turn;
  if (exit == 0) {
    turn = "turn back";
  } else if (exit <= 2) {
    turn = "sharp left";
  } else if (exit <= 5) {
    turn = "left";
  } else if (exit <= 7) {
    turn = "slight left";
  } else if (exit == 8) {
    turn = "straight on";
  } else if (exit <= 10) {
    turn = "slight right";
  } else if (exit <= 13) {
    turn = "right";
  } else {
    turn = "sharp right";
  }
  return turn + " (" + std::to_string(family) + "/" + std::to_string(exit) + ")";
}

std::string DriveLog::RequestText(int state, int step) {
  static const char* const kStates[] = {"idle", "running", "destination found", "candidates", "refused", "failed",
                                        "route ready"};
  static const char* const kSteps[] = {"",          "waiting for confirmation", "service started",
                                       "waiting for the service", "resolving", "calculating",
                                       "handed to guidance", "service finished"};
  // The range checks guard the two tables: an unknown state is written as its number, an unknown
  // step is dropped. State 1 with step 5 gives "running: calculating".
  std::string text = state >= 0 && state <= 6 ? kStates[state] : "state " + std::to_string(state);
  if (step > 0 && step <= 7) text += std::string(": ") + kSteps[step];
  return text;
}

std::string DriveLog::NoticeText(const DriveNotice& n) {
  std::ostringstream text;
  text << "notice kind " << n.kind << " phrase " << n.subCode << " type " << n.type;
  // Kinds 26 and 27 end a leg: at the destination, or at a stop-over.
  if (n.kind == 26) {
    text << " (destination reached)";
  } else if (n.kind == 27) {
    text << " (stop-over reached)";
  } else if (n.type >= 1 && n.type <= 5) {
    static const char* const kStages[] = {"", "first", "second", "last"};
    // A stage outside 1 to 3 is worded as "follow", so the empty entry 0 of the table is never
    // read.
    text << " (" << (n.stage >= 1 && n.stage <= 3 ? kStages[n.stage] : "follow") << " announcement";
    if (n.metres >= 0) text << ", " << Metres(n.metres) << " before at " << static_cast<int>(std::lround(n.speedKmh)) << " km/h";
    const double seconds = SecondsBefore(n);
    if (seconds >= 0) {
      char time[32];
      std::snprintf(time, sizeof time, ": %.1f s", seconds);
      text << time;
    }
    text << ")";
  } else if (n.type == 0) {
    text << " (follow the road " << n.distanceKm << " km)";
  } else if (n.type == 6) {
    text << " (approach)";
  } else if (n.type == 7) {
    text << " (waypoint)";
  } else if (n.type >= 8 && n.type <= 12) {
    text << " (route)";
  } else if (n.type >= 13 && n.type <= 15) {
    text << " (traffic)";
  } else if (n.type == 17) {
    text << " (speed)";
  }
  if (!n.road.empty()) text << " \"" << n.road << "\"";
  return text.str();
}

void DriveLog::Write(std::ostream& out, const std::vector<DriveStep>& steps, const std::vector<DriveNotice>& notices,
                     const std::vector<DriveReroute>& reroutes) {
  // Both positions only move forward, so notices and reroutes must come in ascending order of
  // index: one with a high index holds back those behind it. Entries with an index beyond the last
  // step are not written.
  std::size_t nextNotice = 0;
  std::size_t nextReroute = 0;
  // This and the next pointer refer to elements of steps, which therefore must not change during
  // the loop.
  const DriveStep* printed = nullptr;
  const std::vector<DriveRouteRow>* listed = nullptr;
  bool arrived = false;
  for (const DriveStep& s : steps) {
    // The interval counts from the last printed line, not from the last repeat, so a change of
    // state starts it anew.
    const bool repeat = printed != nullptr && s.timeMs - printed->timeMs >= kRepeatSeconds * 1000;
    if (printed == nullptr || !SameLine(*printed, s) || repeat) {
      out << StepLine(s) << "\n";
      printed = &s;
    }
    // The route list (only recorded while it is shown) when a row appears, goes or changes its
    // road or its tenth of a kilometre.
    if (!s.routeList.empty() && (listed == nullptr || !SameRows(*listed, s.routeList))) {
      out << RouteListLine(s) << "\n";
      listed = &s.routeList;
    }
    // Comparing with "up to this index" rather than "equal" also catches entries whose own fix has
    // no step.
    for (; nextReroute < reroutes.size() && reroutes[nextReroute].index <= s.index; ++nextReroute) {
      out << TimeOfDay(reroutes[nextReroute].timeMs) << "  !! recalculated: now on route "
          << reroutes[nextReroute].routeId << "\n";
    }
    for (; nextNotice < notices.size() && notices[nextNotice].index <= s.index; ++nextNotice) {
      out << TimeOfDay(notices[nextNotice].timeMs) << "  >> " << NoticeText(notices[nextNotice]) << "\n";
    }
    if (s.destinationReached && !arrived) {
      arrived = true;
      out << TimeOfDay(s.timeMs) << "  ** destination reached\n";
    }
  }
}

// Returns -1 when the distance is unknown or the car is all but standing, which also avoids a
// division by zero. Dividing km/h by 3.6 gives metres per second: 100 m at 36 km/h is 10 s.
double DriveLog::SecondsBefore(const DriveNotice& n) {
  if (n.metres < 0 || n.speedKmh < 1.0) return -1.0;
  return n.metres / (n.speedKmh / 3.6);
}

bool DriveLog::IsLastAnnouncement(const DriveNotice& n) {
  // The last stage, or a second stage that already says "now".
  return n.type >= 1 && n.type <= 5 && n.kind != 26 && n.kind != 27 && (n.stage == 3 || (n.stage == 2 && n.subCode == 1));
}

std::vector<double> DriveLog::LastAnnouncementSeconds(const std::vector<DriveStep>& steps,
                                                       const std::vector<DriveNotice>& notices, double lowKmh,
                                                       double highKmh) {
  // A manoeuvre that is already closer than kLeastSeconds of driving when it becomes the next one
  // (the first of a route just taken, or one right after the previous manoeuvre, which the
  // previous announcement names as its follow-up) cannot get its own announcement in time: it is
  // not counted.
  std::map<std::pair<int, int>, bool> tooClose;  // route id and manoeuvre index
  // Notices carry a fix index but the check needs a route id, as the same manoeuvre index can
  // occur on more than one route; this map links the two.
  std::map<std::size_t, int> routeOfFix;
  for (const DriveStep& s : steps) {
    routeOfFix[s.index] = s.routeId;
    if (s.followState != 1 || s.manoeuvreIndex < 0 || s.manoeuvreMetres < 0) continue;
    DriveNotice at;
    at.metres = s.manoeuvreMetres;
    at.speedKmh = s.speedKmh;
    const double seconds = SecondsBefore(at);
    // emplace keeps the entry already there, so only the first usable fix showing a manoeuvre
    // decides; otherwise every manoeuvre would end up too close as the car nears it. An unknown
    // time (-1) does not count as too close.
    tooClose.emplace(std::make_pair(s.routeId, s.manoeuvreIndex), seconds >= 0 && seconds < kLeastSeconds);
  }
  std::vector<double> seconds;
  for (const DriveNotice& n : notices) {
    // The band includes its lower speed and excludes its upper one, so a notice at exactly a
    // shared limit falls into one band only.
    if (!IsLastAnnouncement(n) || n.speedKmh < lowKmh || n.speedKmh >= highKmh || SecondsBefore(n) < 0) continue;
    const auto route = routeOfFix.find(n.index);
    // A notice whose fix or manoeuvre is not in the maps is still counted: only a known close
    // start excludes it.
    if (route != routeOfFix.end()) {
      const auto close = tooClose.find(std::make_pair(route->second, n.manoeuvreIndex));
      if (close != tooClose.end() && close->second) continue;
    }
    seconds.push_back(SecondsBefore(n));
  }
  return seconds;
}

void DriveLog::WriteTiming(std::ostream& out, const std::vector<DriveStep>& steps,
                           const std::vector<DriveNotice>& notices) {
  out << "last announcements: seconds of driving before the manoeuvre at the speed of the announcement\n";
  for (int low = kFirstBandKmh; low < kLastBandKmh; low += kBandKmh) {
    std::vector<double> seconds = LastAnnouncementSeconds(steps, notices, low, low + kBandKmh);
    char line[160];
    if (seconds.empty()) {
      std::snprintf(line, sizeof line, "  %3d-%3d km/h: none\n", low, low + kBandKmh);
    } else {
      // The least and the median below are read by position and need the sorted order. With an
      // even count the median is the upper of the two middle values: of four, the third.
      std::sort(seconds.begin(), seconds.end());
      double sum = 0;
      for (double s : seconds) sum += s;
      std::snprintf(line, sizeof line, "  %3d-%3d km/h: %3zu, least %.1f s, median %.1f s, mean %.1f s\n", low,
                    low + kBandKmh, seconds.size(), seconds.front(), seconds[seconds.size() / 2],
                    sum / static_cast<double>(seconds.size()));
    }
    out << line;
  }
}
