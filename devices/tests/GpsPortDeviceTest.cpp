// The GPS driver device: the driver's fix record mapped into position records, and the device on
// its worker thread against the driver behind "GPS1:" (platform/GpsDriver.h), scripted to answer,
// fail and fall silent, and on scripted streams for what the driver port cannot do.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "app/frame/PositionManager.h"
#include "devices/position/GpsPortDevice.h"
#include "foundation/DeviceStreamBase.h"
#include "foundation/SerialPort.h"
#include "foundation/String.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/GpsDriver.h"
#include "platform/TestDeviceRoot.h"
#include "support/PositionLog.h"
#include "tools/SharedDataFile.h"

namespace {

using namespace std::chrono_literals;

// NaN fails every ordered comparison, so a check written as "outside the range" would let it
// through. The NaN rows below cover that case.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The base that tests alter one field at a time. Every flag is 1, the state is 2 and the speed of
// 48 km/h is well above the 6 km/h from which a fix counts as moving, so an untouched fix maps to
// valid values throughout. The negative longitude shows that the sign survives.
ce::GpsDriverFix ValidFix() {
  ce::GpsDriverFix fix;
  fix.hour = 12;
  fix.minute = 34;
  fix.second = 56;
  fix.latitude = 53.79;
  fix.latitudeFlag = 1;
  fix.longitude = -1.75;
  fix.longitudeFlag = 1;
  fix.course = 271.5;
  fix.courseFlag = 1;
  fix.speedKmh = 48.0;
  fix.speedFlag = 1;
  fix.state = 2;
  return fix;
}

// Takes the fix through the driver's byte record instead of handing it over as a struct, so the
// layout WriteGpsFixRecord writes must match the one MapFixRecord reads. MapFixRecord is static,
// so no device, port or thread is needed.
PositionRecord Mapped(const ce::GpsDriverFix& fix) {
  std::uint8_t bytes[ce::kGpsFixRecordBytes];
  ce::WriteGpsFixRecord(fix, bytes);
  PositionRecord record;
  GpsPortDevice::MapFixRecord(bytes, record);
  return record;
}

// Polls until the condition holds; false only after a minute of real time, a guard against a hang
// that no busy machine comes near.
template <class Condition>
bool Eventually(Condition condition, int timeoutMs = 60000) {
  // The deadline is on the steady clock, so a test that advances a ce::TestClock does not use up
  // this time limit.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The condition is checked before the deadline, so one that already holds returns at once
  // without sleeping. It runs on the test's thread while the worker is busy, so whatever it reads
  // must be atomic or otherwise synchronised.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

TEST(GpsPortDeviceTest, DriverStatesPassThroughAndSixAndUnknownStatesAreMapped) {
  struct Case {
    std::int32_t state;
    std::int32_t status;
  };
  // States 0 to 5 come out unchanged and 6 becomes 7. A driver state of 7 is not that same 7: like
  // 9 and -1 it is unknown and becomes 0.
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 4}, Case{5, 5}, Case{6, 7},
                        Case{7, 0}, Case{9, 0}, Case{-1, 0}}) {
    SCOPED_TRACE(c.state);
    ce::GpsDriverFix fix = ValidFix();
    fix.state = c.state;
    EXPECT_EQ(Mapped(fix).fixStatus, c.status);
  }
}

TEST(GpsPortDeviceTest, ValuesAreValidOnlyWithFlagOneAndWithinTheReceiversLimits) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything; kNaN and
    // kInfinity can be used because they are constants at namespace scope.
    void (*change)(ce::GpsDriverFix&);
    bool latitude, longitude, course, speed;
    // The expected movingState: 1 from 6.0 km/h upwards, 2 below that, and 0 when the speed is not
    // valid and so says nothing about movement.
    std::int32_t moving;
  };
  // Each row spoils at most one field, and the columns that stay true show that one bad value does
  // not take the others with it. Flags 0, 2 and 255 are all refused, so a test for "not zero"
  // would be wrong in the mapping.
  const Case cases[] = {
      {"all valid", [](ce::GpsDriverFix&) {}, true, true, true, true, 1},
      {"speed flag 2", [](ce::GpsDriverFix& f) { f.speedFlag = 2; }, true, true, true, false, 0},
      {"latitude flag 0", [](ce::GpsDriverFix& f) { f.latitudeFlag = 0; }, false, true, true, true, 1},
      {"course flag 255", [](ce::GpsDriverFix& f) { f.courseFlag = 255; }, true, true, false, true, 1},
      {"speed 6.0 moves", [](ce::GpsDriverFix& f) { f.speedKmh = 6.0; }, true, true, true, true, 1},
      {"speed 5.99 stands", [](ce::GpsDriverFix& f) { f.speedKmh = 5.99; }, true, true, true, true, 2},
      {"latitude NaN", [](ce::GpsDriverFix& f) { f.latitude = kNaN; }, false, true, true, true, 1},
      {"latitude 90.5", [](ce::GpsDriverFix& f) { f.latitude = 90.5; }, false, true, true, true, 1},
      {"longitude -180.5", [](ce::GpsDriverFix& f) { f.longitude = -180.5; }, true, false, true, true, 1},
      {"longitude infinite", [](ce::GpsDriverFix& f) { f.longitude = kInfinity; }, true, false, true, true, 1},
      {"course 361", [](ce::GpsDriverFix& f) { f.course = 361.0; }, true, true, false, true, 1},
      {"course NaN", [](ce::GpsDriverFix& f) { f.course = kNaN; }, true, true, false, true, 1},
      {"speed beyond the limit", [](ce::GpsDriverFix& f) { f.speedKmh = 1e9; }, true, true, true, false, 0},
      {"speed NaN", [](ce::GpsDriverFix& f) { f.speedKmh = kNaN; }, true, true, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ce::GpsDriverFix fix = ValidFix();
    c.change(fix);
    const PositionRecord r = Mapped(fix);
    EXPECT_EQ(r.latitudeValid != 0, c.latitude);
    EXPECT_EQ(r.longitudeValid != 0, c.longitude);
    EXPECT_EQ(r.courseValid != 0, c.course);
    EXPECT_EQ(r.speedValid != 0, c.speed);
    EXPECT_EQ(r.movingState, c.moving);
    // A value that is not valid is not passed on either.
    for (double value : {r.latitude, r.longitude, r.course, r.speed}) EXPECT_TRUE(std::isfinite(value));
    // The finite check above would accept a refused latitude of 90.5, so this asks for the exact
    // replacement: a value that is not valid arrives as 0.0.
    if (!c.latitude) {
      EXPECT_EQ(r.latitude, 0.0);
    }
    if (!c.speed) {
      EXPECT_EQ(r.speed, 0.0);
    }
  }
  // The unaltered fix must arrive in full double precision. Passing 53.79 through a float would
  // shift it by far more than EXPECT_DOUBLE_EQ tolerates.
  const PositionRecord r = Mapped(ValidFix());
  EXPECT_DOUBLE_EQ(r.latitude, 53.79);
  EXPECT_DOUBLE_EQ(r.longitude, -1.75);
  EXPECT_DOUBLE_EQ(r.course, 271.5);
  EXPECT_DOUBLE_EQ(r.speed, 48.0);
  EXPECT_EQ(r.utc.hour, 12);
  EXPECT_EQ(r.utc.minute, 34);
  EXPECT_EQ(r.utc.second, 56);
  EXPECT_EQ(r.utc.year, -1) << "the driver gives no date";
  EXPECT_EQ(r.dateValid, 0);
}

// A device on the driver's port "GPS1:" of a private device root that carries the driver.
class GpsDriverTest : public testing::Test {
 protected:
  // The configuration has to name the driver before anything opens the port. The members are
  // already built when this body runs, so the private device root is in place by then. The device
  // is only attached here; each test sets its script first and then starts it.
  GpsDriverTest() {
    ce::DeviceConfig config;
    config.gpsDriver = true;
    ce::SetDeviceConfig(config);
    ce::ResetGpsDriver();
    device_.AttachStream(&port_);
  }
  ~GpsDriverTest() override {
    // The worker must end before the members go. They are destroyed in reverse order, log_ first
    // and then device_ and port_, so a worker still running could write to a dead log.
    device_.Stop();
    ce::ResetGpsDriver();
    ce::ResetDeviceConfig();
  }

  ce::TestDeviceRoot root_;
  SerialPort port_{1, String("GPS")};
  GpsPortDevice device_;
  PositionLog log_;
};

TEST_F(GpsDriverTest, OnlyAnswersOfTheWholeRecordSizeBecomeRecords) {
  // The driver hands its fixes out in all three passes; what differs is the length it reports for
  // each answer. Neither 100 nor 200 bytes may be taken for a record. The same device is started
  // again in each pass, so a Stop must leave it fit for another Start.
  for (ce::DWORD answer : {ce::kGpsFixRecordBytes, ce::DWORD{100}, ce::DWORD{200}}) {
    SCOPED_TRACE(answer);
    PositionLog log;
    ce::GpsDriverScript script;
    script.fixes = {ValidFix(), ValidFix()};
    script.answerBytes = answer;
    ce::SetGpsDriverScript(script);
    device_.Start(&log);
    // Both fixes are fetched; the driver then has nothing new and the device waits.
    ASSERT_TRUE(Eventually([] { return ce::GpsDriverFixesHandedOut() == 2 && ce::GpsDriverEventWaits() >= 3; }));
    // Each fetch follows a wait, so a third wait means the worker is already done with the second
    // fix. The number of records is therefore final when it is read here.
    EXPECT_EQ(log.Records().size(), answer == ce::kGpsFixRecordBytes ? 2u : 0u);
    EXPECT_EQ(device_.Stop(), 1) << "Stop closes the port";
    EXPECT_FALSE(port_.IsOpen());
  }
}

TEST_F(GpsDriverTest, AFailingWaitCostsOneSecondPerStepOnTheTestClock) {
  // Created before the device starts, so that the worker's pauses are measured on this clock from
  // the first one on.
  ce::TestClock clock;
  ce::GpsDriverScript script;
  script.fixes = {ValidFix()};
  script.wait = ce::GpsDriverWait::kFails;
  ce::SetGpsDriverScript(script);
  device_.Start(&log_);
  // The port's open settles for a moment of platform time first.
  ASSERT_TRUE(clock.WaitForTimedWaiters(1));
  // Only safe once the worker is known to be waiting. If the clock moved first, the worker would
  // begin its settling time afterwards and nobody would advance the clock for it.
  clock.Advance(SerialPort::kSettleMs);
  for (std::size_t step = 1; step <= 3; ++step) {
    SCOPED_TRACE(step);
    std::uint64_t deadline = 0;
    // Both parts are needed. The count alone can already be right before the worker has begun its
    // pause, and an advance at that point would be lost. NextDeadline fills in the deadline, so it
    // has to stand before the comparison.
    ASSERT_TRUE(Eventually([&] {
      return ce::GpsDriverEventWaits() == step && clock.NextDeadline(deadline) && deadline == clock.Now() + 1000;
    })) << "each failed wait is followed by a 1000 ms pause";
    // The clock stops one millisecond short of the deadline, and the real 20 ms give a worker that
    // wakes too early the chance to show itself. The last millisecond then releases the next step:
    // from time t, the new attempt comes at t + 1000 and not at t + 999.
    clock.Advance(999);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ce::GpsDriverEventWaits(), step) << "no new attempt before the second is over";
    clock.Advance(1);
  }
  EXPECT_TRUE(log_.Records().empty());
  // The scripted fix is still with the driver: after a failed wait the device does not try to
  // fetch.
  EXPECT_EQ(ce::GpsDriverFixesHandedOut(), 0u);
}

TEST_F(GpsDriverTest, StopEndsAWaitForADriverThatFellSilent) {
  ce::GpsDriverScript script;
  script.fixes = {ValidFix()};
  script.wait = ce::GpsDriverWait::kBlocks;
  ce::SetGpsDriverScript(script);
  device_.Start(&log_);
  ASSERT_TRUE(Eventually([] { return ce::GpsDriverEventWaits() == 1; }));
  std::this_thread::sleep_for(50ms);  // well inside the wait
  // The driver's wait never ends by itself: a Stop that did not end it would never return.
  device_.Stop();
  // Stop has joined up all its work when it returns: no thread, a closed port, and no record made
  // from a wait that ended without data.
  EXPECT_FALSE(device_.HasThread());
  EXPECT_FALSE(port_.IsOpen());
  EXPECT_TRUE(log_.Records().empty());
}

TEST_F(GpsDriverTest, AnOpenThatFailsIsRetriedEverySecondWithoutRecords) {
  ce::GpsDriverScript script;
  script.fixes = {ValidFix()};
  script.openFails = true;
  ce::SetGpsDriverScript(script);
  device_.Start(&log_);
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(port_.IsOpen());
  // A failed open ends the step, so the device does not go on to wait on a port it does not have.
  EXPECT_EQ(ce::GpsDriverEventWaits(), 0u);
  EXPECT_TRUE(log_.Records().empty());
  // The driver comes back: the next step reads its fix.
  script.openFails = false;
  ce::SetGpsDriverScript(script);
  // No test clock is installed here, so the pause before the retry passes in real time. The device
  // is not started again: the same worker has to recover by itself.
  EXPECT_TRUE(log_.WaitFor(1, 60000));
}

TEST_F(GpsDriverTest, TheBradfordDriveReachesThePositionManager) {
  const std::vector<ce::GpsDriverFix> fixes =
      ce::DecodeGpsDriverLog(FindSharedDataFile(VELOMAR_SOURCE_DIR, "nmea/drives/bradford-2008-car.nmea"));
  // Checked before the replay because the comparison below goes by index and reads record 600.
  ASSERT_EQ(fixes.size(), 1241u) << "one fix per RMC of the drive";
  ce::GpsDriverScript script;
  script.fixes = fixes;
  ce::SetGpsDriverScript(script);

  PositionManager manager;
  PositionLog heard;
  manager.AddListener(&heard);
  // The manager starts and stops the device from here on; the test does not call the device's
  // Start itself.
  manager.SetDevice(&device_, &port_);
  manager.Start();
  ASSERT_TRUE(heard.WaitFor(fixes.size(), 60000));
  manager.Stop();
  manager.SetDevice(nullptr, nullptr);
  // The log is declared after the manager and so is destroyed before it; the manager must not be
  // left with a pointer to it.
  manager.RemoveListener(&heard);

  const std::vector<PositionRecord> records = heard.Records();
  ASSERT_EQ(records.size(), fixes.size());
  // The manager bridges gaps in the fixes by dead reckoning, moves a moving fix ahead by the
  // distance it lags (at 130 km/h about 30 m, under 0.0005 degrees) and takes a course near north
  // from the movement: otherwise the valid fixes arrive as the driver gave them.
  std::size_t valid = 0;
  for (std::size_t i = 0; i < fixes.size(); ++i) {
    SCOPED_TRACE(i);
    const ce::GpsDriverFix& f = fixes[i];
    const PositionRecord& r = records[i];
    // The time is compared for every fix, valid or not. It proves that record i really belongs to
    // fix i, on which the remaining comparisons rest.
    ASSERT_EQ(r.utc.hour, f.hour);
    ASSERT_EQ(r.utc.minute, f.minute);
    ASSERT_EQ(r.utc.second, f.second);
    ASSERT_EQ(r.dateValid, 0);
    // For other states the manager may have supplied a position of its own, so there is nothing of
    // the driver's to compare.
    if (f.state != PositionRecord::kValidFix) continue;
    ++valid;
    ASSERT_EQ(r.fixStatus, f.state);
    ASSERT_TRUE(r.latitudeValid && r.longitudeValid);
    ASSERT_NEAR(r.latitude, f.latitude, 5e-4);
    // Longitude is the tighter case. At 53.8 degrees north a degree of longitude is about 66 km,
    // so 30 m are about 0.00046 degrees, against 0.00027 degrees in latitude.
    ASSERT_NEAR(r.longitude, f.longitude, 5e-4);
    ASSERT_EQ(r.speedValid, f.speedFlag);
    if (r.speedValid) {
      ASSERT_NEAR(r.speed, f.speedKmh, 1e-9);
    }
    ASSERT_EQ(r.courseValid, f.courseFlag);
    if (r.courseValid && f.course >= 0.5) {
      ASSERT_NEAR(r.course, f.course, 1e-9);
    }
  }
  // Guards against a loop that passes by skipping: of 1241 fixes at least 621 must have been
  // compared.
  EXPECT_GT(valid, fixes.size() / 2);
  // A fix somewhere in Bradford.
  EXPECT_NEAR(records[600].latitude, 53.8, 0.2);
  EXPECT_NEAR(records[600].longitude, -1.75, 0.2);
}

// A stream whose opens, arm, controls and closes answer from a script and are counted.
class ScriptedDriverStream : public DeviceStreamBase {
 public:
  int Open() override {
    ++opens;
    // An open that is scripted to fail leaves the stream closed, so IsOpen agrees with the result
    // returned.
    open_ = openResult == kStreamOk;
    return openResult;
  }
  int Close() override {
    // Counted even when the stream is not open, so that a second close shows up.
    ++closes;
    open_ = false;
    return kStreamOk;
  }
  bool IsOpen() override { return open_; }
  void GetName(String& name) override { name = String("scripted"); }
  int Read(void*, std::uint32_t, std::uint32_t& count) override {
    count = 0;
    return kStreamError;
  }
  int Write(const void*, std::uint32_t, std::uint32_t& count) override {
    count = 0;
    return kStreamError;
  }
  int ArmDataEvent() override {
    ++arms;
    return armResult;
  }
  int WaitDataEvent() override {
    ++waits;
    // Fails at once instead of blocking, so a device that waits when it should not is counted and
    // does not hang the test.
    return kStreamEventWaitFailed;
  }
  int IoControl(std::uint32_t code, const void* in, std::uint32_t inSize, void*, std::uint32_t,
                std::uint32_t& returned) override {
    lastCode = code;
    // Copied by length because the record contains zero bytes. The output buffer is left alone;
    // only the returned size is scripted.
    lastInput.assign(static_cast<const char*>(in), inSize);
    returned = controlReturned;
    return controlResult;
  }

  int openResult = kStreamOk;
  int armResult = kStreamOk;
  int controlResult = kStreamOk;
  std::uint32_t controlReturned = 8;
  // Atomic because the worker raises them while the test polls. The scripted results above are
  // plain, so they must be set before the device starts.
  std::atomic<int> opens{0}, closes{0}, arms{0}, waits{0};
  std::uint32_t lastCode = 0;
  std::string lastInput;

 private:
  std::atomic<bool> open_{false};
};

TEST(GpsPortDeviceStreamTest, AFailedArmClosesTheStreamAndNoWaitFollows) {
  ScriptedDriverStream stream;
  stream.armResult = kStreamError;
  GpsPortDevice device;
  PositionLog log;
  device.AttachStream(&stream);
  device.Start(&log);
  ASSERT_TRUE(Eventually([&] { return stream.arms.load() >= 1; }));
  device.Stop();
  // At least one, not exactly one: the worker may have opened and armed again before Stop.
  EXPECT_GE(stream.closes.load(), 1);
  EXPECT_FALSE(stream.IsOpen());
  EXPECT_EQ(stream.waits.load(), 0);
  EXPECT_TRUE(log.Records().empty());
}

TEST(GpsPortDeviceStreamTest, TheModeRecordIsSentAndTheStreamClosedInEveryCase) {
  struct Case {
    const char* name;
    int open, control;
    std::uint32_t returned;
    bool sent;
  };
  // In the last row the control call itself succeeds but returns 4 bytes instead of 8, which must
  // also count as not sent.
  for (const Case& c : {Case{"taken", kStreamOk, kStreamOk, 8, true},
                        Case{"open fails", kStreamOpenFailed, kStreamOk, 8, false},
                        Case{"control fails", kStreamOk, kStreamError, 8, false},
                        Case{"short answer", kStreamOk, kStreamOk, 4, false}}) {
    SCOPED_TRACE(c.name);
    ScriptedDriverStream stream;
    stream.openResult = c.open;
    stream.controlResult = c.control;
    stream.controlReturned = c.returned;
    EXPECT_EQ(GpsPortDevice::SendMode(stream, 1, 12), c.sent);
    EXPECT_FALSE(stream.IsOpen());
    // A stream that never opened received no control call, so there is no code or input to
    // compare.
    if (c.open != kStreamOk) continue;
    EXPECT_EQ(stream.closes.load(), 1);
    EXPECT_EQ(stream.lastCode, GpsPortDevice::kSetModeCode);
    // Two 32-bit numbers, low byte first: 1 is 01 00 00 00 and 12 is 0C 00 00 00. The length 8 is
    // given because the string would otherwise end at the first zero byte.
    EXPECT_EQ(stream.lastInput, std::string("\x01\x00\x00\x00\x0C\x00\x00\x00", 8));
  }
}

TEST_F(GpsDriverTest, TheDriverRecordsTheModesSentThroughItsPort) {
  EXPECT_TRUE(GpsPortDevice::SendMode(port_, 1, 12));
  EXPECT_FALSE(port_.IsOpen());
  // SendMode opens and closes the port itself, so a second call works from the closed state the
  // first one left.
  EXPECT_TRUE(GpsPortDevice::SendMode(port_, 1, 1));
  const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {{1, 12}, {1, 1}};
  EXPECT_EQ(ce::GetGpsDriverModes(), expected);
  // Without the driver the port does not open and nothing is sent.
  ce::SetDeviceConfig(ce::DeviceConfig{});
  EXPECT_FALSE(GpsPortDevice::SendMode(port_, 1, 3));
  // Still the two earlier modes: the pair 1, 3 never reached the driver.
  EXPECT_EQ(ce::GetGpsDriverModes().size(), 2u);
}

}  // namespace
