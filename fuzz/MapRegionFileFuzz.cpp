// A map region file as a user copies it onto the device: the whole engine opens it from its map
// folder in a private device root (header, directory, country and level tables), a route is
// requested across the file's area and a short drive hands in fixes, so that the map data server
// matches them to roads (index pages, vector and name blocks) and the route calculation reads
// routing blocks from the file.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "engine/map/MapFileHeader.h"
#include "fuzz/FuzzTargets.h"
#include "platform/TestDeviceRoot.h"
#include "tools/drivelog/DriveSession.h"

namespace {

// Where the drive goes: across the middle of the area the header claims, or a fixed place when
// the file is too short to have a header.
struct DrivePlan {
  MapPoint from, to;
};

DrivePlan PlanDrive(const std::uint8_t* data, std::size_t size) {
  DrivePlan plan{MapPoint(1000000, 6000000), MapPoint(1002000, 6001000)};
  if (size < kMapFileHeaderSize) return plan;
  const IntRect b = MapFileHeader::Decode(data).bounds;
  const std::int64_t cx = (std::int64_t{b.left} + b.right) / 2, cy = (std::int64_t{b.top} + b.bottom) / 2;
  const std::int64_t dx = (std::int64_t{b.right} - b.left) / 4, dy = (std::int64_t{b.top} - b.bottom) / 4;
  // Held well inside the coordinate range: the steps between the ends stay representable.
  auto at = [](std::int64_t x, std::int64_t y) {
    return MapPoint(static_cast<int>(std::clamp<std::int64_t>(x, -1000000000, 1000000000)),
                    static_cast<int>(std::clamp<std::int64_t>(y, -1000000000, 1000000000)));
  };
  plan.from = at(cx - dx, cy - dy);
  plan.to = at(cx + dx, cy + dy);
  return plan;
}

GeoCoord ToGeo(const MapPoint& p) {
  GeoCoord g;
  g.SetFromMapPoint(p);
  return g;
}

}  // namespace

int FuzzMapRegionFile(const std::uint8_t* data, std::size_t size) {
  const ce::TestDeviceRoot root;
  const std::string path = (std::filesystem::path(root.HostFolder()) / "input.psf").string();
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  DriveSession session;
  if (!session.OpenMap(path) || !session.Start()) return 0;
  const DrivePlan plan = PlanDrive(data, size);
  session.RequestRoute(ToGeo(plan.to));
  // Four fixes a second apart from the start towards the destination.
  for (int i = 0; i < 4; ++i) {
    DriveFix fix;
    fix.timeMs = 36000000 + 1000 * i;
    const std::int64_t x = plan.from.x + (std::int64_t{plan.to.x} - plan.from.x) / 1000 * i;
    const std::int64_t y = plan.from.y + (std::int64_t{plan.to.y} - plan.from.y) / 1000 * i;
    fix.position = ToGeo(MapPoint(static_cast<int>(x), static_cast<int>(y)));
    fix.speedKmh = 30;
    fix.course = 45;
    fix.satellites = 8;
    fix.year = 2016;
    fix.month = 5;
    fix.day = 4;
    if (!session.Feed(fix, static_cast<std::size_t>(i))) break;
  }
  session.RouteAhead(1000);
  session.Stop();
  return 0;
}
