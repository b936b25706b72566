/*
 * Checks a calendar time that is parsed from and written to compact text, validated, and converted
 * to seconds since 1970. The conversion leaves its result in a cache inside the object, marked by
 * cacheValid. Adding or subtracting seconds changes the calendar fields and must drop that mark,
 * assignment carries the cache along, and comparison looks at the calendar fields alone.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/DateTime.h"

namespace {

TEST(DateTimeTest, ParseAndFormat) {
  struct Case {
    const char* text;
    bool withSeparator;
    bool ok;
  } cases[] = {
      {"20061231235959", false, true},  {"20061231_235959", true, true}, {"20061231X235959", true, true},
      {"20061231235959", true, false},  {"20061231_235959", false, false}, {"2006123123595", false, false},
      {"", false, false},
  };
  // With the flag set, one extra character is expected between date and time, and any character
  // will do: both '_' and 'X' pass. The flag must match the text, or parsing fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DateTime t;
    EXPECT_EQ(t.Parse(c.text, c.withSeparator), c.ok);
    if (c.ok) {
      EXPECT_TRUE(t.Equals(DateTime(2006, 12, 31, 23, 59, 59))) << t;
    }
  }
  DateTime t;
  EXPECT_FALSE(t.Parse(nullptr, false));

  // The longer form needs all 16 bytes: 8 digits, the separator, 6 digits and the terminator.
  char text[16];
  DateTime(2008, 2, 9, 7, 5, 3).Format(text, false);
  EXPECT_STREQ(text, "20080209070503");
  DateTime(2008, 2, 9, 7, 5, 3).Format(text, true);
  EXPECT_STREQ(text, "20080209_070503");
  DateTime parsed("20080209_070503", true);
  EXPECT_TRUE(parsed.Equals(DateTime(2008, 2, 9, 7, 5, 3)));
}

TEST(DateTimeTest, Validity) {
  struct Case {
    DateTime t;
    bool valid;
  } cases[] = {
      {DateTime(1970, 1, 1, 0, 0, 0), true},    {DateTime(1969, 12, 31, 23, 59, 59), false},
      {DateTime(2008, 2, 29, 0, 0, 0), true},   {DateTime(2007, 2, 29, 0, 0, 0), false},
      {DateTime(2000, 2, 29, 0, 0, 0), true},   {DateTime(2100, 2, 29, 0, 0, 0), false},
      {DateTime(2006, 13, 1, 0, 0, 0), false},  {DateTime(2006, 0, 1, 0, 0, 0), false},
      {DateTime(2006, 4, 31, 0, 0, 0), false},  {DateTime(2006, 4, 30, 24, 0, 0), false},
      {DateTime(2006, 4, 30, 23, 60, 0), false}, {DateTime(2006, 4, 30, 23, 59, 60), false},
      {DateTime(2006, 4, 0, 0, 0, 0), false},
  };
  // The table covers both sides of each limit: the year 1970, leap days in 2000 and 2008 but not
  // in 2007 or 2100, 30-day April, and hour, minute and second one past their ends.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.t);
    EXPECT_EQ(c.t.IsValid(), c.valid);
  }
}

TEST(DateTimeTest, DayOfYearAndUnixSeconds) {
  struct Case {
    DateTime t;
    unsigned dayOfYear;
    std::uint32_t seconds;
  } cases[] = {
      {DateTime(2006, 1, 1, 0, 0, 0), 1, 1136073600},  {DateTime(2004, 3, 1, 0, 0, 0), 61, 1078099200},
      {DateTime(1970, 1, 1, 0, 0, 0), 1, 0},           {DateTime(2008, 12, 31, 23, 59, 59), 366, 1230767999},
      {DateTime(2026, 12, 12, 6, 30, 0), 346, 1797057000}, {DateTime(2000, 3, 1, 12, 0, 0), 61, 951912000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.t);
    // The table entry is const, while the conversion writes the cache, so it works on a copy.
    DateTime t = c.t;
    // Days count from 1: 1 March 2004 is 31 + 29 + 1 = 61.
    EXPECT_EQ(t.DayOfYear(), c.dayOfYear);
    EXPECT_EQ(t.ToUnixSeconds(), c.seconds);
    EXPECT_EQ(t.cacheValid, 1);
  }
  // Zero can mark an invalid date here because no real day of the year has that number.
  EXPECT_EQ(DateTime(2006, 13, 1, 0, 0, 0).DayOfYear(), 0);
  EXPECT_EQ(DateTime(2006, 2, 29, 0, 0, 0).DayOfYear(), 0);
  DateTime invalid(2006, 2, 30, 0, 0, 0);
  // Zero is also the correct result for 1970-01-01 00:00:00, so the return value alone does not
  // tell an invalid date from the epoch.
  EXPECT_EQ(invalid.ToUnixSeconds(), 0u);
}

TEST(DateTimeTest, AddAndSubtractSeconds) {
  struct Case {
    DateTime start;
    std::uint32_t add;
    DateTime result;
  } cases[] = {
      {DateTime(2008, 2, 28, 12, 0, 0), 86400, DateTime(2008, 2, 29, 12, 0, 0)},
      {DateTime(2007, 12, 31, 23, 59, 59), 1, DateTime(2008, 1, 1, 0, 0, 0)},
      {DateTime(2007, 2, 28, 23, 0, 0), 3600, DateTime(2007, 3, 1, 0, 0, 0)},
      {DateTime(2006, 1, 1, 0, 0, 0), 3 * 31536000u + 86400u, DateTime(2009, 1, 1, 0, 0, 0)},
      {DateTime(2006, 6, 15, 10, 20, 30), 0, DateTime(2006, 6, 15, 10, 20, 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << " + " << c.add);
    DateTime t = c.start;
    // Fills the cache first; otherwise the check for cacheValid 0 below could pass without
    // AddSeconds having cleared anything.
    t.ToUnixSeconds();
    ASSERT_TRUE(t.AddSeconds(c.add));
    EXPECT_TRUE(t.Equals(c.result)) << t;
    EXPECT_EQ(t.cacheValid, 0);
    DateTime start = c.start;
    // Recomputes from the changed fields. The longest case adds 3 * 365 + 1 = 1096 days, which
    // crosses the leap year 2008 and lands on 1 January 2009.
    EXPECT_EQ(t.ToUnixSeconds(), start.ToUnixSeconds() + c.add);
    ASSERT_TRUE(t.SubtractSeconds(c.add));
    EXPECT_TRUE(t.Equals(c.start)) << t;
  }
  DateTime invalid(2006, 2, 30, 0, 0, 0);
  EXPECT_FALSE(invalid.AddSeconds(1));
  EXPECT_FALSE(invalid.SubtractSeconds(1));

  DateTime early(1970, 1, 1, 0, 0, 10);
  // Ten seconds after the epoch, taking away 11 would fall below zero. The call refuses and leaves
  // the time as it was, while taking away 10 reaches the epoch exactly.
  EXPECT_FALSE(early.SubtractSeconds(11));
  EXPECT_TRUE(early.Equals(DateTime(1970, 1, 1, 0, 0, 10)));
  EXPECT_TRUE(early.SubtractSeconds(10));
  EXPECT_TRUE(early.Equals(DateTime(1970, 1, 1, 0, 0, 0)));
}

TEST(DateTimeTest, CompareAndCopy) {
  DateTime a(2006, 5, 1, 10, 0, 0);
  a.ToUnixSeconds();
  DateTime b;
  b.Assign(a);
  EXPECT_EQ(b.unixSeconds, a.unixSeconds);
  EXPECT_EQ(b.cacheValid, 1);
  EXPECT_TRUE(b.Equals(a));
  // Makes the two caches differ while the calendar fields stay equal.
  b.cacheValid = 0;
  EXPECT_TRUE(b.Equals(a));  // the cache is ignored
  EXPECT_TRUE(DateTime::IsBeforeOrEqual(a, b));
  EXPECT_TRUE(DateTime::IsBeforeOrEqual(DateTime(2006, 4, 30, 23, 59, 59), a));
  EXPECT_FALSE(DateTime::IsBeforeOrEqual(DateTime(2006, 5, 1, 10, 0, 1), a));
}

}  // namespace
