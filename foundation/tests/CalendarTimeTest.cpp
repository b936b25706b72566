/*
 * Checks calendar arithmetic: weekdays, leap years, seconds since 1970, daylight-saving rules, and
 * the device clock. The helpers build dates and three sample zones, which the conversion table
 * then runs through ApplyTimeZone just before and at their transitions. Biases are minutes to add
 * to local time to get UTC, so zones east of Greenwich have negative ones. Weekdays count from
 * Sunday as 0. The last test changes the clock and zone of the device and has to put both back.
 */
#include "foundation/CalendarTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "foundation/TimeZone.h"
#include "platform/SystemTime.h"
#include "platform/TestDeviceRoot.h"

namespace {

// Does not set dayOfWeek; a test that expects a weekday fills it in before comparing.
CalendarTime Make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  CalendarTime t;
  t.year = y;
  t.month = static_cast<std::int16_t>(mo);
  t.day = static_cast<std::int16_t>(d);
  t.hour = static_cast<std::int16_t>(h);
  t.minute = static_cast<std::int16_t>(mi);
  t.second = static_cast<std::int16_t>(s);
  return t;
}

// A day-in-month rule: occurrence n of weekday w in month m at h:00.
CalendarTime Rule(int m, int w, int n, int h) {
  // Year 0 marks a rule that recurs yearly, and the day field carries the occurrence instead of a
  // date. Occurrence 5 means the last such weekday, even in a month with only four.
  CalendarTime t = Make(0, m, n, h);
  t.dayOfWeek = static_cast<std::int16_t>(w);
  return t;
}

// Summer bias is -60 + -60 = -120, so 12:00 UTC becomes 14:00. Each transition hour is in the
// local time in force before it: 02:00 standard time in March and 03:00 daylight time in October
// are both 01:00 UTC.
TimeZoneRecord CentralEurope() {
  TimeZoneRecord z;
  z.baseBias = -60;
  z.standardBias = 0;
  z.daylightBias = -60;
  z.daylightTransition = Rule(3, 0, 5, 2);   // last Sunday of March, 02:00
  z.standardTransition = Rule(10, 0, 5, 3);  // last Sunday of October, 03:00
  return z;
}

// Here the two changes fall at different UTC hours: 02:00 standard time is 07:00 UTC in March,
// 02:00 daylight time is 06:00 UTC in November.
TimeZoneRecord UsEastern() {
  TimeZoneRecord z;
  z.baseBias = 300;
  z.daylightBias = -60;
  z.daylightTransition = Rule(3, 0, 2, 2);   // second Sunday of March
  z.standardTransition = Rule(11, 0, 1, 2);  // first Sunday of November
  return z;
}

// Daylight time begins later in the year than it ends, so it spans the new year. January must get
// 600 + 60 minutes, that is 11 hours, and July 10.
TimeZoneRecord Sydney() {
  TimeZoneRecord z;
  z.baseBias = -600;
  z.daylightBias = -60;
  z.daylightTransition = Rule(10, 0, 1, 2);  // first Sunday of October
  z.standardTransition = Rule(4, 0, 1, 3);   // first Sunday of April
  return z;
}

// The first of March shows the leap day: it is day 31 + 29 + 1 = 61 in 2008 but day 60 in 2007,
// and also in 1900 and 2100, which are no leap years.
TEST(CalendarTimeTest, DayOfWeekYearAndLeapYears) {
  struct Case {
    int y, m, d, dayOfWeek, dayOfYear;
  } cases[] = {
      {2007, 1, 1, 1, 1},   {2008, 3, 1, 6, 61},  {2007, 3, 1, 4, 60},   {2000, 12, 31, 0, 366},
      {1900, 3, 1, 4, 60},  {2100, 3, 1, 1, 60},  {1970, 1, 1, 4, 1},    {2026, 12, 12, 6, 346},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d);
    ce::SYSTEMTIME st{};
    st.wYear = static_cast<ce::WORD>(c.y);
    st.wMonth = static_cast<ce::WORD>(c.m);
    st.wDay = static_cast<ce::WORD>(c.d);
    EXPECT_EQ(CalendarTime::DayOfWeek(st), c.dayOfWeek);
    EXPECT_EQ(Make(c.y, c.m, c.d).DayOfYear(), c.dayOfYear);
  }
  // A month out of range gives day 0, which no real date has.
  EXPECT_EQ(Make(2007, 13, 1).DayOfYear(), 0);
  EXPECT_FALSE(CalendarTime::IsLeapYear(1900));
  EXPECT_TRUE(CalendarTime::IsLeapYear(2000));
  // The exception for full centuries does not reach back to 1500, which counts as a leap year as
  // in the Julian calendar.
  EXPECT_TRUE(CalendarTime::IsLeapYear(1500));
  EXPECT_FALSE(CalendarTime::IsLeapYear(2007));
}

// The count is unsigned, so the range runs to 4294967295, which is 2106-02-07 06:28:15, and does
// not end in 2038.
TEST(CalendarTimeTest, SecondsSince1970BothWays) {
  struct Case {
    std::uint32_t seconds;
    CalendarTime fields;
    int dayOfWeek;
  } cases[] = {
      {86400, Make(1970, 1, 2), 5},
      {1, Make(1970, 1, 1, 0, 0, 1), 4},
      {1199145599, Make(2007, 12, 31, 23, 59, 59), 1},
      {1204329600, Make(2008, 3, 1), 6},
      {4294967295u, Make(2106, 2, 7, 6, 28, 15), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    CalendarTime t;
    EXPECT_TRUE(t.SetFromSecondsSince1970(c.seconds));
    CalendarTime expected = c.fields;
    expected.dayOfWeek = static_cast<std::int16_t>(c.dayOfWeek);
    EXPECT_EQ(t, expected);
    // The way back works from fields in which no weekday was set, so the weekday is not needed for
    // it.
    EXPECT_EQ(c.fields.ToSecondsSince1970(), c.seconds);
    EXPECT_EQ(CalendarTime::FromSecondsConstruct(c.seconds), expected);
  }

  // A count of 0 means "no time", not the first second of 1970. The object starts with a real date
  // to show that its old fields are overwritten with -1.
  CalendarTime zero = Make(2007, 1, 1);
  EXPECT_FALSE(zero.SetFromSecondsSince1970(0));
  EXPECT_FALSE(zero.IsSet());
  EXPECT_EQ(zero.dayOfWeek, -1);
  EXPECT_EQ(zero.month, -1);
  EXPECT_EQ(zero.ToSecondsSince1970(), 0u);
  EXPECT_EQ(CalendarTime().ToSecondsSince1970(), 0u);
  // Impossible fields are refused, not carried over into the next month or day, and the result
  // differs from the 0 of an unset time.
  EXPECT_EQ(Make(2007, 2, 29).ToSecondsSince1970(), CalendarTime::kRejectedSeconds);
  EXPECT_EQ(Make(2007, 1, 1, 24).ToSecondsSince1970(), CalendarTime::kRejectedSeconds);
  CalendarTime noSecond = Make(2007, 1, 1);
  noSecond.second = -1;
  EXPECT_EQ(noSecond.ToSecondsSince1970(), CalendarTime::kRejectedSeconds);
}

// The rule is resolved in the year of the reference and, if that moment has passed, in the next.
// In March 2007 the Sundays are the 4th, 11th, 18th and 25th, so the second is the 11th and the
// last the 25th. Seen from July 2007, the second Sunday is that of 2008, the 9th. A moment equal
// to the reference has not passed.
TEST(CalendarTimeTest, TransitionRulesResolveToTheNthWeekday) {
  struct Case {
    const char* what;
    CalendarTime rule;
    CalendarTime reference;
    CalendarTime expected;
  } cases[] = {
      {"last Sunday of March", Rule(3, 0, 5, 2), Make(2007, 1, 15), Make(2007, 3, 25, 2)},
      {"last Sunday of October", Rule(10, 0, 5, 3), Make(2007, 7, 1), Make(2007, 10, 28, 3)},
      {"first Sunday of November", Rule(11, 0, 1, 2), Make(2007, 7, 1), Make(2007, 11, 4, 2)},
      {"second Sunday of March", Rule(3, 0, 2, 2), Make(2007, 1, 1), Make(2007, 3, 11, 2)},
      {"third Friday of June", Rule(6, 5, 3, 0), Make(2008, 1, 1), Make(2008, 6, 20)},
      {"fourth Thursday of November", Rule(11, 4, 4, 0), Make(2008, 1, 1), Make(2008, 11, 27)},
      {"last Sunday of February, leap year", Rule(2, 0, 5, 0), Make(2004, 1, 1), Make(2004, 2, 29)},
      {"passed: next year's second Sunday", Rule(3, 0, 2, 2), Make(2007, 7, 1), Make(2008, 3, 9, 2)},
      {"passed: next year's last Sunday", Rule(3, 0, 5, 2), Make(2007, 7, 1), Make(2008, 3, 30, 2)},
      {"at the reference itself", Rule(3, 0, 2, 2), Make(2007, 3, 11, 2), Make(2007, 3, 11, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CalendarTime expected = c.expected;
    expected.dayOfWeek = c.rule.dayOfWeek;
    EXPECT_EQ(ResolveTimeZoneTransition(c.rule, c.reference), expected);
  }
  // A rule with a year is a fixed date: it comes back unchanged, though it lies before the
  // reference.
  CalendarTime absolute = Make(2009, 4, 5, 3);
  EXPECT_EQ(ResolveTimeZoneTransition(absolute, Make(2010, 1, 1)), absolute);
}

// Mode 0 follows the rules of the zone, 1 forces daylight time and 2 standard time. At the end of
// daylight time a local hour occurs twice: in the US zone 05:59 UTC gives 01:59 and 06:00 UTC
// gives 01:00. A zone without rules stays on standard time even if it has a daylight bias.
TEST(CalendarTimeTest, UtcToLocalAcrossDaylightSavingTransitions) {
  struct Case {
    const char* what;
    TimeZoneRecord zone;
    int mode;
    CalendarTime utc;
    CalendarTime local;
  } cases[] = {
      {"CET summer", CentralEurope(), 0, Make(2007, 7, 1, 12), Make(2007, 7, 1, 14)},
      {"CET winter, next day", CentralEurope(), 0, Make(2007, 1, 15, 23, 30), Make(2007, 1, 16, 0, 30)},
      {"CET just before spring forward", CentralEurope(), 0, Make(2007, 3, 25, 0, 59), Make(2007, 3, 25, 1, 59)},
      {"CET at spring forward", CentralEurope(), 0, Make(2007, 3, 25, 1, 0), Make(2007, 3, 25, 3, 0)},
      {"CET just before fall back", CentralEurope(), 0, Make(2007, 10, 28, 0, 59), Make(2007, 10, 28, 2, 59)},
      {"CET at fall back", CentralEurope(), 0, Make(2007, 10, 28, 1, 0), Make(2007, 10, 28, 2, 0)},
      {"CET December", CentralEurope(), 0, Make(2007, 12, 31, 23, 0), Make(2008, 1, 1, 0, 0)},
      {"US before second Sunday", UsEastern(), 0, Make(2007, 3, 11, 6, 59), Make(2007, 3, 11, 1, 59)},
      {"US at second Sunday", UsEastern(), 0, Make(2007, 3, 11, 7, 0), Make(2007, 3, 11, 3, 0)},
      {"US before first Sunday of November", UsEastern(), 0, Make(2007, 11, 4, 5, 59), Make(2007, 11, 4, 1, 59)},
      {"US after first Sunday of November", UsEastern(), 0, Make(2007, 11, 4, 6, 0), Make(2007, 11, 4, 1, 0)},
      {"Sydney January is summer", Sydney(), 0, Make(2008, 1, 15, 0, 0), Make(2008, 1, 15, 11, 0)},
      {"Sydney July is winter", Sydney(), 0, Make(2008, 7, 15, 0, 0), Make(2008, 7, 15, 10, 0)},
      {"mode 1 forces daylight in January", CentralEurope(), 1, Make(2007, 1, 15, 12), Make(2007, 1, 15, 14)},
      {"mode 2 forces standard in July", CentralEurope(), 2, Make(2007, 7, 1, 12), Make(2007, 7, 1, 13)},
      {"zone without rules", TimeZoneRecord{-120, 0, -60, {}, {}}, 0, Make(2007, 7, 1, 12), Make(2007, 7, 1, 14)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CalendarTime t = c.utc;
    t.ApplyTimeZone(c.zone, c.mode);
    CalendarTime expected = c.local;
    ce::SYSTEMTIME st{};
    ASSERT_TRUE(expected.ToSystemTime(st));
    // The weekday is worked out from the local date, because a shift over midnight must change it:
    // Monday 23:00 UTC on 2007-12-31 is Tuesday in Central Europe.
    expected.dayOfWeek = static_cast<std::int16_t>(CalendarTime::DayOfWeek(st));
    EXPECT_EQ(t, expected);
  }
  // An unset time stays unset; the shift is not applied to its -1 fields.
  CalendarTime unset;
  unset.ApplyTimeZone(CentralEurope(), 0);
  EXPECT_FALSE(unset.IsSet());
}

TEST(CalendarTimeTest, LocalClockAndTimestamp) {
  ce::TestDeviceRoot root;  // the clock set here is that device's
  ce::TIME_ZONE_INFORMATION saved{};
  ce::GetTimeZoneInformation(&saved);
  ce::TIME_ZONE_INFORMATION zone{};
  zone.Bias = -120;  // two hours east of UTC, no daylight time
  ce::SetTimeZoneInformation(&zone);

  // Two seconds before midnight, so the clock may tick once during the test without changing the
  // year; the stamp check allows for that tick.
  CalendarTime wanted = Make(2007, 12, 31, 23, 59, 58);
  ASSERT_TRUE(wanted.SetLocalClock());
  CalendarTime now;
  now.SetToLocalNow();
  EXPECT_EQ(now.year, 2007);
  EXPECT_EQ(now.dayOfWeek, 1);
  // Exactly the 15 characters of the stamp and the terminating zero.
  char stamp[16];
  FormatLocalTimestamp(stamp, sizeof(stamp));
  EXPECT_TRUE(std::strcmp(stamp, "20071231_235958") == 0 || std::strcmp(stamp, "20071231_235959") == 0) << stamp;
  // The offset is in hours and positive to the east, the opposite sign of Bias.
  EXPECT_EQ(GetLocalHourOffset(), 2);
  // The buffer is too short for the stamp, so it is left as it was rather than filled with a cut
  // stamp.
  char small[8] = "keep";
  FormatLocalTimestamp(small, sizeof(small));
  EXPECT_STREQ(small, "keep");

  // The zone goes back before the clock is set again, since the same local time means another
  // moment in another zone.
  ce::SetTimeZoneInformation(&saved);
  // Back on the host's time for the tests that follow in this process.
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch).count();
  ASSERT_TRUE(CalendarTime::FromSecondsConstruct(static_cast<std::uint32_t>(seconds)).SetLocalClock());
}

}  // namespace
