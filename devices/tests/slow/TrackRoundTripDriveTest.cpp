// The whole Neubrandenburg drive recorded through the NMEA device and the position manager, and
// replayed from its track.
#include <gtest/gtest.h>

#include "support/NmeaFeeder.h"
#include "support/TrackRoundTripChecks.h"
#include "tools/SharedDataFile.h"

namespace {

TEST(TrackRoundTripDriveTest, TheWholeDriveComesBackFromItsTrack) {
  ExpectTrackRoundTrip(NmeaFeeder::ReadLog(FindSharedDataFile(VELOMAR_SOURCE_DIR, "nmea/drives/neubrandenburg-sim-car38.nmea")),
                       2240);
}

}  // namespace
