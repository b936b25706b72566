// Short logs of today's receivers through a pseudo-terminal into the NMEA device: talkers of every
// satellite system, RMC sentences of NMEA 2.3 and 4.1, and a receiver that reports each fix twice.
// Each record is checked against the values its sentences carry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "devices/position/NmeaGpsDevice.h"
#include "support/NmeaFeeder.h"
#include "support/NmeaText.h"

namespace {

// What one record must hold. NaN: the field is not valid; -1: satellites or altitude not valid.
struct Want {
  int hour, minute, second;
  int status;
  double latitude, longitude;
  double knots, course;
  int day, month, year;
  int satellites, altitude;
};

const double kNone = std::nan("");
constexpr int kFix = PositionRecord::kValidFix;
constexpr int kNoFix = PositionRecord::kNoFix;

double Degrees(int whole, double minutes) { return whole + minutes / 60.0; }

void ExpectRecords(const std::vector<std::string>& bodies, const std::vector<Want>& wanted) {
  std::vector<std::string> lines;
  for (const std::string& body : bodies) lines.push_back(Sentence(body));
  const std::vector<PositionRecord> records = PlayThroughNmeaDevice(lines);
  ASSERT_EQ(records.size(), wanted.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const PositionRecord& r = records[i];
    const Want& w = wanted[i];
    SCOPED_TRACE(::testing::Message() << "record " << i << ": " << r);
    EXPECT_EQ(r.utc.hour, w.hour);
    EXPECT_EQ(r.utc.minute, w.minute);
    EXPECT_EQ(r.utc.second, w.second);
    EXPECT_EQ(r.fixStatus, w.status);
    EXPECT_EQ(r.latitudeValid != 0, !std::isnan(w.latitude));
    if (!std::isnan(w.latitude)) {
      EXPECT_NEAR(r.latitude, w.latitude, 1e-9);
    }
    EXPECT_EQ(r.longitudeValid != 0, !std::isnan(w.longitude));
    if (!std::isnan(w.longitude)) {
      EXPECT_NEAR(r.longitude, w.longitude, 1e-9);
    }
    ASSERT_TRUE(r.speedValid && r.courseValid);
    EXPECT_NEAR(r.speed, w.knots * 1.852, 1e-9);
    EXPECT_NEAR(r.course, w.course, 1e-9);
    EXPECT_EQ(r.utc.day, w.day);
    EXPECT_EQ(r.utc.month, w.month);
    EXPECT_EQ(r.utc.year, w.year);
    EXPECT_EQ(r.dateValid != 0, w.year >= 2005);
    EXPECT_EQ(r.satellitesValid != 0, w.satellites >= 0);
    if (w.satellites >= 0) {
      EXPECT_EQ(r.satellites, w.satellites);
    }
    EXPECT_EQ(r.altitudeValid != 0, w.altitude >= 0);
    if (w.altitude >= 0) {
      EXPECT_EQ(r.altitude, w.altitude);
    }
  }
}

TEST(NmeaReceiverKindsTest, UbloxEightWithCombinedTalkersAndNmea41) {
  // RMC first in each second, so every record carries the previous second's GGA; the RMC has the
  // mode indicator and the navigational status ("V": no integrity information, not a lost fix).
  ExpectRecords(
      {
          "GNRMC,101529.00,V,,,,,,,010524,,,N,V",
          "GNVTG,,,,,,,,,N",
          "GNGGA,101529.00,,,,,0,00,99.99,,,,,,",
          "GNGSA,A,1,,,,,,,,,,,,,99.99,99.99,99.99,1",
          "GPGSV,1,1,00,1",
          "GNGLL,,,,,101529.00,V,N",
          "GNRMC,101530.00,A,5333.4500,N,01315.9000,E,12.4,87.5,010524,,,A,V",
          "GNVTG,87.5,T,,M,12.4,N,23.0,K,A",
          "GNGGA,101530.00,5333.4500,N,01315.9000,E,1,11,0.92,17.3,M,38.1,M,,",
          "GNGSA,A,3,05,13,15,18,24,,,,,,,,1.64,0.92,1.36,1",
          "GNGSA,A,3,66,67,75,76,82,83,,,,,,,1.64,0.92,1.36,2",
          "GLGSV,2,1,06,66,41,118,35,67,52,203,40,75,21,031,30,76,58,067,42,2",
          "GNGLL,5333.4500,N,01315.9000,E,101530.00,A,A",
          "GNTXT,01,01,02,u-blox AG - www.u-blox.com",
          "GNRMC,101531.00,A,5333.4561,N,01315.9172,E,12.6,88.1,010524,,,A,V",
          "GNGGA,101531.00,5333.4561,N,01315.9172,E,1,12,0.90,17.6,M,38.1,M,,",
          "GNRMC,101532.00,A,5333.4622,N,01315.9346,E,12.7,88.4,010524,,,D,S",
      },
      {
          {10, 15, 29, kNoFix, kNone, kNone, 0.0, 0.0, 1, 5, 2024, -1, -1},
          {10, 15, 30, kFix, Degrees(53, 33.45), Degrees(13, 15.9), 12.4, 87.5, 1, 5, 2024, 0, 0},
          {10, 15, 31, kFix, Degrees(53, 33.4561), Degrees(13, 15.9172), 12.6, 88.1, 1, 5, 2024, 11, 17},
          {10, 15, 32, kFix, Degrees(53, 33.4622), Degrees(13, 15.9346), 12.7, 88.4, 1, 5, 2024, 12, 17},
      });
}

TEST(NmeaReceiverKindsTest, GlonassOnlyReceiver) {
  // NMEA 2.3: GGA before RMC, RMC with the mode indicator; west of Greenwich.
  ExpectRecords(
      {
          "GLGGA,083015.000,5129.8400,N,00007.4600,W,1,07,1.2,45.4,M,46.9,M,,",
          "GLGSA,A,3,65,66,72,73,74,81,82,,,,,,2.1,1.2,1.7",
          "GLRMC,083015.000,A,5129.8400,N,00007.4600,W,0.13,309.62,120623,,,A",
          "GLGSV,2,1,07,65,32,045,38,66,60,110,41,72,14,320,29,73,55,280,44",
          "GLGGA,083016.000,5129.8391,N,00007.4612,W,1,07,1.2,45.9,M,46.9,M,,",
          "GLRMC,083016.000,A,5129.8391,N,00007.4612,W,0.20,41.10,120623,,,A",
      },
      {
          {8, 30, 15, kFix, Degrees(51, 29.84), -Degrees(0, 7.46), 0.13, 309.62, 12, 6, 2023, 7, 45},
          {8, 30, 16, kFix, Degrees(51, 29.8391), -Degrees(0, 7.4612), 0.20, 41.10, 12, 6, 2023, 7, 45},
      });
}

TEST(NmeaReceiverKindsTest, BeidouReceiverInTheSouthernHemisphere) {
  // "BD" and, since NMEA 4.11, "GB" both name BeiDou (this receiver's firmware changed its talker
  // while running). One RMC carries a malformed date: that record has no date, the next is whole.
  ExpectRecords(
      {
          "BDRMC,041200.00,A,3351.4500,S,15112.6000,E,35.0,181.3,050325,,,D",
          "BDGGA,041200.00,3351.4500,S,15112.6000,E,2,09,0.8,42.0,M,22.3,M,1.0,0000",
          "BDGSA,A,3,01,02,03,04,06,07,08,09,10,,,,1.5,0.8,1.2",
          "BDRMC,041201.00,A,3351.4598,S,15112.5998,E,35.2,181.0,2208-1,,,D",
          "GBGGA,041201.00,3351.4598,S,15112.5998,E,2,10,0.8,42.7,M,22.3,M,1.0,0000",
          "GBRMC,041202.00,A,3351.4696,S,15112.5996,E,35.1,180.8,050325,,,D,V",
      },
      {
          {4, 12, 0, kFix, -Degrees(33, 51.45), Degrees(151, 12.6), 35.0, 181.3, 5, 3, 2025, -1, -1},
          {4, 12, 1, kFix, -Degrees(33, 51.4598), Degrees(151, 12.5998), 35.2, 181.0, 22, 8, -1, 9, 42},
          {4, 12, 2, kFix, -Degrees(33, 51.4696), Degrees(151, 12.5996), 35.1, 180.8, 5, 3, 2025, 10, 42},
      });
}

TEST(NmeaReceiverKindsTest, ReceiverThatReportsEachFixAsGpsAndAsCombined) {
  // Each second: GPS alone (GP), then the combined solution (GN), GGA before RMC. One record per
  // fix, from the first whole RMC; when the GPS one lacks the fix or has a malformed field, the
  // combined one gives its record too.
  ExpectRecords(
      {
          // 13:28:20: both whole; the GP one counts.
          "GPGGA,132820.00,4134.4982,N,09345.0335,W,2,08,1.0,278.0,M,-31.4,M,7.6,0133",
          "GPRMC,132820.00,A,4134.4982,N,09345.0335,W,3.252,92.308,180320,11.5985,E,D",
          "GNGGA,132820.00,4134.4983,N,09345.0336,W,2,14,0.7,279.0,M,-31.4,M,7.6,0133",
          "GNRMC,132820.00,A,4134.4983,N,09345.0336,W,3.250,92.300,180320,11.5985,E,D",
          // 13:28:21: GPS alone has no fix, the combined solution has one.
          "GPGGA,132821.00,,,,,0,03,,,,,,,",
          "GPRMC,132821.00,V,,,,,0.0,0.0,180320,,,N",
          "GNGGA,132821.00,4134.4990,N,09345.0300,W,2,12,0.8,280.0,M,-31.4,M,7.6,0133",
          "GNRMC,132821.00,A,4134.4990,N,09345.0300,W,3.019,89.298,180320,11.5985,E,D",
          // 13:28:22: the GP sentence's date is malformed; the GN one is whole.
          "GPRMC,132822.00,A,4134.4997,N,09345.0265,W,0.963,69.197,1803-0,11.5985,E,D",
          "GNGGA,132822.00,4134.4997,N,09345.0265,W,2,13,0.8,281.0,M,-31.4,M,7.6,0133",
          "GNRMC,132822.00,A,4134.4997,N,09345.0265,W,0.963,69.197,180320,11.5985,E,D",
          // 13:28:23: no GP GGA; the GN GGA goes with the dropped GN RMC, not with 13:28:24.
          "GPRMC,132823.00,A,4134.5004,N,09345.0230,W,1.895,8.248,180320,11.5985,E,D",
          "GNGGA,132823.00,4134.5004,N,09345.0230,W,2,13,0.8,281.5,M,-31.4,M,7.6,0133",
          "GNRMC,132823.00,A,4134.5004,N,09345.0230,W,1.895,8.248,180320,11.5985,E,D",
          "GPRMC,132824.00,A,4134.5011,N,09345.0195,W,1.881,281.754,180320,11.5985,E,D",
      },
      {
          {13, 28, 20, kFix, Degrees(41, 34.4982), -Degrees(93, 45.0335), 3.252, 92.308, 18, 3, 2020, 8, 278},
          {13, 28, 21, kNoFix, kNone, kNone, 0.0, 0.0, 18, 3, 2020, 3, 0},
          {13, 28, 21, kFix, Degrees(41, 34.4990), -Degrees(93, 45.0300), 3.019, 89.298, 18, 3, 2020, 12, 280},
          {13, 28, 22, kFix, Degrees(41, 34.4997), -Degrees(93, 45.0265), 0.963, 69.197, 18, 3, -1, -1, -1},
          {13, 28, 22, kFix, Degrees(41, 34.4997), -Degrees(93, 45.0265), 0.963, 69.197, 18, 3, 2020, 13, 281},
          {13, 28, 23, kFix, Degrees(41, 34.5004), -Degrees(93, 45.0230), 1.895, 8.248, 18, 3, 2020, -1, -1},
          {13, 28, 24, kFix, Degrees(41, 34.5011), -Degrees(93, 45.0195), 1.881, 281.754, 18, 3, 2020, -1, -1},
      });
}

}  // namespace
