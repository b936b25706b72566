// The record and the NMEA device's sentence parsing and line assembly, without a stream.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "devices/position/NmeaGpsDevice.h"
#include "support/NmeaText.h"

namespace {

// Works on bare PositionRecord objects with no device involved: first the state after
// construction, then how the speed drives movingState, then assignment.
TEST(PositionRecordTest, ConstructionAndMovingState) {
  const PositionRecord fresh;
  EXPECT_EQ(fresh.fixStatus, PositionRecord::kNoFix);
  // One sum covers all ten flags. A zero total means that none is set, which holds as long as no
  // flag can be negative.
  EXPECT_EQ(fresh.latitudeValid + fresh.longitudeValid + fresh.courseValid + fresh.speedValid +
                fresh.satellitesValid + fresh.altitudeValid + fresh.signalQualityValid + fresh.hdopValid +
                fresh.simulated + fresh.dateValid,
            0);
  // 0 is the state without a valid speed, and ClearSpeed below must lead back to it.
  EXPECT_EQ(fresh.movingState, 0);
  EXPECT_FALSE(fresh.utc.IsSet());
  EXPECT_EQ(fresh.utc.hour, -1);

  // Expected moving state for a speed in km/h: 1 from 6.0 upwards, 2 below. 6.0 itself already
  // counts as moving, 5.99 does not, and a known speed of 0.0 gives 2, not the 0 of an unset
  // speed.
  struct Case {
    double kmh;
    int moving;
  };
  for (const Case& c : {Case{6.0, 1}, Case{5.99, 2}, Case{0.0, 2}, Case{120.0, 1}}) {
    PositionRecord record;
    record.SetSpeed(c.kmh);
    EXPECT_EQ(record.movingState, c.moving) << c.kmh;
    EXPECT_TRUE(record.speedValid);
    record.ClearSpeed();
    EXPECT_EQ(record.movingState, 0);
  }
  PositionRecord copy;
  PositionRecord source;
  source.utc.year = 2024;
  source.latitude = 53.5;
  copy = source;
  EXPECT_EQ(copy.utc.year, 2024);
  EXPECT_EQ(copy.latitude, 53.5);
}

// Parses one line (given without "$" and checksum unless it starts with "$").
struct Parsed {
  // What ParseSentence returned: true when the sentence yielded a record. That is not the same as
  // a position, since an RMC with status V returns true with fixStatus kNoFix.
  bool fix = false;
  // Starts out fresh for each parsed line, so values from an earlier sentence can get in here only
  // through the device.
  PositionRecord record;
};

// GoogleTest builds a new fixture for each test, so device_ starts without history. Within one
// test it keeps its state between Parse calls: the GGA values waiting for an RMC and the fix last
// reported. The order of the Parse calls is therefore part of each test.
class NmeaSentenceTest : public ::testing::Test {
 protected:
  // Text that starts with "$" goes in untouched, which lets a test supply a missing or wrong
  // checksum. Other text is wrapped by Sentence first.
  Parsed Parse(const std::string& text) {
    std::string line = text[0] == '$' ? text : Sentence(text);
    // The parser gets a writable copy that ends in a zero byte. The copy lasts only until this
    // method returns.
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back(0);
    Parsed out;
    out.fix = device_.ParseSentence(out.record, buffer.data());
    return out;
  }
  NmeaGpsDevice device_;
};

// Empty fields are not all treated alike: an empty position is not valid, while empty speed and
// course count as a valid 0.0.
TEST_F(NmeaSentenceTest, TheEdgeCasesOfTheRmcAndGga) {
  // 13 fields, status V, empty position, speed and course, date for 23 March, year digits 94.
  Parsed v = Parse("GPRMC,123519,V,,,,,,,230394,,,N");
  ASSERT_TRUE(v.fix);
  EXPECT_EQ(v.record.fixStatus, PositionRecord::kNoFix);
  EXPECT_FALSE(v.record.latitudeValid);
  EXPECT_FALSE(v.record.longitudeValid);
  EXPECT_TRUE(v.record.speedValid);
  EXPECT_EQ(v.record.speed, 0.0);
  // The empty speed field was read as 0.0 km/h, so the state is 2 and not 0.
  EXPECT_EQ(v.record.movingState, 2);
  EXPECT_TRUE(v.record.courseValid);
  EXPECT_EQ(v.record.course, 0.0);
  EXPECT_EQ(v.record.utc.hour, 12);
  EXPECT_EQ(v.record.utc.minute, 35);
  EXPECT_EQ(v.record.utc.second, 19);
  EXPECT_EQ(v.record.utc.day, 23);
  EXPECT_EQ(v.record.utc.month, 3);
  // The two year digits are added to 2000 with no switch to the 1900s, so 94 gives 2094, and that
  // date passes as valid.
  EXPECT_EQ(v.record.utc.year, 2094);
  EXPECT_TRUE(v.record.dateValid);

  // GGA, RMC, RMC: the second RMC has no GGA values; quality from the satellites.
  struct Case {
    const char* satellites;
    int quality;
  };
  // The expected quality is 14 per satellite below seven: 3 gives 42 and 6 gives 84. From seven on
  // it is 100, although 7 times 14 would be 98. Each round reuses the same two RMC times, which
  // works because one talker may repeat a time.
  for (const Case& c : {Case{"08", 100}, Case{"3", 42}, Case{"0", 0}, Case{"6", 84}, Case{"7", 100}}) {
    SCOPED_TRACE(c.satellites);
    // A GGA never yields a record itself; its values wait for the next RMC. That RMC is one second
    // later here and still takes them, so the order of the sentences joins the two, not their
    // times.
    EXPECT_FALSE(Parse(std::string("GPGGA,123519,4807.038,N,01131.000,E,1,") + c.satellites +
                       ",0.9,545.4,M,46.9,M,,")
                     .fix);
    Parsed first = Parse("GPRMC,123520,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
    ASSERT_TRUE(first.fix);
    EXPECT_TRUE(first.record.satellitesValid);
    EXPECT_EQ(first.record.satellites, std::atoi(c.satellites));
    EXPECT_EQ(first.record.signalQuality, c.quality);
    EXPECT_TRUE(first.record.signalQualityValid);
    EXPECT_FLOAT_EQ(first.record.hdop, 0.9f);
    EXPECT_EQ(first.record.altitude, 545.0) << "whole metres";
    EXPECT_TRUE(first.record.altitudeValid);
    // The first RMC used up the held GGA values. Without that, this record would show satellites
    // and altitude of an older fix.
    Parsed second = Parse("GPRMC,123521,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
    ASSERT_TRUE(second.fix);
    EXPECT_FALSE(second.record.satellitesValid || second.record.hdopValid || second.record.altitudeValid ||
                 second.record.signalQualityValid);
  }
}

TEST_F(NmeaSentenceTest, FieldCountsHemispheresAndValues) {
  // Twelve fields, counting the sentence name as the first. The cases below append to it to reach
  // 14 and 15.
  const std::string rmc12 = "GPRMC,081836,A,3751.6500,S,14507.3600,E,000.0,360.0,130998,011.3,E";
  struct Case {
    const char* name;
    std::string line;
    bool fix;
    double latitude;   // NaN: not valid
    double longitude;  // NaN: not valid
  };
  // NaN compares unequal even to itself, so the checks below use std::isnan to find out whether a
  // coordinate is expected.
  const double none = std::nan("");
  // An RMC of 12 to 14 fields is accepted, one of 11 or 15 rejected as a whole. A bad hemisphere
  // or a value out of range costs only that coordinate, and the record still comes. Coordinates
  // are degrees followed by minutes: 3751.6500 with S is -(37 + 51.65 / 60), about -37.8608, while
  // 9130.0000 is 91.5 degrees and 18030.0000 is 180.5, both beyond the limits.
  const Case cases[] = {
      {"12 fields, south and east", rmc12, true, -(37 + 51.65 / 60), 145 + 7.36 / 60},
      {"13 fields, north and west", "GPRMC,081836,A,3751.6500,N,14507.3600,W,000.0,360.0,130998,011.3,E,A", true,
       37 + 51.65 / 60, -(145 + 7.36 / 60)},
      {"14 fields: mode and navigational status", rmc12 + ",A,S", true, -(37 + 51.65 / 60), 145 + 7.36 / 60},
      {"15 fields", rmc12 + ",A,S,X", false, none, none},
      {"11 fields", "GPRMC,081836,A,3751.6500,S,14507.3600,E,000.0,360.0,130998,011.3", false, none, none},
      {"hemisphere of two letters", "GPRMC,081836,A,3751.6500,NS,14507.3600,E,0,0,130998,,", true, none,
       145 + 7.36 / 60},
      {"unknown hemisphere", "GPRMC,081836,A,3751.6500,X,14507.3600,Q,0,0,130998,,", true, none, none},
      {"latitude beyond 90", "GPRMC,081836,A,9130.0000,N,18030.0000,E,0,0,130998,,", true, none, none},
      {"lower-case sentence name", "GPrmc,081836,A,3751.6500,S,14507.3600,E,0,0,130998,,", false, none, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parsed p = Parse(c.line);
    EXPECT_EQ(p.fix, c.fix);
    if (!c.fix) continue;
    EXPECT_EQ(p.record.latitudeValid != 0, !std::isnan(c.latitude));
    if (!std::isnan(c.latitude)) {
      EXPECT_NEAR(p.record.latitude, c.latitude, 1e-9);
    }
    EXPECT_EQ(p.record.longitudeValid != 0, !std::isnan(c.longitude));
    if (!std::isnan(c.longitude)) {
      EXPECT_NEAR(p.record.longitude, c.longitude, 1e-9);
    }
  }
  // A GGA of another field count holds nothing.
  EXPECT_FALSE(Parse("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,").fix);
  // The GGA just before had 14 fields instead of 15. If the device had held its values, this RMC
  // would carry satellites.
  EXPECT_FALSE(Parse(rmc12).record.satellitesValid);
  // Speed in knots becomes km/h; the moving threshold is 6 km/h.
  Parsed moving = Parse("GPRMC,081836,A,3751.6500,S,14507.3600,E,10.5,045.0,130998,,");
  // 10.5 knots are 19.446 km/h, well above the threshold, hence moving state 1 below.
  EXPECT_NEAR(moving.record.speed, 10.5 * 1.852, 1e-9);
  EXPECT_EQ(moving.record.movingState, 1);
  EXPECT_EQ(moving.record.course, 45.0);
}

TEST_F(NmeaSentenceTest, EverySatelliteSystemsTalkerUnderTheSameRules) {
  // A GGA of one talker, then an RMC of NMEA 4.1 (mode indicator, navigational status "V") of
  // another: a valid fix with the GGA's values.
  // Each pair is a fix of its own second.
  const char* talkers[] = {"GP", "GN", "GL", "GA", "GB", "BD", "GQ"};
  // Gives each of the 49 talker pairs its own time, from 101510.00 to 101558.00. With a shared
  // time, an RMC from another talker than the one before would be dropped as a repeat. An eighth
  // talker would make 64 pairs and push the seconds past 59.
  int second = 0;
  for (const char* gga : talkers) {
    for (const char* rmc : talkers) {
      SCOPED_TRACE(std::string(gga) + "GGA then " + rmc + "RMC");
      const std::string time = "1015" + std::to_string(10 + second++) + ".00";
      EXPECT_FALSE(Parse(std::string(gga) + "GGA," + time + ",5333.4500,N,01315.9000,E,1,11,0.92,17.3,M,38.1,M,,").fix);
      Parsed p = Parse(std::string(rmc) + "RMC," + time + ",A,5333.4500,N,01315.9000,E,12.4,87.5,010524,,,A,V");
      ASSERT_TRUE(p.fix);
      EXPECT_EQ(p.record.fixStatus, PositionRecord::kValidFix);
      EXPECT_NEAR(p.record.latitude, 53 + 33.45 / 60, 1e-9);
      EXPECT_NEAR(p.record.longitude, 13 + 15.9 / 60, 1e-9);
      EXPECT_EQ(p.record.satellites, 11);
      EXPECT_EQ(p.record.altitude, 17.0);
      EXPECT_EQ(p.record.utc.year, 2024);
    }
  }
  // Talkers of no satellite system, and names that only look like one.
  for (const char* name : {"GXRMC", "IIRMC", "PGRMC", "gnRMC", "GNRMCX", "GNrmc", "GNRM", "GNVTG"}) {
    SCOPED_TRACE(name);
    // The fields after the name are well formed and 13 in number, so only the name can be the
    // reason for the rejection.
    EXPECT_FALSE(Parse(std::string(name) + ",101530.00,A,5333.4500,N,01315.9000,E,12.4,87.5,010524,,,A").fix);
  }
  Parse("GXGGA,101530.00,5333.4500,N,01315.9000,E,1,11,0.92,17.3,M,38.1,M,,");
  // The GGA from the unknown talker must not have been held, or its 11 satellites would turn up
  // here.
  EXPECT_FALSE(Parse("GNRMC,101531.00,A,5333.4500,N,01315.9000,E,12.4,87.5,010524,,,A").record.satellitesValid);
}

// An RMC is dropped when a different talker has already reported a whole fix with the same time
// and date. The latitude plays no part: 4134.4982 and 4134.4983 at one time are still one fix.
TEST_F(NmeaSentenceTest, OneRecordPerFixWhenTwoTalkersReportIt) {
  // RMC sentences in a row, each with its talker, time, status, latitude and date.
  struct Rmc {
    const char* talker;
    const char* time;
    const char* status;
    const char* latitude;
    const char* date;
    // Whether this sentence must yield a record; false marks the dropped repeat.
    bool fix;
  };
  struct Case {
    const char* name;
    std::vector<Rmc> sentences;
  };
  // Only a whole RMC blocks the other talkers. One with status V, a malformed latitude or date, or
  // no time yields its own record but leaves the way open. In the malformed latitude case GP and
  // then GN both give records, and GL is dropped because GN was whole.
  const Case cases[] = {
      {"GP then GN of one fix",
       {{"GP", "132820.60", "A", "4134.4982", "180320", true},
        {"GN", "132820.60", "A", "4134.4983", "180320", false}}},
      {"GN then GP, then GL of the same fix",
       {{"GN", "132820", "A", "4134.4982", "180320", true},
        {"GP", "132820", "A", "4134.4982", "180320", false},
        {"GL", "132820", "A", "4134.4982", "180320", false}}},
      {"one talker twice: both, as ever",
       {{"GP", "132820", "A", "4134.4982", "180320", true},
        {"GP", "132820", "A", "4134.4982", "180320", true}}},
      {"GP and GN of successive fixes",
       {{"GP", "132820", "A", "4134.4982", "180320", true},
        {"GN", "132821", "A", "4134.4982", "180320", true},
        {"GP", "132822", "A", "4134.4982", "180320", true}}},
      {"another date",
       {{"GP", "132820", "A", "4134.4982", "180320", true},
        {"GN", "132820", "A", "4134.4982", "190320", true}}},
      {"GPS alone without a fix, the combined one with it",
       {{"GP", "132820", "V", "", "180320", true},
        {"GN", "132820", "A", "4134.4982", "180320", true}}},
      {"malformed latitude first",
       {{"GP", "132820", "A", "4134.49x2", "180320", true},
        {"GN", "132820", "A", "4134.4982", "180320", true},
        {"GL", "132820", "A", "4134.4982", "180320", false}}},
      {"malformed date first",
       {{"GP", "132820", "A", "4134.4982", "1803-0", true},
        {"GN", "132820", "A", "4134.4982", "180320", true}}},
      {"no time",
       {{"GP", "", "A", "4134.4982", "180320", true},
        {"GN", "", "A", "4134.4982", "180320", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new device for each case, because most cases start at 132820 and the fix remembered from
    // the case before could make their first sentence look like a repeat.
    NmeaGpsDevice fresh;
    for (const Rmc& r : c.sentences) {
      std::string line = Sentence(std::string(r.talker) + "RMC," + r.time + "," + r.status + "," + r.latitude +
                                  ",N,09345.0335,W,3.252,92.308," + r.date + ",11.5985,E,D");
      std::vector<char> buffer(line.begin(), line.end());
      buffer.push_back(0);
      PositionRecord record;
      EXPECT_EQ(fresh.ParseSentence(record, buffer.data()), r.fix) << r.talker << " " << r.time;
    }
  }
  // GGA values held for a repeated fix go with it, not with the next fix.
  Parse("GPGGA,132820,4134.4982,N,09345.0335,W,2,09,1.0,278.0,M,-31.4,M,7.6,0133");
  EXPECT_EQ(Parse("GPRMC,132820,A,4134.4982,N,09345.0335,W,3.2,92.3,180320,,,D").record.satellites, 9);
  Parse("GNGGA,132820,4134.4982,N,09345.0335,W,2,14,1.0,278.0,M,-31.4,M,7.6,0133");
  // Dropping this repeat must also discard the GGA held for it, with its 14 satellites. The next
  // line checks that they do not move on to 13:28:21.
  EXPECT_FALSE(Parse("GNRMC,132820,A,4134.4982,N,09345.0335,W,3.2,92.3,180320,,,D").fix);
  EXPECT_FALSE(Parse("GPRMC,132821,A,4134.4982,N,09345.0335,W,3.2,92.3,180320,,,D").record.satellitesValid);
}

TEST_F(NmeaSentenceTest, NumbersFromOutsideNeverBecomeValidNonsense) {
  // Each hostile text in each numeric field: the field is not valid (or, for the held GGA values,
  // not held), nothing is infinite or NaN, and the rest of the sentence still counts.
  const char* hostile[] = {"nan", "inf", "-inf", "1e999", "99999999999999999999999", "0x1p9", "12abc"};
  // Several of these texts get past a plain strtod: "nan" and "inf" are accepted, "1e999"
  // overflows to infinity, "0x1p9" is hexadecimal for 512, and "12abc" stops after 12. The long
  // row of nines is finite but far out of range.
  for (const char* h : hostile) {
    SCOPED_TRACE(h);
    const std::string t(h);
    Parsed lat = Parse("GPRMC,081836,A," + t + ",N,14507.3600,E,1,2,130998,,");
    EXPECT_FALSE(lat.record.latitudeValid);
    EXPECT_TRUE(lat.record.longitudeValid);
    Parsed lon = Parse("GPRMC,081836,A,3751.6500,S," + t + ",W,1,2,130998,,");
    EXPECT_FALSE(lon.record.longitudeValid);
    EXPECT_TRUE(lon.record.latitudeValid);
    Parsed speed = Parse("GPRMC,081836,A,3751.6500,S,14507.3600,E," + t + ",2,130998,,");
    EXPECT_FALSE(speed.record.speedValid);
    // A rejected speed leaves the state at 0, unlike an empty speed field, which counts as
    // standing still.
    EXPECT_EQ(speed.record.movingState, 0);
    EXPECT_TRUE(speed.record.courseValid);
    Parsed course = Parse("GPRMC,081836,A,3751.6500,S,14507.3600,E,1,"  + t + ",130998,,");
    EXPECT_FALSE(course.record.courseValid);
    // Fields are counted from 0 at the sentence name: 7 is satellites, 8 is hdop, 9 is altitude.
    // Each round spoils one of them and keeps the other two good, so the checks show that one bad
    // field does not take its neighbours with it.
    for (int field = 7; field <= 9; ++field) {
      std::string values[3] = {"08", "0.9", "545.4"};
      values[field - 7] = t;
      Parse("GPGGA,123519,4807.038,N,01131.000,E,1," + values[0] + "," + values[1] + "," + values[2] + ",M,46.9,M,,");
      Parsed after = Parse("GPRMC,123520,A,4807.038,N,01131.000,E,0,0,230394,,");
      EXPECT_EQ(after.record.satellitesValid != 0, field != 7) << field;
      EXPECT_EQ(after.record.hdopValid != 0, field != 8) << field;
      EXPECT_EQ(after.record.altitudeValid != 0, field != 9) << field;
      // The numbers must be finite even where their valid flag is off, so code that reads a field
      // without looking at the flag gets no NaN or infinity.
      for (double v : {after.record.latitude, after.record.speed, after.record.course, after.record.altitude,
                       static_cast<double>(after.record.hdop)}) {
        EXPECT_TRUE(std::isfinite(v));
      }
    }
  }
  // Negative degrees (a broken receiver) are read as written, within the limits.
  Parsed negative = Parse("GPRMC,081836,A,-3751.6500,N,14507.3600,E,0,0,130998,,");
  EXPECT_TRUE(negative.record.latitudeValid);
  // The sign applies to degrees and minutes together: the result is -37.8608, not -37 plus 0.8608.
  EXPECT_NEAR(negative.record.latitude, -(37 + 51.65 / 60), 1e-9);
}

TEST_F(NmeaSentenceTest, DatesAndChecksums) {
  struct DateCase {
    const char* date;
    bool valid;
    // -1 stands for a part that could not be read.
    int day, month, year;
  };
  // A date needs a real calendar day and a year from 2005 on. 29 February 2004 did exist and fails
  // only on the year; 2005 had no such day; 2008 passes. Parts are kept even when the date is not
  // valid: "13a998" loses just the month, while seven digits or an empty field give no parts at
  // all.
  const DateCase dates[] = {
      {"130998", true, 13, 9, 2098}, {"010105", true, 1, 1, 2005}, {"311204", false, 31, 12, 2004},
      {"000070", false, 0, 0, 2070}, {"310405", false, 31, 4, 2005}, {"290205", false, 29, 2, 2005},
      {"290204", false, 29, 2, 2004}, {"290208", true, 29, 2, 2008},  {"1309988", false, -1, -1, -1},
      {"", false, -1, -1, -1},       {"13a998", false, 13, -1, 2098},
  };
  for (const DateCase& c : dates) {
    SCOPED_TRACE(c.date);
    Parsed p = Parse(std::string("GPRMC,081836,A,3751.6500,S,14507.3600,E,0,0,") + c.date + ",,");
    // A bad date does not cost the record, only its dateValid flag.
    ASSERT_TRUE(p.fix);
    EXPECT_EQ(p.record.dateValid != 0, c.valid);
    EXPECT_EQ(p.record.utc.day, c.day);
    EXPECT_EQ(p.record.utc.month, c.month);
    EXPECT_EQ(p.record.utc.year, c.year);
  }

  const std::string body = "GPRMC,081836,A,3751.6500,S,14507.3600,E,000.0,360.0,130998,011.3,E";
  const std::string good = Sentence(body);  // "*hh" in upper case
  std::string lower = good;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  lower.replace(0, body.size() + 1, "$" + body);  // only the checksum in lower case
  std::string wrong = good;
  // '0' turns into '1' and anything else into '0', so the changed line is certain to differ from
  // the good one.
  wrong[wrong.size() - 3] = wrong[wrong.size() - 3] == '0' ? '1' : '0';
  struct ChecksumCase {
    const char* name;
    std::string line;
    bool fix;
  };
  // The checksum may be left out, but once a "*" is there it must have both digits and match. The
  // lines start with "$", so Parse passes them on as they are.
  const ChecksumCase sums[] = {
      {"matching", good, true},
      {"matching in lower case", lower, true},
      {"wrong", wrong, false},
      {"one digit", "$" + body + "*4\r\n", false},
      {"no checksum", "$" + body + "\r\n", true},
  };
  for (const ChecksumCase& c : sums) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Parse(c.line).fix, c.fix);
  }
}

TEST_F(NmeaSentenceTest, LinesAreAssembledByteByByte) {
  // Sentences split anywhere, a line of 120 bytes in between (dropped), a GGA before the RMC.
  const std::string stream = Sentence("GPGGA,123519,4807.038,N,01131.000,E,1,05,0.9,545.4,M,46.9,M,,") +
                             "$GPGSV," + std::string(112, '9') + "\r\n" +
                             Sentence("GPRMC,123520,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W") +
                             "garbage of 131 bytes" + std::string(110, 'x') + "\n" +
                             Sentence("GPRMC,123521,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
  std::vector<PositionRecord> records;
  PositionRecord record;
  // One byte at a time is the finest possible split, so the device has to keep the partial line
  // between calls. The garbage has no "$" and ends in a bare "\n", and the RMC right after it must
  // still be read.
  for (char c : stream) {
    if (device_.TakeByte(c, record)) {
      records.push_back(record);
      // The same object is passed in for each byte, so it is reset after a hit; otherwise values
      // of the first record could show up in the second.
      record = PositionRecord();
    }
  }
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].utc.second, 20);
  EXPECT_EQ(records[0].satellites, 5) << "the long line did not disturb the held GGA";
  EXPECT_EQ(records[1].utc.second, 21);
}

}  // namespace
