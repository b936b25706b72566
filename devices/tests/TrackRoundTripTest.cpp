// Recorded and replayed: a drive through the pseudo-terminal and the NMEA device into the position
// manager's track, and that track back through the track player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/NmeaFeeder.h"
#include "support/TrackRoundTripChecks.h"
#include "tools/SharedDataFile.h"

namespace {

// The drive's first 200 fixes; the whole drive is a slow test.
TEST(TrackRoundTripTest, TheStartOfADriveComesBackFromItsTrack) {
  std::vector<std::string> lines = NmeaFeeder::ReadLog(
      FindSharedDataFile(VELOMAR_SOURCE_DIR, "nmea/drives/neubrandenburg-sim-car38.nmea"));
  ASSERT_GT(lines.size(), 400u);
  lines.resize(400);
  ExpectTrackRoundTrip(lines, 200);
}

}  // namespace
