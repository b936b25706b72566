// The status monitor's codes in the status table (fixes, connection states, communication
// events, the device status query on BTU0:, fixes that stop) and the keep-alive monitor on the
// test clock.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/frame/KeepAliveMonitor.h"
#include "app/frame/StatusMonitor.h"
#include "app/frame/PositionManager.h"
#include "foundation/ThreadBinding.h"
#include "foundation/TimerManager.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/MessageLoop.h"
#include "platform/Serial.h"
#include "platform/Sync.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Threads.h"
#include "skin/PriorityStateTable.h"
#include "support/FakePowerEnvironment.h"

namespace {

PositionRecord StatusFix(int status, int movingState = 2, bool simulated = false) {
  PositionRecord record;
  record.fixStatus = status;
  record.movingState = movingState;
  record.simulated = simulated ? 1 : 0;
  return record;
}

// The tests of the device status query run on the real clock; those on the test clock keep the
// status port held elsewhere, so the monitor's query is off.
class StatusMonitorBase : public testing::Test {
 protected:
  void SetUp() override {
    // A timer manager left by an earlier test in this process would run on the real clock.
    TimerManager::DestroyInstance();
    ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
  }
  void TearDown() override {
    TimerManager::DestroyInstance();
    ThreadBinding::SetUiThread(0);
    ce::ResetDeviceConfig();
  }
  // Sets the status record's report word (the second 32-bit word).
  static void Report(std::uint32_t report, bool answers = true) {
    ce::DeviceConfig config;
    config.btuStatusAnswers = answers;
    std::memcpy(config.btuStatus.data() + 4, &report, 4);
    ce::SetDeviceConfig(config);
  }
  std::vector<int> Slots() {
    std::vector<int> slots;
    for (int i = 0; i < 6; ++i) slots.push_back(table_.GetSlot(i));
    return slots;
  }

  ce::TestDeviceRoot root_;
  FakePowerEnvironment environment_;
  PriorityStateTable table_{6};
};

class StatusQueryTest : public StatusMonitorBase {};

class StatusMonitorTest : public StatusMonitorBase {
 protected:
  ce::TestClock clock_;
};

TEST_F(StatusQueryTest, FixStatusGivesSlotsTwoOneAndZeroWhileTheQueryIsOff) {
  struct Case {
    int status;
    int slot2, slot1, slot0;  // slot 1 -1: unchanged (stays 99 here)
  };
  const Case cases[] = {{0, 31, 0, 0},  {1, 31, 0, 0},    {2, 0, 0, 0},     {3, 30, 0, 10},  {4, 30, 0, 12},
                        {5, 30, 0, 13}, {6, 30, 110, 0},  {7, 30, 111, 0},  {8, 31, -1, 10}, {9, 31, -1, 10}};
  for (bool queryOff : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "fix status " << c.status << (queryOff ? " query off" : " query on"));
      StatusMonitor monitor(&environment_);
      if (queryOff) {
        ce::SetDeviceConfig(ce::DeviceConfig{});
        // Another handle holds BTU0:, so the monitor cannot open it: its query is off for good.
        const ce::HANDLE held = ce::CreateCommFile(u"BTU0:", 0, 0, 0);
        monitor.OnTimer();
        ce::CloseHandle(held);
        ASSERT_FALSE(monitor.IsQueryEnabled());
      }
      monitor.SetStatusTable(&table_);
      table_.SetSlot(0, 77);
      table_.SetSlot(1, 99);
      monitor.OnPosition(StatusFix(c.status));
      EXPECT_EQ(table_.GetSlot(2), c.slot2);
      EXPECT_EQ(table_.GetSlot(1), c.slot1 < 0 ? 99 : c.slot1);
      EXPECT_EQ(table_.GetSlot(0), queryOff ? c.slot0 : 77) << "slot 0 follows the fix only while the query is off";
    }
  }
}

TEST_F(StatusQueryTest, ModemStatusesAndConnectionStates) {
  StatusMonitor monitor(&environment_);
  monitor.SetStatusTable(&table_);
  const int states[][2] = {{0, 0},  {1, 74}, {2, 73}, {3, 1},  {4, 70}, {5, 71},
                           {7, 72}, {8, 75}, {9, 76}, {10, 77}, {11, 1}};
  for (const auto& state : states) {
    monitor.OnModemStatus(state[0]);
    EXPECT_EQ(table_.GetSlot(4), state[1]) << "state " << state[0];
  }
  for (int unchanged : {6, 12, -1}) {
    monitor.OnModemStatus(unchanged);
    EXPECT_EQ(table_.GetSlot(4), 1) << "state " << unchanged << " leaves the slot";
  }
  const int events[][3] = {{1, 0, 51},      {2, 0, 52},      {14, 0, 53}, {0x2000, 0, 0},
                           {0x2001, 0, 50}, {0x3000, 0, 1},  {99, 0, 1},  {99, 1, 50},
                           {0x2000, 0, 0},  {0x3000, 7, 50}};
  for (const auto& event : events) {
    monitor.OnValue(event[0], event[1]);
    EXPECT_EQ(table_.GetSlot(5), event[2]) << "event " << event[0] << " flag " << event[1];
  }
}

TEST_F(StatusQueryTest, TheDeviceStatusQueryFillsSlotZeroUntilAFixIsValid) {
  StatusMonitor monitor(&environment_);
  monitor.SetStatusTable(&table_);
  table_.SetSlot(2, 31);  // no valid fix
  const std::uint32_t reports[][2] = {{0, 0}, {31, 12}, {32, 10}, {34, 13}, {33, 1}, {7, 1}};
  for (const auto& report : reports) {
    Report(report[0]);
    monitor.OnTimer();
    EXPECT_EQ(table_.GetSlot(0), report[1]) << "report " << report[0];
  }
  // A failing query shows 11 and closes the port; the next tick opens it again and asks anew.
  Report(32, false);
  monitor.OnTimer();
  EXPECT_EQ(table_.GetSlot(0), 11);
  EXPECT_TRUE(monitor.IsQueryEnabled());
  Report(32);
  monitor.OnTimer();
  EXPECT_EQ(table_.GetSlot(0), 10);
  // With a valid fix the slot is cleared without asking.
  monitor.OnPosition(StatusFix(2));
  Report(32, false);
  monitor.OnTimer();
  EXPECT_EQ(table_.GetSlot(0), 0);
}

TEST_F(StatusMonitorTest, FixesThatStopForFiveSecondsShowNoFixAtTheNextTick) {
  ce::SetDeviceConfig(ce::DeviceConfig{});
  const ce::HANDLE held = ce::CreateCommFile(u"BTU0:", 0, 0, 0);
  PositionManager positions;
  StatusMonitor monitor(&environment_);
  monitor.Start(&table_, &positions);
  positions.OnPosition(StatusFix(2));
  EXPECT_EQ(table_.GetSlot(2), 0);
  ASSERT_TRUE(ce::RunFor(5000));
  EXPECT_EQ(table_.GetSlot(2), 0) << "5000 ms is not more than 5000 ms";
  ASSERT_TRUE(ce::RunFor(1000));
  EXPECT_EQ(table_.GetSlot(2), 30);
  positions.OnPosition(StatusFix(2));
  EXPECT_EQ(table_.GetSlot(2), 0);
  monitor.Stop();
  positions.OnPosition(StatusFix(3));
  EXPECT_EQ(table_.GetSlot(2), 0) << "no longer listening";
  ce::CloseHandle(held);
}

// Keep-alive: the limit from text 7500 in seconds; the device is kept awake while the screen was
// touched or the vehicle moved within it; past it, with text 8011, the program ends with 0.
TEST_F(StatusMonitorTest, KeepAliveEndsTheProgramAfterTheLimitWithoutTouchOrMotion) {
  environment_.texts = {{7500, "600"}, {8011, "1"}};
  KeepAliveMonitor keepAlive(&environment_);
  keepAlive.Start();
  EXPECT_TRUE(keepAlive.IsEnabled());
  EXPECT_EQ(keepAlive.GetLimitMs(), 600000u);
  EXPECT_TRUE(keepAlive.QuitsOnInactivity());

  keepAlive.OnPosition(StatusFix(2, 1));
  EXPECT_EQ(environment_.reloads, 1) << "moving keeps the device awake at once";
  keepAlive.OnPosition(StatusFix(2, 2));
  keepAlive.OnPosition(StatusFix(1, 1));
  EXPECT_EQ(environment_.reloads, 1) << "standing or without a valid fix: no signal";

  // Touched 100 s ago, moved just now: awake.
  environment_.idleMs = 100000;
  ASSERT_TRUE(ce::RunFor(30000));
  EXPECT_EQ(environment_.reloads, 2);
  // No touch for the whole limit, but the last motion is within it.
  environment_.idleMs = 700000;
  ASSERT_TRUE(ce::RunFor(540000));
  EXPECT_TRUE(environment_.exits.empty());
  // Past the limit without touch and motion: the next 30 s tick ends the program.
  ASSERT_TRUE(ce::RunFor(60000));
  ASSERT_FALSE(environment_.exits.empty());
  EXPECT_EQ(environment_.exits.front(), 0);
  keepAlive.Stop();
}

TEST_F(StatusMonitorTest, KeepAliveWithoutQuitTextOrLimit) {
  {
    environment_.texts = {{7500, "60"}};
    environment_.idleMs = 0xFFFFFFFF;
    KeepAliveMonitor keepAlive(&environment_);
    keepAlive.Start();
    ASSERT_TRUE(ce::RunFor(300000));
    EXPECT_TRUE(environment_.exits.empty()) << "without text 8011 the device's own time-outs apply";
    EXPECT_EQ(environment_.reloads, 1) << "awake only for the limit after the start";
  }
  environment_.reloads = 0;
  environment_.texts = {{8011, "1"}};
  KeepAliveMonitor keepAlive(&environment_);
  keepAlive.Start();
  EXPECT_FALSE(keepAlive.IsEnabled());
  keepAlive.OnPosition(StatusFix(2, 1));
  ASSERT_TRUE(ce::RunFor(300000));
  EXPECT_TRUE(environment_.exits.empty());
  EXPECT_EQ(environment_.reloads, 0) << "off without a limit";
}

}  // namespace
