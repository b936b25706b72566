// A road that the map names by its number alone for a few metres (the links between the
// carriageways of Demminer Straße in the Neubrandenburg map are named "L35", the road's number) is
// shown as the one road it is: driven along, the car's road stays the road's name, the route list
// shows it as one row and no announcement names the number instead.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/drivelog/DriveSession.h"
#include "tools/drivelog/tests/slow/PlannedDrive.h"
#include "tools/tests/support/CompiledExtract.h"

namespace {

constexpr char kNumberedPieceExtract[] = "neubrandenburg-2016.osm.bz2";

struct NumberedPieceDrive {
  const char* what;
  GeoCoord from;
  GeoCoord to;
  const char* road;    // the beginning of the road's name, as the screens show it
  const char* number;  // its number, which a few of its links carry alone
};

std::string NumberedPieceRows(const std::vector<DriveRouteRow>& rows) {
  std::ostringstream out;
  for (const DriveRouteRow& r : rows) out << " | " << r.metres << " m " << r.road;
  return out.str();
}

// The faults of the drive: each reading of the number where the road is meant.
std::vector<std::string> DriveOverNumberedPieces(const std::string& mapFile, const NumberedPieceDrive& drive) {
  DriveMakerOptions options;
  options.seed = 5;
  options.noiseMetres = 2.0;
  DriveTrack track;
  DriveSession session;
  if (const std::string error = StartPlannedDrive(mapFile, drive.from, drive.to, options, track, session); !error.empty()) {
    return {error};
  }
  std::vector<std::string> faults;
  std::set<std::string> seen;
  auto fault = [&](const std::string& kind, const std::string& detail) {
    if (seen.insert(kind).second) faults.push_back(kind + ": " + detail);
  };
  bool roadSeen = false;
  bool listSeen = false;
  for (std::size_t i = 0; i < track.fixes.size(); ++i) {
    if (!session.Feed(track.fixes[i], i)) return {session.Error()};
    const DriveStep& s = session.Steps().back();
    std::ostringstream step;
    step << s;
    roadSeen = roadSeen || s.road.rfind(drive.road, 0) == 0;
    if (s.road == drive.number) fault("the car's road is shown by its number", step.str());
    for (const DriveRouteRow& row : s.routeList) {
      listSeen = listSeen || row.road.rfind(drive.road, 0) == 0;
      if (row.road == drive.number) fault("the route list has a row of the number", NumberedPieceRows(s.routeList));
    }
  }
  for (const DriveNotice& n : session.Notices()) {
    if (n.road == drive.number) fault("an announcement names the number", std::to_string(n.index));
  }
  session.Stop();
  if (!roadSeen) faults.push_back(std::string("the car was never shown on ") + drive.road);
  if (!listSeen) faults.push_back(std::string("the route list never showed ") + drive.road);
  return faults;
}

TEST(NumberedRoadPiecesDriveTest, ARoadNamedByItsNumberForAFewMetresIsShownAsOneRoad) {
  const CompiledExtract map = CompileExtract(kNumberedPieceExtract);
  ASSERT_FALSE(map.path.empty()) << map.error;
  const NumberedPieceDrive drives[] = {
      // Southwards over the bridge, where the carriageways meet and part again through links named
      // "L35".
      {"Demminer Straße southwards", GeoCoord(53.5900, 13.2730), GeoCoord(53.5605, 13.2670),
       "DEMMINER STRA", "L35"},
  };
  for (const NumberedPieceDrive& drive : drives) {
    std::string lines;
    for (const std::string& f : DriveOverNumberedPieces(map.path, drive)) lines += "  " + f + "\n";
    EXPECT_TRUE(lines.empty()) << drive.what << ":\n" << lines;
  }
}

}  // namespace
