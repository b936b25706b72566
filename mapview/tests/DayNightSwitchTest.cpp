// The day and night switch on the test clock, fed by the position manager: the daylight window
// (with its ends to the minute, round the clock, at the poles), the 8-second evaluation of the
// latest fix, the manual modes, and what the power-save manager reads of it.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "app/frame/NavAppObject.h"
#include "app/frame/PowerEnvironment.h"
#include "app/frame/PowerSaveManager.h"
#include "app/frame/PositionManager.h"
#include "foundation/ThreadBinding.h"
#include "foundation/TimerManager.h"
#include "mapview/DayNightListener.h"
#include "mapview/DayNightSwitch.h"
#include "mapview/DaylightWindow.h"
#include "platform/Clock.h"
#include "platform/MessageLoop.h"
#include "platform/Threads.h"

namespace {

struct When {
  int year;
  int month;
  int day;
  int hour;
  int minute;
};

// A fix as the NMEA reader makes it: the date counts only from 2005 on.
PositionRecord Fix(double latitude, double longitude, When when, int status = PositionRecord::kValidFix) {
  PositionRecord r;
  r.fixStatus = status;
  r.latitude = latitude;
  r.latitudeValid = 1;
  r.longitude = longitude;
  r.longitudeValid = 1;
  r.utc.year = when.year;
  r.utc.month = static_cast<std::int16_t>(when.month);
  r.utc.day = static_cast<std::int16_t>(when.day);
  r.utc.hour = static_cast<std::int16_t>(when.hour);
  r.utc.minute = static_cast<std::int16_t>(when.minute);
  r.utc.second = 30;
  r.dateValid = when.year >= 2005 ? 1 : 0;
  return r;
}

// 21 June 2007 is day 172 of its year.
constexpr When kDay172At(int hour, int minute) { return {2007, 6, 21, hour, minute}; }
// 21 December 2007 is day 355.
constexpr When kDay355At(int hour, int minute) { return {2007, 12, 21, hour, minute}; }

TEST(DaylightWindowTest, WindowAtFiftyNorthEightEastInJune) {
  const DaylightWindow w = DaylightWindow::Compute(50.0, 8.0, 172);
  ASSERT_EQ(w.kind, DaylightWindow::kWindow) << w;
  EXPECT_NEAR(w.halfDayHours, 8.932, 0.001);
  EXPECT_NEAR(w.equationOfTimeHours, -0.029, 0.001);
  EXPECT_NEAR(w.start, 2.564, 0.001);
  EXPECT_NEAR(w.end, 20.428, 0.001);
}

TEST(DaylightWindowTest, OnlyTheNorthIsCapped) {
  struct Case {
    double latitude;
    double computedAs;
    int dayOfYear;
  };
  const Case cases[] = {
      {70.0, 64.9, 355}, {89.9, 64.9, 355}, {65.1, 64.9, 10}, {70.0, 64.9, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.latitude);
    const DaylightWindow capped = DaylightWindow::Compute(c.latitude, 8.0, c.dayOfYear);
    const DaylightWindow at = DaylightWindow::Compute(c.computedAs, 8.0, c.dayOfYear);
    EXPECT_EQ(capped.kind, at.kind);
    EXPECT_EQ(capped.start, at.start);
    EXPECT_EQ(capped.end, at.end);
  }
  // 65 itself and the whole south (here in its winter) are computed where they are.
  for (const Case& c : {Case{65.0, 64.9, 355}, Case{-70.0, -64.9, 172}}) {
    SCOPED_TRACE(c.latitude);
    const DaylightWindow w = DaylightWindow::Compute(c.latitude, 8.0, c.dayOfYear);
    const DaylightWindow capped = DaylightWindow::Compute(c.computedAs, 8.0, c.dayOfYear);
    EXPECT_TRUE(w.kind != capped.kind || w.start != capped.start) << w << " " << capped;
  }
}

TEST(DaylightWindowTest, FlagForAFix) {
  struct Case {
    const char* what;
    PositionRecord fix;
    std::int32_t flag;  // -1: the fix cannot tell
  };
  const Case cases[] = {
      {"50N 8E 02:33", Fix(50.0, 8.0, kDay172At(2, 33)), 1},
      {"50N 8E 02:34", Fix(50.0, 8.0, kDay172At(2, 34)), 0},
      {"50N 8E 20:25", Fix(50.0, 8.0, kDay172At(20, 25)), 0},
      {"50N 8E 20:26", Fix(50.0, 8.0, kDay172At(20, 26)), 1},
      {"day 172 of a leap year is 20 June", Fix(50.0, 8.0, {2008, 6, 20, 2, 34}), 0},
      // The sun never sets below -6 degrees: noon and midnight are day.
      {"62N midsummer noon", Fix(62.0, 10.0, kDay172At(12, 0)), 0},
      {"62N midsummer midnight", Fix(62.0, 10.0, kDay172At(0, 0)), 0},
      // It never rises above -6 degrees.
      {"75S midwinter noon", Fix(-75.0, 0.0, kDay172At(12, 0)), 1},
      // The window reaches over midnight UTC in the far east: 8 am in Sydney.
      {"33.9S 151.2E 22:00 UTC", Fix(-33.9, 151.2, kDay172At(22, 0)), 0},
      {"33.9S 151.2E 12:00 UTC", Fix(-33.9, 151.2, kDay172At(12, 0)), 1},
      {"33.9S 151.2E 02:00 UTC", Fix(-33.9, 151.2, kDay172At(2, 0)), 0},
      // ... and in the far west: 19:00 in Los Angeles in June is 02:00 UTC.
      {"34N 118.2W 02:00 UTC", Fix(34.0, -118.2, kDay172At(2, 0)), 0},
      {"34N 118.2W 12:00 UTC", Fix(34.0, -118.2, kDay172At(12, 0)), 1},
      // 70N in December is computed at 64.9N, where the twilight day is longer.
      {"70N midwinter 09:15", Fix(70.0, 0.0, kDay355At(9, 15)), 0},
      {"70S in June 09:15", Fix(-70.0, 0.0, kDay172At(9, 15)), 1},
      {"year 2004", Fix(50.0, 8.0, {2004, 6, 21, 12, 0}), -1},
      {"no valid fix", Fix(50.0, 8.0, kDay172At(12, 0), PositionRecord::kNoFix), -1},
      {"lower-grade fix", Fix(50.0, 8.0, kDay172At(12, 0), PositionRecord::kLowerGradeFix), -1},
      {"no time", PositionRecord{}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(DayNightSwitch::NightFlagForFix(c.fix), c.flag);
  }
  PositionRecord noHour = Fix(50.0, 8.0, kDay172At(12, 0));
  noHour.utc.hour = -1;
  EXPECT_EQ(DayNightSwitch::NightFlagForFix(noHour), -1);
}

class RecordingListener : public DayNightListener {
 public:
  void OnDayNightChanged(std::int32_t nightFlag) override { calls.push_back(nightFlag); }
  std::vector<std::int32_t> calls;
};

class DayNightSwitchTest : public testing::Test {
 protected:
  void SetUp() override {
    TimerManager::DestroyInstance();
    ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
    TimerManager::Instance();
  }
  void TearDown() override {
    TimerManager::DestroyInstance();
    ThreadBinding::SetUiThread(0);
  }

  const PositionRecord night_ = Fix(50.0, 8.0, kDay172At(2, 33));
  const PositionRecord day_ = Fix(50.0, 8.0, kDay172At(2, 34));
  ce::TestClock clock_;
  PositionManager positions_;
  RecordingListener listener_;
};

TEST_F(DayNightSwitchTest, AutomaticModeEvaluatesTheLatestFixEveryEightSeconds) {
  positions_.OnPosition(night_);
  DayNightSwitch dayNight(&positions_);
  dayNight.AddListener(&listener_);
  dayNight.SetMode(DayNightSwitch::kAutomatic);
  dayNight.Start();
  EXPECT_TRUE(dayNight.IsStarted());
  EXPECT_EQ(dayNight.GetNightFlag(), 1) << "Start evaluates at once";
  EXPECT_EQ(listener_.calls, (std::vector<std::int32_t>{1}));

  // A fix is only kept; the expiry 8 seconds on evaluates it.
  positions_.OnPosition(day_);
  ASSERT_TRUE(ce::RunFor(7750));
  EXPECT_EQ(dayNight.GetNightFlag(), 1);
  ASSERT_TRUE(ce::RunFor(250));
  EXPECT_EQ(dayNight.GetNightFlag(), 0);
  EXPECT_EQ(listener_.calls, (std::vector<std::int32_t>{1, 0}));

  // Of two fixes between expiries only the later counts.
  positions_.OnPosition(night_);
  positions_.OnPosition(day_);
  ASSERT_TRUE(ce::RunFor(8000));
  EXPECT_EQ(dayNight.GetNightFlag(), 0);
  EXPECT_EQ(listener_.calls.size(), 2u);

  // The timer keeps running: a night fix is seen at the next expiry.
  positions_.OnPosition(night_);
  ASSERT_TRUE(ce::RunFor(8000));
  EXPECT_EQ(dayNight.GetNightFlag(), 1);

  // Fixes that cannot tell leave the flag.
  for (const PositionRecord& unusable :
       {Fix(50.0, 8.0, kDay172At(12, 0), PositionRecord::kNoFix), Fix(50.0, 8.0, {2004, 6, 21, 12, 0})}) {
    positions_.OnPosition(unusable);
    ASSERT_TRUE(ce::RunFor(8000));
    EXPECT_EQ(dayNight.GetNightFlag(), 1);
  }
  EXPECT_EQ(listener_.calls, (std::vector<std::int32_t>{1, 0, 1}));

  dayNight.Stop();
  EXPECT_FALSE(dayNight.IsStarted());
  positions_.OnPosition(day_);
  ASSERT_TRUE(ce::RunFor(16000));
  EXPECT_EQ(dayNight.GetNightFlag(), 1) << "stopped: no timer, no fixes";
  EXPECT_EQ(dayNight.GetMode(), DayNightSwitch::kAutomatic);
}

TEST_F(DayNightSwitchTest, StartTakesTheLastValidFixOfThePositionManager) {
  positions_.OnPosition(night_);
  positions_.OnPosition(Fix(0.0, 0.0, kDay172At(12, 0), PositionRecord::kNoFix));
  EXPECT_EQ(positions_.GetCurrentPosition().fixStatus, PositionRecord::kNoFix);
  EXPECT_EQ(positions_.GetLastValidPosition().utc.minute, 33);

  DayNightSwitch dayNight(&positions_);
  dayNight.AddListener(&listener_);
  // Automatic before Start: day, and no timer evaluates the fix the switch already holds.
  dayNight.OnPosition(night_);
  dayNight.SetMode(DayNightSwitch::kAutomatic);
  ASSERT_TRUE(ce::RunFor(16000));
  EXPECT_EQ(dayNight.GetNightFlag(), 0);
  EXPECT_TRUE(listener_.calls.empty());

  dayNight.OnPosition(day_);
  dayNight.Start();
  EXPECT_EQ(dayNight.GetNightFlag(), 1) << "the manager's last valid fix replaces the held one";
  positions_.OnPosition(Fix(50.0, 8.0, kDay172At(12, 0), PositionRecord::kNoFix));
  ASSERT_TRUE(ce::RunFor(8000));
  EXPECT_EQ(dayNight.GetNightFlag(), 1) << "a fix of status 0 leaves the flag";
  dayNight.Stop();
}

TEST_F(DayNightSwitchTest, ASwitchDeletedWhileStartedLeavesTimerAndSource) {
  {
    DayNightSwitch dayNight(&positions_);
    dayNight.SetMode(DayNightSwitch::kAutomatic);
    dayNight.Start();
    dayNight.Start();  // joins the source once
    EXPECT_TRUE(dayNight.IsStarted());
  }
  // Neither the position manager nor the timer manager may still call the freed switch.
  positions_.OnPosition(night_);
  ASSERT_TRUE(ce::RunFor(16000));
}

TEST_F(DayNightSwitchTest, WithoutAPositionSourceAutomaticIsDay) {
  DayNightSwitch dayNight(nullptr);
  dayNight.SetMode(DayNightSwitch::kNight);
  dayNight.SetMode(DayNightSwitch::kAutomatic);
  dayNight.Start();
  EXPECT_FALSE(dayNight.IsStarted());
  EXPECT_EQ(dayNight.GetNightFlag(), 0);
  dayNight.OnPosition(night_);
  ASSERT_TRUE(ce::RunFor(16000));
  EXPECT_EQ(dayNight.GetNightFlag(), 0) << "no timer runs";
}

TEST_F(DayNightSwitchTest, ManualModesSetTheFlagAndTellTheListenersOfEveryChange) {
  struct Case {
    std::int32_t mode;
    std::int32_t flag;
  };
  const Case cases[] = {{0, 0}, {DayNightSwitch::kDay, 0}, {DayNightSwitch::kNight, 1}, {5, 0}, {-1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    DayNightSwitch dayNight(&positions_);
    dayNight.SetMode(DayNightSwitch::kNight);
    dayNight.SetMode(c.mode);
    EXPECT_EQ(dayNight.GetNightFlag(), c.flag);
    EXPECT_EQ(dayNight.IsNight(), c.flag == 1);
  }

  positions_.OnPosition(day_);
  DayNightSwitch dayNight(&positions_);
  RecordingListener other;
  dayNight.AddListener(&listener_);
  dayNight.AddListener(&other);
  dayNight.AddListener(&listener_);  // once only
  dayNight.SetMode(DayNightSwitch::kAutomatic);
  dayNight.Start();
  EXPECT_EQ(dayNight.GetNightFlag(), 0);
  EXPECT_TRUE(listener_.calls.empty());

  dayNight.SetMode(DayNightSwitch::kNight);
  EXPECT_EQ(dayNight.GetNightFlag(), 1);
  EXPECT_EQ(listener_.calls, (std::vector<std::int32_t>{1}));
  EXPECT_EQ(other.calls, (std::vector<std::int32_t>{1}));
  ASSERT_TRUE(ce::RunFor(16000));
  EXPECT_EQ(dayNight.GetNightFlag(), 1) << "leaving automatic stops the timer";

  // Back to automatic while started: evaluated at once, told because it differs.
  dayNight.SetMode(DayNightSwitch::kAutomatic);
  EXPECT_EQ(dayNight.GetNightFlag(), 0);
  EXPECT_EQ(listener_.calls, (std::vector<std::int32_t>{1, 0}));
  dayNight.SetMode(DayNightSwitch::kDay);  // no change: nobody told
  EXPECT_EQ(listener_.calls.size(), 2u);

  dayNight.RemoveListener(&other);
  dayNight.RemoveListener(&other);  // absent: nothing
  dayNight.SetMode(DayNightSwitch::kNight);
  EXPECT_EQ(listener_.calls, (std::vector<std::int32_t>{1, 0, 1}));
  EXPECT_EQ(other.calls, (std::vector<std::int32_t>{1, 0}));
  dayNight.Stop();
}

// Fixes from a device thread while the user-interface thread runs the timer and changes modes.
TEST_F(DayNightSwitchTest, FixesFromADeviceThread) {
  DayNightSwitch dayNight(&positions_);
  dayNight.AddListener(&listener_);
  dayNight.SetMode(DayNightSwitch::kAutomatic);
  dayNight.Start();
  std::atomic<bool> stop{false};
  std::atomic<int> readsAtNight{0};
  std::thread device([&] {
    for (int i = 0; !stop.load(); ++i) {
      positions_.OnPosition(i % 2 == 0 ? night_ : day_);
      if (dayNight.IsNight()) ++readsAtNight;
      std::this_thread::yield();
    }
  });
  for (int round = 0; round < 20; ++round) {
    ASSERT_TRUE(ce::RunFor(8000));
    if (round % 5 == 4) {
      dayNight.SetMode(DayNightSwitch::kNight);
      dayNight.SetMode(DayNightSwitch::kAutomatic);
    }
  }
  stop = true;
  device.join();
  dayNight.Stop();
  EXPECT_GE(listener_.calls.size(), 1u);
}

// The power-save manager reads the night flag through the application object.
class ProgramEnvironmentOnExternalPower : public ProgramPowerEnvironment {
 public:
  std::uint32_t GetIdleTime() override { return 100000; }
  const char* GetText(int number) override { return number == PowerSaveManager::kControlText ? "1" : nullptr; }
  void RequestExit(int) override {}
  bool IsPowerSaveOn() override { return true; }
  bool IsExternalPowerConnected() override { return true; }
  int GetBacklightLevel() override { return backlight; }
  void SetBacklightLevel(int level) override { backlight = level; }
  bool ReadBacklightValue(const char16_t* name, std::uint32_t& value) override {
    value = std::u16string(name) == u"ACBrightness" ? 7 : 2;
    return true;
  }
  void SignalReloadActivityTimeouts() override {}
  void SignalBacklightChange() override {}
  void RegisterActionTarget(const char*, ActionTarget*) override {}
  void UnregisterActionTarget(const char*) override {}

  int backlight = 7;
};

TEST_F(DayNightSwitchTest, PowerSavingReadsTheNightFlagOfTheApplicationObject) {
  NavAppObject application;
  DayNightSwitch dayNight(&positions_);
  dayNight.SetMode(DayNightSwitch::kNight);
  for (bool withSwitch : {false, true}) {
    SCOPED_TRACE(withSwitch ? "switch at night" : "no switch");
    application.SetDayNightSwitch(withSwitch ? &dayNight : nullptr);
    ProgramEnvironmentOnExternalPower environment;
    EXPECT_EQ(environment.IsNight(), withSwitch);
    PowerSaveManager manager(&environment);
    manager.SetPositionManager(&positions_);
    manager.Start();
    ASSERT_TRUE(manager.IsControlAvailable());
    // Standing without a fix: dims after 30 seconds unless external power keeps it bright by day.
    positions_.OnPosition(PositionRecord{});
    positions_.OnPosition(PositionRecord{});
    ASSERT_TRUE(ce::RunFor(32500));
    EXPECT_EQ(environment.backlight, withSwitch ? 2 : 7);
    manager.Stop();
  }
  application.SetDayNightSwitch(nullptr);
}

}  // namespace
