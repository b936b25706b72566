/*
 * Compares the records a device reported with those replayed from its track, allowing for the
 * digits lost in print. ExpectTrackRoundTrip checks the counts first so that later indexing stays
 * in range, then both passes record by record, the empty record between them, and finally the text
 * of the second track.
 */
#include "support/TrackRoundTripChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/TrackRoundTrip.h"

namespace {

// "%g" keeps six significant digits.
void ExpectShortestFormEqual(double replayed, double device, const char* what) {
  // Six digits round by at most 5e-6 of the value, so 123.456 may differ by about 0.0006. Below 1
  // the bound stays at 5e-6, which lets zero be compared.
  EXPECT_LE(std::fabs(replayed - device), 5e-6 * std::max(1.0, std::fabs(device))) << what;
}

void ExpectSameAsPrinted(const PositionRecord& replayed, const PositionRecord& device) {
  SCOPED_TRACE(testing::Message() << "device " << device << ", replayed " << replayed);
  EXPECT_EQ(replayed.tick, device.tick);
  EXPECT_EQ(replayed.fixStatus, device.fixStatus);
  EXPECT_EQ(replayed.utc.hour, device.utc.hour);
  EXPECT_EQ(replayed.utc.minute, device.utc.minute);
  EXPECT_EQ(replayed.utc.second, device.utc.second);
  // Half a unit of the sixth decimal, the most that printing with six decimals can shift a
  // coordinate.
  EXPECT_NEAR(replayed.latitude, device.latitude, 5e-7);
  EXPECT_NEAR(replayed.longitude, device.longitude, 5e-7);
  ExpectShortestFormEqual(replayed.course, device.course, "course");
  ExpectShortestFormEqual(replayed.speed, device.speed, "speed");
  EXPECT_NEAR(replayed.hdop, device.hdop, 1e-6);
  EXPECT_EQ(replayed.satellites, device.satellites);
  EXPECT_EQ(replayed.movingState, device.movingState);
}

}  // namespace

void ExpectTrackRoundTrip(const std::vector<std::string>& lines, std::size_t fixes) {
  const TrackRoundTrip trip = RunTrackRoundTrip(lines);
  ASSERT_EQ(trip.device.size(), fixes) << "no pseudo-terminal, or records lost";
  EXPECT_EQ(static_cast<std::size_t>(std::count(trip.firstTrack.begin(), trip.firstTrack.end(), '\n')), fixes)
      << "one line per record";
  ASSERT_GE(trip.replay.size(), 2 * fixes + 1);
  for (std::size_t i = 0; i < fixes; ++i) {
    ExpectSameAsPrinted(trip.replay[i], trip.device[i]);
    // With 200 fixes, index 200 is the empty record and the second pass starts at 201.
    ExpectSameAsPrinted(trip.replay[fixes + 1 + i], trip.device[i]);
    // One differing record is enough; going on could bury it under thousands of similar messages.
    // An earlier failure, such as the line count, also ends the loop here.
    if (testing::Test::HasFailure()) return;
  }
  const PositionRecord& empty = trip.replay[fixes];
  EXPECT_EQ(empty.tick, 0u);
  EXPECT_EQ(empty.fixStatus, 0);
  EXPECT_FALSE(empty.latitudeValid || empty.longitudeValid || empty.speedValid || empty.dateValid);
  // The replayed records are real: the second manager wrote them as the first did the device's.
  const std::string emptyLine = "0, -01-01-01, 0.000000, 0.000000, 0, 0, 0, 0.000000, 0\n";
  // Only the beginning is compared, as the player may have started a third pass before it stopped.
  // A track that is too short is cut without an exception and fails the comparison.
  EXPECT_EQ(trip.secondTrack.substr(0, 2 * trip.firstTrack.size() + emptyLine.size()),
            trip.firstTrack + emptyLine + trip.firstTrack);
}
