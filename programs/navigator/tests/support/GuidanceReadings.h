// The lines that the script command "guidance" appends ("utc=... route=11 follow=1
// manoeuvre-index=4 road=\"...\" ..."), read back: a field by its key, a number, and the lines of a
// drive as one step per fix of it, the form in which the drive check takes them; and those of the
// command "notices" as the drive's notices.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/drivelog/DriveSession.h"
#include "tools/drivelog/DriveTrack.h"


// The value after `key=` in a reading line ("" when missing; a quoted value without its quotes).
inline std::string GuidanceField(const std::string& line, const std::string& key) {
  const std::size_t at = line.rfind(key + "=", 0) == 0 ? 0 : line.find(" " + key + "=");
  if (at == std::string::npos) return std::string();
  const std::size_t from = at + key.size() + (at == 0 ? 1 : 2);
  if (from < line.size() && line[from] == '"') {
    const std::size_t end = line.find('"', from + 1);
    return line.substr(from + 1, end == std::string::npos ? std::string::npos : end - from - 1);
  }
  const std::size_t end = line.find(' ', from);
  return line.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// A field's number; `missing` for an empty field or "-".
inline int GuidanceNumber(const std::string& text, int missing = -1) {
  if (text.empty() || text == "-") return missing;
  return std::atoi(text.c_str());
}

// The time of day of a reading line in milliseconds; -1 when it has none.
inline std::int64_t GuidanceTimeOfDayMs(const std::string& line) {
  int h = 0, m = 0, s = 0;
  if (std::sscanf(line.c_str(), "utc=%*d-%*d-%*d %d:%d:%d", &h, &m, &s) != 3) return -1;
  return (h * 3600LL + m * 60LL + s) * 1000;
}

// The guidance lines as one step per fix of the drive: the state of the last reading made at or
// before the fix's time of day.
inline std::vector<DriveStep> GuidanceSteps(const std::vector<std::string>& lines, const DriveTrack& track) {
  std::vector<DriveStep> steps(track.fixes.size());
  std::size_t next = 0;
  DriveStep last;
  for (std::size_t i = 0; i < track.fixes.size(); ++i) {
    const std::int64_t due = track.fixes[i].timeMs % (24LL * 3600 * 1000);
    for (; next < lines.size(); ++next) {
      const std::string& line = lines[next];
      const std::int64_t at = GuidanceTimeOfDayMs(line);
      if (at < 0) continue;
      if (at > due) break;
      last.followState = GuidanceNumber(GuidanceField(line, "follow"), 0);
      last.routeId = GuidanceNumber(GuidanceField(line, "route"), 0);
      last.manoeuvreIndex = GuidanceNumber(GuidanceField(line, "manoeuvre-index"));
      last.manoeuvreFamily = GuidanceNumber(GuidanceField(line, "manoeuvre-family"), 0);
      last.manoeuvreExit = GuidanceNumber(GuidanceField(line, "manoeuvre-exit"), 0);
      last.manoeuvreDistance = GuidanceNumber(GuidanceField(line, "manoeuvre"));
      last.manoeuvreMetres = last.manoeuvreDistance;
      last.remainingDistance = GuidanceNumber(GuidanceField(line, "leg-remaining"));
      last.road = GuidanceField(line, "road");
      last.nextRoad = GuidanceField(line, "next-street");
      last.destinationReached = GuidanceField(line, "arrived") == "1";
    }
    steps[i] = last;
    steps[i].index = i;
    steps[i].timeMs = track.fixes[i].timeMs;
    steps[i].position = track.fixes[i].position;
    steps[i].speedKmh = track.fixes[i].speedKmh;
  }
  return steps;
}

// Whether a step's next guidance point is the destination, not a manoeuvre: the destination's
// kind (5), or the route's last segment, which holds the destination and no manoeuvre at its end
// (beyond the display range the screens show "follow the road" there).
inline bool IsDestinationAhead(const DriveStep& s, const DriveRoute& route) {
  constexpr int kDestinationFamily = 5;
  return s.manoeuvreFamily == kDestinationFamily || s.manoeuvreIndex + 1 >= static_cast<int>(route.segments.size());
}

// The lines of the script command "notices" (ScriptNoticeLog) that fall within the first `fixes`
// fixes of the drive, each as a notice at the fix it was made at.
inline std::vector<DriveNotice> GuidanceNotices(const std::vector<std::string>& lines, const DriveTrack& track,
                                                std::size_t fixes) {
  std::vector<DriveNotice> notices;
  if (track.fixes.empty()) return notices;
  const std::int64_t first = track.fixes.front().timeMs % (24LL * 3600 * 1000);
  const std::int64_t last = track.fixes[fixes - 1].timeMs % (24LL * 3600 * 1000);
  for (const std::string& line : lines) {
    int h = 0, m = 0, s = 0;
    if (std::sscanf(line.c_str(), "utc=%d:%d:%d", &h, &m, &s) != 3) continue;
    const std::int64_t at = (h * 3600LL + m * 60LL + s) * 1000;
    if (at < first || at > last) continue;
    DriveNotice n;
    while (n.index + 1 < fixes && track.fixes[n.index + 1].timeMs % (24LL * 3600 * 1000) <= at) ++n.index;
    n.timeMs = track.fixes[n.index].timeMs;
    n.kind = GuidanceNumber(GuidanceField(line, "kind"), 0);
    n.subCode = GuidanceNumber(GuidanceField(line, "phrase"), 0);
    n.type = GuidanceNumber(GuidanceField(line, "type"), 0);
    n.stage = GuidanceNumber(GuidanceField(line, "stage"), 0);
    n.manoeuvreIndex = GuidanceNumber(GuidanceField(line, "manoeuvre-index"));
    n.manoeuvreDistance = GuidanceNumber(GuidanceField(line, "manoeuvre"));
    n.metres = n.manoeuvreDistance;
    n.speedKmh = track.fixes[n.index].speedKmh;
    n.road = GuidanceField(line, "road");
    n.followUpKind = GuidanceNumber(GuidanceField(line, "follow-up"));
    notices.push_back(n);
  }
  return notices;
}
