// drivemaker: writes a simulated car drive along the route the engine calculates, as the NMEA log
// a receiver in the car would give (see tools/drivelog/README.md).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "support/CompiledMap.h"
#include "tools/drivelog/CompiledMapRoads.h"
#include "tools/drivelog/DriveMaker.h"
#include "tools/drivelog/DrivePlanner.h"
#include "tools/mapc/TerminalText.h"

namespace {

// The text goes to standard error, as do all the messages below, because standard output may be
// carrying the log itself.
void Usage() {
  std::cerr << "usage: drivemaker [MAP] --from LAT,LON --to LAT,LON [--out FILE] [--period MS] [--noise M]\n"
               "                  [--seed N] [--stand S] [--max KMH] [--wrong-turn N] [--cache FILE]\n"
               "  MAP          a map region file (*.psf) or an OpenStreetMap extract (default: the bundled\n"
               "               Neubrandenburg extract)\n"
               "  --out        the NMEA log (default: standard output)\n"
               "  --period     milliseconds between two fixes (default 1000)\n"
               "  --noise      metres of position error (standard deviation in each axis, default 3)\n"
               "  --seed       of the noise (default 1)\n"
               "  --stand      seconds standing at the start (default 20)\n"
               "  --max        no faster than this (km/h; default: the roads' speeds)\n"
               "  --wrong-turn at the route's Nth turn (or the next one where another road leaves) take\n"
               "               another road, then follow the route calculated from there\n"
               "  --cache      keep the compiled extract in FILE and use it again while it is current\n"
               "  --segments   list the segments of the routes (metres along, road class, name)\n";
}

// Succeeds only when sscanf converts both numbers, latitude first. A blank after the comma is
// accepted, text after the second number is ignored, and the ranges are not checked.
bool ParseCoord(const char* text, GeoCoord& out) {
  return std::sscanf(text, "%lf,%lf", &out.latitude, &out.longitude) == 2;
}

}  // namespace

// Returns 2 for a bad command line, 1 when the map, the route or the output fails, and 0 once the
// whole log is written.
int main(int argc, char** argv) {
  std::string map = std::string(VELOMAR_SOURCE_DIR) + "/data/neubrandenburg-2016.osm.bz2";
  std::string out;
  std::string cache;
  GeoCoord from, to;
  bool haveFrom = false, haveTo = false;
  bool segments = false;
  DriveMakerOptions options;
  DrivePlanOptions plan;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that wants a value but stands last matches none of its branches and, as it begins
    // with a dash, ends in the usage text.
    const bool value = i + 1 < argc;
    if (arg == "--from" && value) {
      // A malformed pair leaves the flag false, so it is caught by the check after the loop.
      // Taking the value with ++i also keeps a negative latitude from being read as an option.
      haveFrom = ParseCoord(argv[++i], from);
    } else if (arg == "--to" && value) {
      haveTo = ParseCoord(argv[++i], to);
    } else if (arg == "--out" && value) {
      out = argv[++i];
    } else if (arg == "--period" && value) {
      // Text that is no number becomes 0 here, which the range check after the loop rejects.
      options.periodMs = std::atoi(argv[++i]);
    } else if (arg == "--noise" && value) {
      options.noiseMetres = std::atof(argv[++i]);
    } else if (arg == "--seed" && value) {
      options.seed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--stand" && value) {
      options.standSeconds = std::atoi(argv[++i]);
    } else if (arg == "--max" && value) {
      options.maxKmh = std::atof(argv[++i]);
    } else if (arg == "--wrong-turn" && value) {
      plan.wrongTurn = std::atoi(argv[++i]);
    } else if (arg == "--segments") {
      segments = true;
    } else if (arg == "--cache" && value) {
      cache = argv[++i];
    } else if (!arg.empty() && arg[0] != '-') {
      map = arg;
    } else {
      Usage();
      return 2;
    }
  }
  if (!haveFrom || !haveTo || options.periodMs < 100 || options.periodMs > 60000 || options.noiseMetres < 0 ||
      options.standSeconds < 0) {
    Usage();
    return 2;
  }

  DrivePlanner planner;
  if (!planner.OpenMap(map, cache)) {
    std::cerr << "drivemaker: " << TerminalTextFromDevice(planner.Error()) << "\n";
    return 1;
  }
  // The road network is loaded only for a detour, and only after OpenMap has succeeded, since the
  // planner names the file to read. SetRoads has to come before Plan.
  if (plan.wrongTurn > 0) {
    CompiledMap roads;
    if (!roads.Load(planner.MapFile())) {
      std::cerr << "drivemaker: cannot read the roads of " << planner.MapFile() << "\n";
      return 1;
    }
    planner.SetRoads(DetourRoadsOf(roads));
  }
  std::vector<DrivePathPoint> path;
  std::vector<DriveRoute> routes;
  if (!planner.Plan(from, to, plan, path, &routes)) {
    std::cerr << "drivemaker: " << TerminalTextFromDevice(planner.Error()) << "\n";
    return 1;
  }
  DriveTrack track;
  std::vector<DriveTruth> truth;
  if (!DriveMaker::Make(path, options, track, &truth)) {
    std::cerr << "drivemaker: the route is too short to drive\n";
    return 1;
  }
  // The file is opened only after the drive has been made, so a failed plan does not truncate an
  // earlier log. Binary mode keeps the line ends exactly as WriteNmea gives them.
  std::ofstream file;
  if (!out.empty()) {
    file.open(out, std::ios::binary);
    if (!file) {
      std::cerr << "drivemaker: cannot write " << out << "\n";
      return 1;
    }
  }
  std::ostream& nmea = out.empty() ? std::cout : file;
  track.WriteNmea(nmea);
  // Buffered bytes may fail only when they are really written, for example on a full disk, so the
  // flush must come before the stream is tested.
  nmea.flush();
  if (!nmea) {
    std::cerr << "drivemaker: cannot write the log\n";
    return 1;
  }
  for (const DriveRoute& r : routes) {
    std::cerr << "drivemaker: route of " << static_cast<int>(r.Metres()) << " m in " << r.segments.size()
              << " segments\n";
    for (const DriveRouteSegment& s : r.segments) {
      // Without --segments the loop ends at its first segment, leaving just the summary line of
      // each route.
      if (!segments) break;
      char line[160];
      // The fixed buffer holds only the numbers. The name is streamed separately below, so a long
      // one is not cut off. front() and back() need at least one point in each segment.
      std::snprintf(line, sizeof line, "  %3d  %6.0f - %6.0f m  class %d  %.6f,%.6f -> %.6f,%.6f  ", s.index,
                    s.startMetres, s.endMetres, s.roadClass, s.points.front().latitude, s.points.front().longitude,
                    s.points.back().latitude, s.points.back().longitude);
      std::cerr << line << (s.named ? "" : "(names not loaded) ") << TerminalTextFromDevice(s.name) << "\n";
    }
  }
  // The duration runs from the first fix to the last: 21 fixes spaced 1000 ms apart count as 20 s.
  // Both lists must have entries here, which relies on Make having succeeded.
  std::cerr << "drivemaker: " << track.fixes.size() << " fixes, "
            << (track.fixes.back().timeMs - track.fixes.front().timeMs) / 1000 << " s, "
            << static_cast<int>(truth.back().metres) << " m driven\n";
  return 0;
}
