// The route simulation on the test clock: the device's report every second on the user-interface
// timer, and the position manager running it (real fixes hidden but recorded, the frozen
// simulation held at the last valid fix and ended by a real fix above 15 km/h, a simulated 0°, 0°
// replaced by the last valid position).
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/frame/PositionManager.h"
#include "app/tests/support/MemorySettings.h"
#include "devices/position/RouteSimulationDevice.h"
#include "engine/MapPoint.h"
#include "foundation/String.h"
#include "foundation/ThreadBinding.h"
#include "foundation/TimerManager.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/SystemTime.h"
#include "platform/TestDeviceRoot.h"
#include "platform/Threads.h"

namespace {

class RecordLog : public PositionListener {
 public:
  void OnPosition(const PositionRecord& record) override { records.push_back(record); }
  std::vector<PositionRecord> records;
};

PositionRecord RealFix(double latitude, double longitude, double speed) {
  PositionRecord r;
  r.fixStatus = PositionRecord::kValidFix;
  r.latitude = latitude;
  r.latitudeValid = 1;
  r.longitude = longitude;
  r.longitudeValid = 1;
  r.SetSpeed(speed);
  r.tick = ce::GetTickCount();
  return r;
}

class RouteSimulationTest : public testing::Test {
 protected:
  void SetUp() override {
    ce::GetTimeZoneInformation(&savedZone_);
    // A timer manager left by an earlier test in this process would run on the real clock.
    TimerManager::DestroyInstance();
    ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
  }
  void TearDown() override {
    TimerManager::DestroyInstance();
    ThreadBinding::SetUiThread(0);
    ce::SetTimeZoneInformation(&savedZone_);
  }
  // Local time one hour ahead of UTC.
  static void SetLocalClock(int year, int hour) {
    ce::TIME_ZONE_INFORMATION zone{};
    zone.Bias = -60;
    ce::SetTimeZoneInformation(&zone);
    ce::SYSTEMTIME local{};
    local.wYear = static_cast<ce::WORD>(year);
    local.wMonth = 2;
    local.wDay = 1;
    local.wHour = static_cast<ce::WORD>(hour);
    local.wMinute = 46;
    local.wSecond = 3;
    ASSERT_TRUE(ce::SetLocalTime(&local));
  }

  ce::TestDeviceRoot root_;
  ce::TestClock clock_;
  ce::TIME_ZONE_INFORMATION savedZone_{};
  RecordLog log_;
};

TEST_F(RouteSimulationTest, TheDeviceRepeatsItsPositionEverySecondOnTheTimer) {
  SetLocalClock(2007, 13);
  RouteSimulationDevice device;
  String name;
  device.GetName(name);
  EXPECT_STREQ(String(kEncodingNarrow, name).GetNarrow(), "Route Simulation");
  device.Start(&log_);
  ASSERT_TRUE(ce::RunFor(1000));
  // Before the first position: 0°, 0°, simulated, no speed.
  ASSERT_EQ(log_.records.size(), 1u);
  EXPECT_EQ(log_.records[0].simulated, 1);
  EXPECT_EQ(log_.records[0].latitude, 0.0);
  EXPECT_FALSE(log_.records[0].latitudeValid || log_.records[0].speedValid);
  EXPECT_EQ(log_.records[0].movingState, 0);

  struct Case {
    int year;
    int speedValid;
    int movingState;
    bool dateValid;
  };
  for (const Case& c : {Case{2007, 1, 1, true}, Case{2006, 0, 0, true}, Case{2005, 1, 1, false}}) {
    SCOPED_TRACE(testing::Message() << c.year << ", speed flag " << c.speedValid);
    SetLocalClock(c.year, 13);
    device.SetSimulatedPosition(13.26, 53.55, 30.0, c.speedValid, 45.0, 1);
    log_.records.clear();
    ASSERT_TRUE(ce::RunFor(3000));
    ASSERT_EQ(log_.records.size(), 3u) << "one report a second";
    EXPECT_EQ(log_.records[1].tick - log_.records[0].tick, 1000u);
    const PositionRecord& r = log_.records[2];
    EXPECT_EQ(r.simulated, 1);
    EXPECT_EQ(r.fixStatus, 2);
    EXPECT_EQ(r.latitude, 53.55);
    EXPECT_EQ(r.longitude, 13.26);
    EXPECT_TRUE(r.latitudeValid && r.longitudeValid && r.courseValid && r.signalQualityValid);
    EXPECT_EQ(r.speedValid, c.speedValid);
    EXPECT_EQ(r.movingState, c.movingState);
    EXPECT_EQ(r.dateValid != 0, c.dateValid);
    // UTC: the local time less the hour offset, as it was when the position was given.
    EXPECT_EQ((std::vector<int>{r.utc.year, r.utc.month, r.utc.day, r.utc.hour, r.utc.minute, r.utc.second}),
              (std::vector<int>{c.year, 2, 1, 12, 46, 3}));
  }
  device.ReportNow();
  EXPECT_EQ(log_.records.size(), 4u) << "at once, when asked";
  device.Stop();
  ASSERT_TRUE(ce::RunFor(3000));
  device.ReportNow();
  EXPECT_EQ(log_.records.size(), 4u) << "nothing once stopped";
}

// A frozen simulation is given its position on the device's thread while the timer reports on
// the user-interface thread: every report is one whole position (the race detector's build checks
// the rest).
TEST_F(RouteSimulationTest, APositionGivenOnAnotherThreadIsReportedWhole) {
  RouteSimulationDevice device;
  struct Check : PositionListener {
    void OnPosition(const PositionRecord& r) override {
      if (r.longitude != 2 * r.latitude) ++torn;
    }
    int torn = 0;
  } check;
  device.Start(&check);
  std::atomic<bool> stop{false};
  std::thread other([&] {
    for (int n = 0; !stop; ++n) device.SetSimulatedPosition(n % 80 * 2.0, n % 80, 30.0, 1, 10.0, 1);
  });
  for (int i = 0; i < 20000; ++i) device.ReportNow();
  stop = true;
  other.join();
  device.Stop();
  EXPECT_EQ(check.torn, 0);
}

class SimulatingManagerTest : public RouteSimulationTest {
 protected:
  void SetUp() override {
    RouteSimulationTest::SetUp();
    manager_.SetRouteSimulation(std::make_unique<RouteSimulationDevice>());
    manager_.AddListener(&log_);
  }
  // The route simulation's timer leaves the timer manager before that goes.
  void TearDown() override {
    manager_.Stop();
    RouteSimulationTest::TearDown();
  }
  RouteSimulationDevice& Device() { return *static_cast<RouteSimulationDevice*>(manager_.GetRouteSimulation()); }

  MemorySettings settings_;
  PositionManager manager_{&settings_};
};

// On: the simulated positions drive; real fixes are recorded and become the last valid fix but do
// not reach the listeners.
TEST_F(SimulatingManagerTest, OnRealFixesAreHiddenButRecorded) {
  ASSERT_TRUE(ce::AddStorageCard(u"SD"));
  ASSERT_TRUE(ce::CreateDirectory(u"\\SD\\tracks", nullptr));
  manager_.SetSimulation(true);
  EXPECT_TRUE(manager_.IsSimulationActive());
  EXPECT_TRUE(log_.records.empty()) << "the report when switching on comes before the flag";
  manager_.SetSimulatedPosition(13.3, 53.6, 0.0, 0, 0.0, 0);
  ASSERT_EQ(log_.records.size(), 1u) << "a new position is reported at once";
  EXPECT_EQ(log_.records[0].simulated, 1);
  EXPECT_EQ(log_.records[0].latitude, 53.6);

  manager_.OnPosition(RealFix(53.55, 13.26, 3.0));
  EXPECT_EQ(log_.records.size(), 1u) << "the real fix is hidden";
  EXPECT_EQ(manager_.GetLastValidPosition().latitude, 53.55);
  ASSERT_TRUE(ce::RunFor(1000));
  ASSERT_EQ(log_.records.size(), 2u);
  EXPECT_EQ(log_.records[1].latitude, 53.6) << "the simulation goes on";
  std::ifstream track(ce::MapDevicePath(manager_.GetTrackPath()));
  std::string line;
  ASSERT_TRUE(std::getline(track, line)) << "the real fix is recorded";
  EXPECT_NE(line.find("13.260000, 53.550000"), std::string::npos) << line;

  manager_.SetSimulation(false);
  EXPECT_FALSE(manager_.IsSimulationActive());
  ASSERT_TRUE(ce::RunFor(3000));
  EXPECT_EQ(log_.records.size(), 2u) << "off: the device is stopped";
  manager_.OnPosition(RealFix(53.56, 13.26, 3.0));
  EXPECT_EQ(log_.records.size(), 3u);
}

// Frozen: real valid fixes pass and hold the simulation at the last valid fix (its immediate and
// its next timer report are dropped); a real valid fix above 15 km/h ends the simulation.
TEST_F(SimulatingManagerTest, FrozenTheRealFixesPassAndTwentyKilometresAnHourEndIt) {
  manager_.SetSimulation(true);
  manager_.SetSimulatedPosition(13.3, 53.6, 0.0, 0, 0.0, 0);
  manager_.SetFrozen(true);
  EXPECT_FALSE(manager_.IsSimulationActive());
  log_.records.clear();

  manager_.OnPosition(RealFix(53.55, 13.26, 10.0));
  ASSERT_EQ(log_.records.size(), 1u) << "only the real fix";
  EXPECT_EQ(log_.records[0].simulated, 0);
  EXPECT_EQ(Device().GetRecord().latitude, 53.55) << "held at the last valid fix";
  ASSERT_TRUE(ce::RunFor(1000));
  EXPECT_EQ(log_.records.size(), 1u) << "the next timer report is dropped";
  ASSERT_TRUE(ce::RunFor(1000));
  ASSERT_EQ(log_.records.size(), 2u);
  EXPECT_EQ(log_.records[1].simulated, 1);
  EXPECT_EQ(log_.records[1].latitude, 53.55);

  // A destination given while frozen stays at the last valid position.
  manager_.SetSimulatedPosition(14.0, 54.0, 0.0, 0, 0.0, 0);
  EXPECT_EQ(Device().GetRecord().latitude, 53.55);
  EXPECT_EQ(Device().GetRecord().longitude, 13.26);

  // Real fixes without a fix pass nothing while frozen; 20 km/h ends the simulation.
  log_.records.clear();
  PositionRecord noFix;
  noFix.tick = ce::GetTickCount() + 20000;
  manager_.OnPosition(noFix);
  EXPECT_TRUE(log_.records.empty());
  manager_.OnPosition(RealFix(53.551, 13.26, 20.0));
  EXPECT_FALSE(manager_.IsSimulationOn());
  ASSERT_EQ(log_.records.size(), 1u);
  EXPECT_EQ(log_.records[0].simulated, 0);
  ASSERT_TRUE(ce::RunFor(3000));
  EXPECT_EQ(log_.records.size(), 1u) << "the timer's reports are dropped";
}

// A simulated 0°, 0° (no position given yet) takes the last valid position; without one near
// there either the simulation switches itself off.
TEST_F(SimulatingManagerTest, ASimulatedZeroPositionTakesTheLastValidPosition) {
  manager_.SetSimulation(true);
  ASSERT_TRUE(ce::RunFor(1000));
  ASSERT_EQ(log_.records.size(), 1u);
  const PositionRecord stored = manager_.GetLastValidPosition();  // the default position
  EXPECT_EQ(log_.records[0].simulated, 1);
  EXPECT_EQ(log_.records[0].latitude, stored.latitude);
  EXPECT_EQ(log_.records[0].longitude, stored.longitude);

  MemorySettings nowhere;
  nowhere.numbers[{PositionManager::kSection, PositionManager::kMercatorXName}] = 0;
  nowhere.numbers[{PositionManager::kSection, PositionManager::kMercatorYName}] = 0;
  PositionManager manager(&nowhere);
  manager.SetRouteSimulation(std::make_unique<RouteSimulationDevice>());
  RecordLog log;
  manager.AddListener(&log);
  manager.SetSimulation(true);
  ASSERT_TRUE(ce::RunFor(1000));
  EXPECT_TRUE(log.records.empty());
  EXPECT_FALSE(manager.IsSimulationOn());
}

}  // namespace
