// The time zone manager on the test clock: which fixes count, when the clock is set and to what
// local time, and how twenty minutes of consistent GPS time confirm the clock.
#include "settings/TimeZoneManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/tests/support/MemorySettings.h"
#include "platform/Clock.h"
#include "settings/ContinentCode.h"
#include "support/TimeZoneTestSupport.h"

namespace {

std::string LocalNow() {
  CalendarTime now;
  now.SetToLocalNow();
  return CalendarText(now);
}

constexpr std::uint32_t kSummerNoon = 1216123200;  // 2008-07-15 12:00:00 UTC, a Tuesday

class TimeZoneManagerTest : public ::testing::Test {
 protected:
  TimeZoneManagerTest() { manager_.Load(0); }

  // Good fixes once a second from `first` on, the test clock advancing a second before each
  // (after `skipFirstAdvance`, none before the first).
  void FeedSeconds(std::uint32_t first, int count, bool skipFirstAdvance = true) {
    for (int i = 0; i < count; ++i) {
      if (i > 0 || !skipFirstAdvance) clock_.Advance(1000);
      manager_.OnPosition(GoodFixAt(first + static_cast<std::uint32_t>(i)));
    }
  }

  std::uint32_t Setting(const char16_t* name) {
    std::uint32_t value = 0xFFFFFFFFu;
    settings_.ReadDword(u"CommonSettings", name, value, value);
    return value;
  }

  ce::TestClock clock_;
  MemorySettings settings_;
  RecordingTimeZoneManager manager_{settings_};
};

TEST_F(TimeZoneManagerTest, WhatCountsAsAGoodFix) {
  struct Case {
    const char* name;
    std::function<void(PositionRecord&)> change;
    bool good;        // takes the reference (state 1)
    bool setsClock;   // the first dated fix sets the clock, good or not
  } cases[] = {
      {"good", [](PositionRecord&) {}, true, true},
      {"HDOP 3.0", [](PositionRecord& r) { r.hdop = 3.0f; }, false, true},
      {"HDOP 2.9", [](PositionRecord& r) { r.hdop = 2.9f; }, true, true},
      {"invalid HDOP of 9", [](PositionRecord& r) { r.hdop = 9.0f, r.hdopValid = 0; }, true, true},
      {"4 satellites", [](PositionRecord& r) { r.satellites = 4; }, true, true},
      {"3 satellites", [](PositionRecord& r) { r.satellites = 3; }, false, true},
      {"satellites unknown", [](PositionRecord& r) { r.satellites = 0, r.satellitesValid = 0; }, true, true},
      {"status 1", [](PositionRecord& r) { r.fixStatus = PositionRecord::kLowerGradeFix; }, false, true},
      {"status 0", [](PositionRecord& r) { r.fixStatus = PositionRecord::kNoFix; }, false, true},
      {"no date", [](PositionRecord& r) { r.dateValid = 0; }, false, false},
      {"date flagged valid, hour missing", [](PositionRecord& r) { r.utc.hour = -1; }, false, false},
      {"simulated", [](PositionRecord& r) { r.simulated = 1; }, false, false},
      {"24 December 2004", [](PositionRecord& r) { r.utc.year = 2004, r.utc.month = 12, r.utc.day = 24; }, false,
       false},
      {"25 December 2004", [](PositionRecord& r) { r.utc.year = 2004, r.utc.month = 12, r.utc.day = 25; }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySettings settings;
    RecordingTimeZoneManager manager(settings);
    manager.Load(0);
    PositionRecord record = GoodFix(2008, 7, 15, 12, 0, 0);
    c.change(record);
    manager.OnPosition(record);
    EXPECT_EQ(manager.GetClockState(), c.good ? TimeZoneManager::kChecking : TimeZoneManager::kNoReference);
    EXPECT_EQ(manager.clockSettings.size(), c.setsClock ? 1u : 0u);
  }
}

TEST_F(TimeZoneManagerTest, LoadReadsTheSettingsWithTheContinentsDefaults) {
  struct Case {
    int continentCode;
    int zone;
  } cases[] = {
      {0, 0},
      {1, 14},
      {2, 31},
      {3, 0},
      // The continent of the first map file, reported as world region << 8 | vehicle type.
      {ContinentCodeOfMapRegion(1 << 8 | 3), 14},
      {ContinentCodeOfMapRegion(2 << 8 | 1), 31},
      {ContinentCodeOfMapRegion(0 << 8 | 3), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "continent " << c.continentCode);
    MemorySettings settings;
    TimeZoneManager manager(settings);
    manager.Load(c.continentCode);
    EXPECT_EQ(manager.GetTimeZone(), c.zone);
    EXPECT_EQ(manager.GetDstMode(), 0);
  }
  EXPECT_EQ(ContinentCodeOfMapRegion(1 << 8 | 3), 1);

  // Stored values win, and Load forgets the confirmation state.
  settings_.WriteDword(u"CommonSettings", u"TimeZone", 12);
  settings_.WriteDword(u"CommonSettings", u"DSTMode", 2);
  manager_.OnPosition(GoodFixAt(kSummerNoon));
  ASSERT_EQ(manager_.GetClockState(), TimeZoneManager::kChecking);
  manager_.Load(1);
  EXPECT_EQ(manager_.GetTimeZone(), 12);
  EXPECT_EQ(manager_.GetDstMode(), 2);
  EXPECT_EQ(manager_.GetClockState(), TimeZoneManager::kNoReference);
}

TEST_F(TimeZoneManagerTest, ZoneAndDaylightChangesAreWrittenAndSetTheClockAgain) {
  FeedSeconds(kSummerNoon, 3);
  ASSERT_EQ(manager_.clockSettings.size(), 1u);  // first dated and first good fix at once
  EXPECT_EQ(CalendarText(manager_.clockSettings.back()), "2008-07-15 14:00:00");

  manager_.SetTimeZone(1);
  EXPECT_EQ(Setting(u"TimeZone"), 1u);
  EXPECT_EQ(manager_.GetTimeZone(), 1);
  FeedSeconds(kSummerNoon + 3, 2, false);
  ASSERT_EQ(manager_.clockSettings.size(), 2u);
  EXPECT_EQ(CalendarText(manager_.clockSettings.back()), "2008-07-15 13:00:03");

  manager_.SetDstMode(2);
  EXPECT_EQ(Setting(u"DSTMode"), 2u);
  EXPECT_EQ(manager_.GetDstMode(), 2);
  FeedSeconds(kSummerNoon + 5, 2, false);
  ASSERT_EQ(manager_.clockSettings.size(), 3u);
  EXPECT_EQ(CalendarText(manager_.clockSettings.back()), "2008-07-15 12:00:05");
  EXPECT_EQ(LocalNow(), "2008-07-15 12:00:06");

  // Neither touches the confirmation.
  EXPECT_EQ(manager_.GetClockState(), TimeZoneManager::kChecking);
}

TEST_F(TimeZoneManagerTest, ZonesWithoutAPresetHaveZoneZerosRules) {
  manager_.SetTimeZone(11);  // UTC-8 in summer
  FeedSeconds(kSummerNoon, 1);
  EXPECT_EQ(LocalNow(), "2008-07-15 04:00:00");
  for (int zone : {5, 40}) {
    SCOPED_TRACE(zone);
    manager_.SetTimeZone(zone);
    FeedSeconds(kSummerNoon + 10, 1, false);
    EXPECT_EQ(CalendarText(manager_.clockSettings.back()), "2008-07-15 14:00:10");
    EXPECT_EQ(LocalNow(), "2008-07-15 14:00:10");
    manager_.SetTimeZone(11);
  }
}

// The local time on the device for each zone, season and daylight mode.
TEST_F(TimeZoneManagerTest, LocalTimeOfEachZoneSeasonAndDaylightMode) {
  const std::uint32_t winterNoon = 1200398400;      // 2008-01-15 12:00:00 UTC
  const std::uint32_t winterEarly = 1200366000;     // 2008-01-15 03:00:00 UTC
  struct Case {
    int zone;
    std::uint32_t utc;
    int mode;
    const char* local;
  } cases[] = {
      {0, kSummerNoon, 0, "2008-07-15 14:00:00"}, {0, kSummerNoon, 1, "2008-07-15 14:00:00"},
      {0, kSummerNoon, 2, "2008-07-15 13:00:00"}, {0, winterNoon, 0, "2008-01-15 13:00:00"},
      {0, winterNoon, 1, "2008-01-15 14:00:00"},  {0, winterNoon, 2, "2008-01-15 13:00:00"},
      {1, kSummerNoon, 0, "2008-07-15 13:00:00"}, {1, kSummerNoon, 1, "2008-07-15 13:00:00"},
      {1, kSummerNoon, 2, "2008-07-15 12:00:00"}, {1, winterNoon, 0, "2008-01-15 12:00:00"},
      {1, winterNoon, 1, "2008-01-15 13:00:00"},  {1, winterNoon, 2, "2008-01-15 12:00:00"},
      {14, kSummerNoon, 0, "2008-07-15 07:00:00"}, {14, kSummerNoon, 1, "2008-07-15 07:00:00"},
      {14, kSummerNoon, 2, "2008-07-15 06:00:00"}, {14, winterNoon, 0, "2008-01-15 06:00:00"},
      {14, winterNoon, 1, "2008-01-15 07:00:00"},  {14, winterNoon, 2, "2008-01-15 06:00:00"},
      {14, winterEarly, 0, "2008-01-14 21:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "zone " << c.zone << ", mode " << c.mode << ", " << c.local);
    MemorySettings settings;
    settings.WriteDword(u"CommonSettings", u"TimeZone", static_cast<std::uint32_t>(c.zone));
    settings.WriteDword(u"CommonSettings", u"DSTMode", static_cast<std::uint32_t>(c.mode));
    RecordingTimeZoneManager manager(settings);
    manager.Load(0);
    manager.OnPosition(GoodFixAt(c.utc));
    ASSERT_EQ(manager.clockSettings.size(), 1u);
    EXPECT_EQ(LocalNow(), c.local);
  }
}

TEST_F(TimeZoneManagerTest, ClockIsSetAtFirstDatedFirstGoodAndEachNewUtcHour) {
  PositionRecord poor = GoodFix(2008, 7, 15, 12, 58, 0);
  poor.hdop = 4.0f;
  manager_.OnPosition(poor);  // first dated fix
  clock_.Advance(1000);
  PositionRecord undated = GoodFix(2008, 7, 15, 12, 58, 1);
  undated.dateValid = 0;
  manager_.OnPosition(undated);  // no date: nothing
  FeedSeconds(1216126682, 60, false);  // 12:58:02 on: first good fix, then the same hour
  clock_.Advance(1000);
  poor.utc = GoodFixAt(1216126742).utc;  // 12:59:02
  manager_.OnPosition(poor);
  clock_.Advance(60000);
  poor.utc = GoodFixAt(1216126802).utc;  // 13:00:02, a fix that is not good
  manager_.OnPosition(poor);
  FeedSeconds(1216126803, 5, false);
  clock_.Advance(1000);
  manager_.OnPosition(GoodFixAt(1216126803 + 86400));  // the same hour of the next day

  std::vector<std::string> set;
  for (const CalendarTime& t : manager_.clockSettings) set.push_back(CalendarText(t));
  EXPECT_EQ(set, (std::vector<std::string>{"2008-07-15 14:58:00", "2008-07-15 14:58:02", "2008-07-15 15:00:02",
                                           "2008-07-16 15:00:03"}));
}

TEST_F(TimeZoneManagerTest, ConsistentGpsTimeConfirmsOnceToListenersInOrder) {
  std::vector<char> order;
  CountingClockListener a, b, c, d;
  a.hook = [&] { order.push_back('a'); };
  b.hook = [&] { order.push_back('b'); };
  c.hook = [&] { order.push_back('c'); };
  d.hook = [&] { order.push_back('d'); };
  manager_.AddClockListener(&a);
  manager_.AddClockListener(&b);
  manager_.AddClockListener(&c);

  // The reference at 0 s; more than 1200 s at 1201 s; the next good fix confirms.
  FeedSeconds(kSummerNoon, 1202);
  EXPECT_EQ(manager_.GetClockState(), TimeZoneManager::kConfirmed);
  EXPECT_TRUE(order.empty());
  FeedSeconds(kSummerNoon + 1202, 1, false);
  EXPECT_EQ(order, (std::vector<char>{'a', 'b', 'c'}));
  EXPECT_EQ(manager_.GetClockState(), TimeZoneManager::kNoReference);
  EXPECT_EQ(CalendarText(a.lastUtc), "2008-07-15 12:20:02");
  EXPECT_EQ(CalendarText(a.lastLocal), "2008-07-15 14:20:02");

  // Forgotten: the next confirmation, 1203 s later, reaches only the listener added since.
  manager_.AddClockListener(&d);
  FeedSeconds(kSummerNoon + 1203, 1203, false);
  EXPECT_EQ(order, (std::vector<char>{'a', 'b', 'c', 'd'}));
  EXPECT_EQ(a.calls.load() + b.calls.load() + c.calls.load() + d.calls.load(), 4);
}

// Each case takes the reference at 12:00:00, waits `tickMs` on the device's tick counter and
// then hands a good fix whose GPS time lies `gpsSeconds` after the reference.
TEST_F(TimeZoneManagerTest, InconsistentGpsTimeReturnsToNoReference) {
  struct Case {
    const char* name;
    std::uint64_t tickMs;
    std::int64_t gpsSeconds;
    int state;
  } cases[] = {
      {"1 s", 1000, 1, TimeZoneManager::kChecking},
      {"same second", 1000, 0, TimeZoneManager::kChecking},
      {"backwards", 1000, -1, TimeZoneManager::kNoReference},
      {"300 s gap", 300000, 300, TimeZoneManager::kChecking},
      {"301 s gap", 301000, 301, TimeZoneManager::kNoReference},
      // Under 5 s of ticks, up to 7 s of GPS time pass (5 s × 1.5).
      {"1 s ticks, 7 s GPS", 1000, 7, TimeZoneManager::kChecking},
      {"1 s ticks, 8 s GPS", 1000, 8, TimeZoneManager::kNoReference},
      // 10 s of ticks: 5 to 15 s of GPS time.
      {"10 s ticks, 15 s GPS", 10000, 15, TimeZoneManager::kChecking},
      {"10 s ticks, 16 s GPS", 10000, 16, TimeZoneManager::kNoReference},
      {"10 s ticks, 5 s GPS", 10000, 5, TimeZoneManager::kChecking},
      {"10 s ticks, 4 s GPS", 10000, 4, TimeZoneManager::kNoReference},
      // 11 s: 5.5 and 16.5 are cut to 5 and 16.
      {"11 s ticks, 16 s GPS", 11000, 16, TimeZoneManager::kChecking},
      {"11 s ticks, 17 s GPS", 11000, 17, TimeZoneManager::kNoReference},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySettings settings;
    TimeZoneManager manager(settings);
    manager.Load(0);
    manager.OnPosition(GoodFixAt(kSummerNoon));
    ASSERT_EQ(manager.GetClockState(), TimeZoneManager::kChecking);
    clock_.Advance(c.tickMs);
    manager.OnPosition(GoodFixAt(static_cast<std::uint32_t>(kSummerNoon + c.gpsSeconds)));
    EXPECT_EQ(manager.GetClockState(), c.state);
  }
}

TEST_F(TimeZoneManagerTest, PoorFixesWaitInCheckingAndStepBackFromConfirmed) {
  CountingClockListener listener;
  manager_.AddClockListener(&listener);
  FeedSeconds(kSummerNoon, 600);
  // A poor fix while checking changes nothing, even one with a wild time.
  clock_.Advance(1000);
  PositionRecord poor = GoodFixAt(kSummerNoon + 5000);
  poor.satellites = 3;
  manager_.OnPosition(poor);
  EXPECT_EQ(manager_.GetClockState(), TimeZoneManager::kChecking);
  FeedSeconds(kSummerNoon + 601, 601, false);  // up to 1201 s
  ASSERT_EQ(manager_.GetClockState(), TimeZoneManager::kConfirmed);

  // Confirmed, then a poor fix: back to checking, and no confirmation.
  clock_.Advance(1000);
  poor = GoodFixAt(kSummerNoon + 1202);
  poor.fixStatus = PositionRecord::kLowerGradeFix;
  manager_.OnPosition(poor);
  EXPECT_EQ(manager_.GetClockState(), TimeZoneManager::kChecking);
  EXPECT_EQ(listener.calls.load(), 0);
  // The next good fix is consistent again and past 1200 s: confirmed; one more confirms.
  FeedSeconds(kSummerNoon + 1203, 1, false);
  EXPECT_EQ(manager_.GetClockState(), TimeZoneManager::kConfirmed);
  FeedSeconds(kSummerNoon + 1204, 1, false);
  EXPECT_EQ(listener.calls.load(), 1);

  // Released with the settings unit.
  FeedSeconds(kSummerNoon + 1205, 2, false);
  EXPECT_EQ(manager_.GetClockState(), TimeZoneManager::kChecking);
  manager_.ResetClockState();
  EXPECT_EQ(manager_.GetClockState(), TimeZoneManager::kNoReference);
}

}  // namespace
