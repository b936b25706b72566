// The drive replay's NMEA reader: RMC fixes with the GGA satellite count of the same second,
// malformed sentences skipped, times growing through midnight.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "tools/drivelog/DriveTrack.h"
#include "tools/SharedDataFile.h"

namespace {

// The sentence with its checksum.
std::string Nmea(const std::string& body) {
  unsigned sum = 0;
  // The NMEA checksum is the XOR of the characters between the dollar sign and the asterisk, as
  // two hex digits: a body of AB gives 0x41 ^ 0x42 = 0x03 and so the ending *03. The cast avoids
  // sign extension, which would print more than two digits.
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X", sum);
  return "$" + body + tail + "\r\n";
}

// Both sentences carry the same time, 12:03:48, which is what lets the reader pair them. The date
// field is day, month, year: 010524 is 1 May 2024.
const std::string kRmc = "GPRMC,120348.00,A,5336.7709,N,01321.0478,E,10.0,37.9,010524,,,A";
const std::string kGga = "GPGGA,120348.00,5336.7709,N,01321.0478,E,1,08,0.9,40.0,M,39.0,M,,";

TEST(DriveTrackTest, AnRmcFixTakesTheSatellitesOfItsGgaSentence) {
  std::istringstream in(Nmea(kRmc) + Nmea(kGga));
  DriveTrack track;
  ASSERT_TRUE(track.ReadText(in)) << track.Error();
  ASSERT_EQ(track.fixes.size(), 1u);
  const DriveFix& f = track.fixes[0];
  // NMEA packs degrees and minutes into one number: 5336.7709 means 53 degrees and 36.7709
  // minutes, so the minutes are divided by 60.
  EXPECT_NEAR(f.position.latitude, 53.0 + 36.7709 / 60.0, 1e-9);
  EXPECT_NEAR(f.position.longitude, 13.0 + 21.0478 / 60.0, 1e-9);
  // RMC gives the speed in knots: 10.0 times 1.852 is 18.52 km/h.
  EXPECT_NEAR(f.speedKmh, 18.52, 1e-9);
  EXPECT_NEAR(f.course, 37.9, 1e-9);
  EXPECT_EQ(f.satellites, 8);
  // The first fix counts its milliseconds from midnight: 43428 seconds make 43428000.
  EXPECT_EQ(f.timeMs, (12 * 3600 + 3 * 60 + 48) * 1000LL);
  EXPECT_EQ(f.year, 2024);
  EXPECT_EQ(f.month, 5);
  EXPECT_EQ(f.day, 1);
}

TEST(DriveTrackTest, MalformedSentencesAreSkipped) {
  struct Case {
    const char* what;
    std::string line;
  };
  // Lines built with Nmea have a correct checksum, so only the named defect can be the reason for
  // rejecting them. The bad time has minute 61, and the bad date has day 00 and month 13.
  const Case cases[] = {
      {"bad checksum", "$" + kRmc + "*00\r\n"},
      {"no fix", Nmea("GPRMC,120348.00,V,5336.7709,N,01321.0478,E,10.0,37.9,010524,,,N")},
      {"cut short", Nmea("GPRMC,120348.00,A,5336.7709,N")},
      {"minutes of 60", Nmea("GPRMC,120348.00,A,5360.0000,N,01321.0478,E,10.0,37.9,010524,,,A")},
      {"latitude beyond 90", Nmea("GPRMC,120348.00,A,9100.0000,N,01321.0478,E,10.0,37.9,010524,,,A")},
      {"no hemisphere", Nmea("GPRMC,120348.00,A,5336.7709,,01321.0478,E,10.0,37.9,010524,,,A")},
      {"negative degrees", Nmea("GPRMC,120348.00,A,-5336.7709,N,01321.0478,E,10.0,37.9,010524,,,A")},
      {"bad time", Nmea("GPRMC,126148.00,A,5336.7709,N,01321.0478,E,10.0,37.9,010524,,,A")},
      {"bad date", Nmea("GPRMC,120348.00,A,5336.7709,N,01321.0478,E,10.0,37.9,001324,,,A")},
      {"overlong line", Nmea(kRmc + std::string(300, ','))},
      {"garbage", "GPRMC,120348.00,A\r\n"},
  };
  // Each line gets a fresh track and stands alone in its input, so one wrongly accepted sentence
  // shows up as a fix. Input without a usable fix must fail and leave an error text.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::istringstream in(c.line);
    DriveTrack track;
    EXPECT_FALSE(track.ReadText(in));
    EXPECT_TRUE(track.fixes.empty());
    EXPECT_FALSE(track.Error().empty());
  }
}

// Four sentences must give two fixes: the repeated second is dropped although its latitude
// differs, and the one after midnight is kept. From 23:59:59 to 00:00:00 the time must grow by
// 1000 ms; time of day alone would jump back by 86399000.
TEST(DriveTrackTest, TimesOnlyGrowAndPassMidnight) {
  std::string text;
  text += Nmea("GPRMC,235959.00,A,5336.7709,N,01321.0478,E,10.0,37.9,010524,,,A");
  text += Nmea("GPRMC,235959.00,A,5336.7710,N,01321.0478,E,10.0,37.9,010524,,,A");  // repeated second
  text += Nmea("GPRMC,000000.00,A,5336.7711,N,01321.0478,E,10.0,37.9,020524,,,A");
  text += Nmea("GPGGA,235959.00,5336.7709,N,01321.0478,E,1,05,0.9,40.0,M,39.0,M,,");  // another second's
  std::istringstream in(text);
  DriveTrack track;
  ASSERT_TRUE(track.ReadText(in));
  ASSERT_EQ(track.fixes.size(), 2u);
  EXPECT_EQ(track.fixes[1].timeMs - track.fixes[0].timeMs, 1000);
  // The satellite sentence comes last but is stamped 23:59:59, so the fix of 00:00:00 must not
  // take its 5 satellites.
  EXPECT_EQ(track.fixes[1].satellites, 0) << "a GGA sentence of another second counted";
}

TEST(DriveTrackTest, ARealLogWithMalformedSentencesReadsWithoutHarm) {
  const std::string path = FindSharedDataFile(VELOMAR_SOURCE_DIR, "nmea/drives/malformed-2008.nmea");
  if (path.empty()) GTEST_SKIP() << "shared data not found";
  DriveTrack track;
  // The result is ignored on purpose: the test does not demand that the log yields fixes, only
  // that any fix read has coordinates in range.
  track.Read(path);
  for (const DriveFix& f : track.fixes) {
    EXPECT_LE(std::abs(f.position.latitude), 90.0);
    EXPECT_LE(std::abs(f.position.longitude), 180.0);
  }
  // A file that cannot be opened must report failure with an error text, not pass as an empty
  // drive.
  DriveTrack missing;
  EXPECT_FALSE(missing.Read(path + ".absent"));
  EXPECT_FALSE(missing.Error().empty());
}

}  // namespace
