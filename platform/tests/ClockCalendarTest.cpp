#include "platform/SystemTime.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ostream>

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/TestDeviceRoot.h"

namespace ce {
std::ostream& operator<<(std::ostream& os, const SYSTEMTIME& t) {
  return os << t.wYear << "-" << t.wMonth << "-" << t.wDay << " " << t.wHour << ":" << t.wMinute << ":" << t.wSecond
            << "." << t.wMilliseconds << " dow " << t.wDayOfWeek;
}
}  // namespace ce

namespace {

using namespace ce;

SYSTEMTIME Make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  SYSTEMTIME t{};
  t.wYear = WORD(y);
  t.wMonth = WORD(mo);
  t.wDay = WORD(d);
  t.wHour = WORD(h);
  t.wMinute = WORD(mi);
  t.wSecond = WORD(s);
  t.wMilliseconds = WORD(ms);
  return t;
}

bool Same(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay && a.wHour == b.wHour &&
         a.wMinute == b.wMinute && a.wSecond == b.wSecond && a.wMilliseconds == b.wMilliseconds;
}

// Puts the device clock back on the host's time.
void ResetDeviceClock() {
  const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  const auto ticks = std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count() * 10;
  FILETIME now = CountToFileTime(116444736000000000ull + static_cast<std::uint64_t>(ticks));
  SYSTEMTIME st{};
  FileTimeToSystemTime(&now, &st);
  SetSystemTime(&st);
}

// Restores the device's time zone and clock after a test that sets them. The clock belongs to
// the device root, so each test sets it in a private one.
class ClockCalendarTest : public ::testing::Test {
 protected:
  void SetUp() override { GetTimeZoneInformation(&zone_); }
  void TearDown() override {
    SetTimeZoneInformation(&zone_);
    ResetDeviceClock();
  }
  TestDeviceRoot root_;
  TIME_ZONE_INFORMATION zone_{};
};

TEST_F(ClockCalendarTest, FileTimesOfKnownDates) {
  struct Case {
    SYSTEMTIME time;
    std::uint64_t count;
    int dayOfWeek;
  } cases[] = {
      {Make(1601, 1, 1), 0, 1},
      {Make(1970, 1, 1), 116444736000000000ull, 4},
      {Make(2000, 2, 29, 12, 30, 15, 250), 125963010152500000ull, 2},
      {Make(2007, 1, 1), 128120832000000000ull, 1},
      {Make(30827, 12, 31, 23, 59, 59, 999), 9223149887999990000ull, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.time);
    FILETIME ft{};
    ASSERT_TRUE(SystemTimeToFileTime(&c.time, &ft));
    EXPECT_EQ(FileTimeToCount(ft), c.count);
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_TRUE(Same(back, c.time)) << back;
    EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek);
  }
  const SYSTEMTIME bad[] = {Make(1600, 12, 31), Make(2007, 2, 29), Make(1900, 2, 29), Make(2007, 4, 31),
                            Make(2007, 13, 1),  Make(2007, 1, 0),  Make(2007, 1, 1, 24), Make(2007, 1, 1, 0, 60),
                            Make(2007, 1, 1, 0, 0, 60), Make(2007, 1, 1, 0, 0, 0, 1000)};
  for (const SYSTEMTIME& t : bad) {
    SCOPED_TRACE(testing::Message() << t);
    FILETIME ft{};
    EXPECT_FALSE(SystemTimeToFileTime(&t, &ft));
  }
  FILETIME huge = CountToFileTime(1ull << 63);
  SYSTEMTIME out{};
  EXPECT_FALSE(FileTimeToSystemTime(&huge, &out));
}

TEST_F(ClockCalendarTest, SettingTheClockMovesSystemAndLocalTime) {
  TIME_ZONE_INFORMATION zone{};
  zone.Bias = -60;
  zone.DaylightBias = -60;
  zone.DaylightDate = Make(0, 3, 5, 2);  // last Sunday of March
  zone.StandardDate = Make(0, 10, 5, 3);  // last Sunday of October
  ASSERT_TRUE(SetTimeZoneInformation(&zone));

  SYSTEMTIME utc = Make(2007, 7, 1, 12, 0, 0);
  ASSERT_TRUE(SetSystemTime(&utc));
  SYSTEMTIME now{}, local{};
  GetSystemTime(&now);
  EXPECT_EQ(now.wYear, 2007);
  EXPECT_EQ(now.wMonth, 7);
  EXPECT_EQ(now.wHour, 12);
  GetLocalTime(&local);
  EXPECT_EQ(local.wHour, 14);
  TIME_ZONE_INFORMATION read{};
  EXPECT_EQ(GetTimeZoneInformation(&read), TIME_ZONE_ID_DAYLIGHT);

  SYSTEMTIME winterLocal = Make(2007, 1, 15, 8, 0, 0);
  ASSERT_TRUE(SetLocalTime(&winterLocal));
  GetSystemTime(&now);
  EXPECT_EQ(now.wHour, 7);
  EXPECT_EQ(GetTimeZoneInformation(&read), TIME_ZONE_ID_STANDARD);
  SYSTEMTIME invalid = Make(2007, 2, 30);
  EXPECT_FALSE(SetSystemTime(&invalid));
}

TEST_F(ClockCalendarTest, LocalFileTimesFollowTheZoneRules) {
  TIME_ZONE_INFORMATION zone{};
  zone.Bias = 300;
  zone.DaylightBias = -60;
  zone.DaylightDate = Make(0, 3, 2, 2);   // second Sunday of March
  zone.StandardDate = Make(0, 11, 1, 2);  // first Sunday of November
  ASSERT_TRUE(SetTimeZoneInformation(&zone));
  struct Case {
    SYSTEMTIME utc;
    SYSTEMTIME local;
  } cases[] = {
      {Make(2007, 3, 11, 6, 59), Make(2007, 3, 11, 1, 59)},
      {Make(2007, 3, 11, 7, 0), Make(2007, 3, 11, 3, 0)},
      {Make(2007, 11, 4, 5, 59), Make(2007, 11, 4, 1, 59)},
      {Make(2007, 11, 4, 6, 0), Make(2007, 11, 4, 1, 0)},
      {Make(2007, 1, 1, 3, 0), Make(2006, 12, 31, 22, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.utc);
    FILETIME u{}, l{};
    ASSERT_TRUE(SystemTimeToFileTime(&c.utc, &u));
    ASSERT_TRUE(FileTimeToLocalFileTime(&u, &l));
    SYSTEMTIME local{};
    FileTimeToSystemTime(&l, &local);
    EXPECT_TRUE(Same(local, c.local)) << local;
  }
  // Away from the ambiguous hour, local to UTC is the inverse.
  SYSTEMTIME summer = Make(2007, 7, 4, 9, 0);
  FILETIME l{}, u{};
  SystemTimeToFileTime(&summer, &l);
  ASSERT_TRUE(LocalFileTimeToFileTime(&l, &u));
  SYSTEMTIME back{};
  FileTimeToSystemTime(&u, &back);
  EXPECT_EQ(back.wHour, 13);
}

}  // namespace

namespace {

TEST(ClockCalendarTestClock, CalendarClockAdvancesWithTheTestClock) {
  using namespace ce;
  TestDeviceRoot root;
  {
    TestClock clock;
    SYSTEMTIME set = Make(2008, 2, 28, 23, 59, 50);
    ASSERT_TRUE(SetSystemTime(&set));
    clock.Advance(15000);
    SYSTEMTIME now{};
    GetSystemTime(&now);
    EXPECT_TRUE(Same(now, Make(2008, 2, 29, 0, 0, 5))) << now;
  }
  ResetDeviceClock();  // on the host clock again
  SYSTEMTIME now{};
  GetSystemTime(&now);
  EXPECT_GE(now.wYear, 2024);
}

}  // namespace

namespace {

using namespace ce;

// Seconds between two calendar records (b - a).
double SecondsBetween(const SYSTEMTIME& a, const SYSTEMTIME& b) {
  FILETIME fa{}, fb{};
  SystemTimeToFileTime(&a, &fa);
  SystemTimeToFileTime(&b, &fb);
  return (static_cast<double>(FileTimeToCount(fb)) - static_cast<double>(FileTimeToCount(fa))) / 1e7;
}

// Runs body in a child process; its exit status (0 when the body returned true).
template <typename Body>
int InChild(Body body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body() ? 0 : 1);
  int status = -1;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The local time now lies within a few seconds after `expected` (the processes take a moment).
bool LocalTimeNear(const SYSTEMTIME& expected) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  const double late = SecondsBetween(expected, now);
  return late >= 0 && late < 5;
}

TEST(DeviceClockTest, ProcessesOfOneDeviceRootShareTheClock) {
  TestDeviceRoot root;
  const SYSTEMTIME summer = Make(2008, 8, 14, 16, 5, 53);
  const SYSTEMTIME winter = Make(2009, 1, 2, 3, 4, 5);

  // The child sets the clock (it maps the root's clock itself: this process has not read it).
  ASSERT_EQ(InChild([&] { return SetLocalTime(&summer) == TRUE; }), 0);
  EXPECT_TRUE(LocalTimeNear(summer));

  // And the next program reads what this one set.
  ASSERT_TRUE(SetLocalTime(&winter));
  EXPECT_EQ(InChild([&] { return LocalTimeNear(winter); }), 0);

  // A time set under a test clock stays in its process.
  ASSERT_EQ(InChild([&] {
              TestClock clock;
              return SetLocalTime(&summer) == TRUE;
            }),
            0);
  EXPECT_TRUE(LocalTimeNear(winter));

  // Another device has a clock of its own, on the host's time until it is set.
  EXPECT_EQ(InChild([] {
              TestDeviceRoot other;
              SYSTEMTIME now{};
              GetSystemTime(&now);
              return now.wYear >= 2024;
            }),
            0);
  EXPECT_TRUE(LocalTimeNear(winter));

  // A device root not made yet is made for its clock, as for its registry.
  SetDeviceRoot(root.HostFolder() + "/unmade");
  ASSERT_TRUE(SetLocalTime(&summer));
  EXPECT_TRUE(LocalTimeNear(summer));
}

}  // namespace
