// mapframe: draws one map frame of a map file through the whole engine, render engine and map
// canvas adapter into a PNG.
//   mapframe [MAP | --root DIR] [--centre LAT,LON] [--zoom N] [--heading D] [--3d] [--night]
//            [--size WxH] [--route LAT,LON:LAT,LON] [--cache FILE] -o FILE.png
// With --root the engine runs through the program's host over that device image (as VelomarApp
// runs it), else through the drive session on the map file.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "navengine/NavEngine.h"
#include "tools/drivelog/DriveSession.h"
#include "tools/mapframe/HostMapSession.h"
#include "tools/mapframe/MapFrameDrawer.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: mapframe [MAP | --root DIR] [--centre LAT,LON] [--zoom N] [--heading D] [--3d] [--night]\n"
               "                [--size WxH] [--route LAT,LON:LAT,LON] [--cache FILE] -o FILE.png\n");
  return 2;
}

bool ParsePair(const std::string& text, char separator, double& a, double& b) {
  const std::size_t at = text.find(separator);
  if (at == std::string::npos) return false;
  char* end = nullptr;
  a = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + at) return false;
  b = std::strtod(text.c_str() + at + 1, &end);
  return end != text.c_str() + at + 1 && *end == '\0';
}

bool ParseCoord(const std::string& text, GeoCoord& c) {
  return ParsePair(text, ',', c.latitude, c.longitude) && c.latitude >= -90 && c.latitude <= 90 &&
         c.longitude >= -180 && c.longitude <= 180;
}

// Puts the vehicle on the road at the start (a few fixes a second apart), then asks for the route.
bool DriveToRouteStart(DriveSession& session, const GeoCoord& from, const GeoCoord& to) {
  if (!session.RequestRoute(to)) return false;
  for (int i = 0; i < 3; ++i) {
    DriveFix fix;
    fix.timeMs = 12 * 3600 * 1000 + i * 1000;
    fix.position = from;
    fix.speedKmh = 0.0;
    fix.satellites = 8;
    fix.year = 2016;
    fix.month = 6;
    fix.day = 1;
    if (!session.Feed(fix, static_cast<std::size_t>(i))) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string map = std::string(VELOMAR_SOURCE_DIR) + "/data/neubrandenburg-2016.osm.bz2";
  std::string out, cache, root;
  MapFrameView view;
  view.centre = GeoCoord(53.5575, 13.2610);  // the market place of the default map
  view.route = false;
  int width = 480, height = 272;
  GeoCoord routeFrom, routeTo;
  bool centreGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--3d") {
      view.perspective = true;
    } else if (arg == "--night") {
      view.night = true;
    } else if (arg == "--centre") {
      if (!value(v) || !ParseCoord(v, view.centre)) return Usage();
      centreGiven = true;
    } else if (arg == "--zoom") {
      if (!value(v)) return Usage();
      view.zoom = std::atoi(v.c_str());
      if (view.zoom < 1 || view.zoom > 15000) return Usage();
    } else if (arg == "--heading") {
      if (!value(v)) return Usage();
      view.heading = ((std::atoi(v.c_str()) % 360) + 360) % 360;
    } else if (arg == "--size") {
      double w = 0, h = 0;
      if (!value(v) || !ParsePair(v, 'x', w, h) || w < 16 || h < 16 || w > 2048 || h > 2048) return Usage();
      width = static_cast<int>(w);
      height = static_cast<int>(h);
    } else if (arg == "--route") {
      if (!value(v)) return Usage();
      const std::size_t colon = v.find(':');
      if (colon == std::string::npos || !ParseCoord(v.substr(0, colon), routeFrom) ||
          !ParseCoord(v.substr(colon + 1), routeTo)) {
        return Usage();
      }
      view.route = true;
    } else if (arg == "--root") {
      if (!value(root)) return Usage();
    } else if (arg == "--cache") {
      if (!value(cache)) return Usage();
    } else if (arg == "-o") {
      if (!value(out)) return Usage();
    } else if (!arg.empty() && arg[0] != '-') {
      map = arg;
    } else {
      return Usage();
    }
  }
  if (out.empty()) return Usage();
  if (view.route && !centreGiven) view.centre = routeFrom;

  DriveSession session;
  HostMapSession hosted;
  NavEngine* engine = nullptr;
  if (!root.empty()) {
    if (!hosted.Start(root)) {
      std::fprintf(stderr, "mapframe: %s\n", hosted.Error().c_str());
      return 1;
    }
    if (view.route && !hosted.Route(routeFrom, routeTo)) {
      std::fprintf(stderr, "mapframe: no route: %s\n", hosted.Error().c_str());
      return 1;
    }
    engine = hosted.GetEngine();
    // The host read the skin's POI categories and traffic event types: their icons show.
    view.pois = true;
    view.traffic = true;
  } else {
    if (!session.OpenMap(map, cache) || !session.Start()) {
      std::fprintf(stderr, "mapframe: %s\n", session.Error().c_str());
      return 1;
    }
    if (view.route && !DriveToRouteStart(session, routeFrom, routeTo)) {
      std::fprintf(stderr, "mapframe: no route: %s\n", session.Error().c_str());
      session.Stop();
      return 1;
    }
    engine = session.GetEngine();
  }
  int result = 0;
  {
    MapFrameDrawer drawer;
    std::string error;
    if (!drawer.Start(engine, width, height, &error)) {
      std::fprintf(stderr, "mapframe: %s\n", error.c_str());
      result = 1;
    } else if (!drawer.Draw(view)) {
      std::fprintf(stderr, "mapframe: the frame did not finish\n");
      result = 1;
    } else if (!drawer.WritePng(out)) {
      std::fprintf(stderr, "mapframe: cannot write %s\n", out.c_str());
      result = 1;
    }
  }
  session.Stop();
  hosted.Stop();
  return result;
}
