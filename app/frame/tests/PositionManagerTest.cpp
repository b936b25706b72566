// The position manager on the test clock: its corrections of real fixes (lag shift, dead
// reckoning, course from movement, course range), the last valid position in the settings, its
// listeners, and the track file of every real record.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/PositionDevice.h"
#include "app/frame/PositionManager.h"
#include "app/tests/support/MemorySettings.h"
#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Sync.h"
#include "platform/SystemTime.h"
#include "platform/TestDeviceRoot.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kEarthRadiusM = 6371000.0;

PositionRecord PositionManagerFix(int status, double latitude, double longitude, double speed, double course, std::uint32_t tick) {
  PositionRecord r;
  r.fixStatus = status;
  r.latitude = latitude;
  r.latitudeValid = 1;
  r.longitude = longitude;
  r.longitudeValid = 1;
  r.SetSpeed(speed);
  r.course = course;
  r.courseValid = 1;
  r.tick = tick;
  return r;
}

// A receiver without a fix: no position, speed field present but empty.
PositionRecord NoFix(std::uint32_t tick) {
  PositionRecord r;
  r.SetSpeed(0.0);
  r.tick = tick;
  return r;
}

// Metres east and north from a to b.
double EastMetres(const PositionRecord& a, const PositionRecord& b) {
  return (b.longitude - a.longitude) * kPi / 180.0 * kEarthRadiusM * std::cos(a.latitude * kPi / 180.0);
}
double NorthMetres(const PositionRecord& a, const PositionRecord& b) {
  return (b.latitude - a.latitude) * kPi / 180.0 * kEarthRadiusM;
}

class RecordLog : public PositionListener {
 public:
  void OnPosition(const PositionRecord& record) override { records.push_back(record); }
  std::vector<PositionRecord> records;
};

class PositionManagerTest : public testing::Test {
 protected:
  std::uint32_t Now() { return ce::GetTickCount(); }

  ce::TestDeviceRoot root_;
  ce::TestClock clock_;
  MemorySettings settings_;
  PositionManager manager_{&settings_};
  RecordLog log_;
};

// A status-0 fix after a valid one at 50 km/h heading east is carried on along the last valid
// course for up to 5 s; below 8 km/h it stays where the vehicle was.
TEST_F(PositionManagerTest, DeadReckoningBridgesShortGapsFromTheLastRealFix) {
  struct Case {
    const char* name;
    double lastSpeed;
    std::uint32_t gapMs;
    int status;
    double eastMetres;
    double speed;
  };
  const Case cases[] = {
      {"1.2 s at 50 km/h", 50.0, 1200, 2, 16.667, 50.0},
      {"5 s is still bridged", 50.0, 5000, 2, 69.444, 50.0},
      {"6 s is too long", 50.0, 6000, 0, 0.0, 0.0},
      {"5 ms is no gap", 50.0, 5, 0, 0.0, 0.0},
      {"7.9 km/h stands", 7.9, 1200, 2, 0.0, 0.0},
  };
  manager_.AddListener(&log_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.records.clear();
    manager_.OnPosition(PositionManagerFix(2, 53.55, 13.26, c.lastSpeed, 90.0, Now()));
    clock_.Advance(c.gapMs);
    manager_.OnPosition(NoFix(Now()));
    ASSERT_EQ(log_.records.size(), 2u);
    const PositionRecord& last = log_.records[0];
    const PositionRecord& out = log_.records[1];
    EXPECT_EQ(out.fixStatus, c.status);
    if (c.status != 2) continue;
    EXPECT_NEAR(EastMetres(last, out), c.eastMetres, 0.01);
    EXPECT_NEAR(NorthMetres(last, out), 0.0, 0.01);
    EXPECT_EQ(out.speed, c.speed);
    EXPECT_EQ(out.course, 90.0);
    EXPECT_TRUE(out.latitudeValid && out.longitudeValid && out.courseValid);
    EXPECT_EQ(out.movingState, c.speed >= 6.0 ? 1 : 2);
  }

  // A dead-reckoned fix never becomes the last valid one: the next gap is measured from the
  // last real fix.
  log_.records.clear();
  manager_.OnPosition(PositionManagerFix(2, 53.55, 13.26, 50.0, 90.0, Now()));
  clock_.Advance(1200);
  manager_.OnPosition(NoFix(Now()));
  clock_.Advance(1200);
  manager_.OnPosition(NoFix(Now()));
  ASSERT_EQ(log_.records.size(), 3u);
  EXPECT_NEAR(EastMetres(log_.records[0], log_.records[2]), 33.333, 0.01);
  EXPECT_EQ(manager_.GetLastValidPosition().tick, log_.records[0].tick);
}

TEST_F(PositionManagerTest, LagShiftCourseFromMovementAndCourseRange) {
  // Moved on by 0.8 s at the speed in whole metres, the same step in degrees for both axes.
  struct Shift {
    double speed, course;
    int metres;
  };
  manager_.AddListener(&log_);
  for (const Shift& c : {Shift{50.0, 90.0, 14}, Shift{50.0, 180.0, 14}, Shift{100.0, 45.0, 28}, Shift{5.0, 90.0, 0}}) {
    SCOPED_TRACE(testing::Message() << c.speed << " km/h, course " << c.course);
    log_.records.clear();
    manager_.OnPosition(PositionManagerFix(2, 53.55, 13.26, c.speed, c.course, Now()));
    ASSERT_EQ(log_.records.size(), 1u);
    const double step = c.metres * 8.997975455522507e-06;
    EXPECT_NEAR(log_.records[0].latitude - 53.55, std::cos(c.course * kPi / 180.0) * step, 1e-12);
    EXPECT_NEAR(log_.records[0].longitude - 13.26, std::sin(c.course * kPi / 180.0) * step, 1e-12);
  }
  // Without a valid course the position is passed on as it is.
  log_.records.clear();
  PositionRecord noCourse = PositionManagerFix(2, 53.55, 13.26, 50.0, 90.0, Now());
  noCourse.courseValid = 0;
  manager_.OnPosition(noCourse);
  EXPECT_EQ(log_.records.at(0).longitude, 13.26);

  // A valid fix reported with course 0 at 30 km/h, 100 m north-east of the last one: the course
  // of the movement. At 5 km/h the 0 stays.
  for (double speed : {30.0, 5.0}) {
    log_.records.clear();
    PositionRecord from = PositionManagerFix(2, 53.55, 13.26, speed, 45.0, Now());
    from.courseValid = 0;
    manager_.OnPosition(from);
    clock_.Advance(1000);
    PositionRecord to = PositionManagerFix(2, 53.55 + 0.0006364, 13.26 + 0.0006364 / std::cos(53.55 * kPi / 180.0), speed, 0.0, Now());
    to.courseValid = 0;
    manager_.OnPosition(to);
    ASSERT_EQ(log_.records.size(), 2u);
    if (speed > 5.0) {
      EXPECT_NEAR(log_.records[1].course, 45.0, 0.1);
    } else {
      EXPECT_EQ(log_.records[1].course, 0.0);
    }
  }

  struct Range {
    double in, out;
  };
  for (const Range& c : {Range{-10.0, 350.0}, Range{370.0, 10.0}, Range{360.0, 360.0}, Range{0.0, 0.0},
                         Range{720.5, 0.5}, Range{-370.0, 350.0}, Range{359.5, 359.5}}) {
    SCOPED_TRACE(c.in);
    EXPECT_DOUBLE_EQ(PositionManager::CourseInRange(c.in), c.out);
  }
  // The same through the manager.
  log_.records.clear();
  PositionRecord standing = PositionManagerFix(2, 53.55, 13.26, 3.0, -10.0, Now());
  manager_.OnPosition(standing);
  EXPECT_DOUBLE_EQ(log_.records.at(0).course, 350.0);
  // Whatever the status: with no valid fix before, nothing is reckoned and each record is passed
  // on with its course in range.
  for (const int status : {0, 1, 2, 3}) {
    for (const Range& c : {Range{-10.0, 350.0}, Range{370.0, 10.0}}) {
      SCOPED_TRACE(testing::Message() << "status " << status << ", course " << c.in);
      PositionManager fresh(&settings_);
      RecordLog told;
      fresh.AddListener(&told);
      fresh.OnPosition(PositionManagerFix(status, 53.55, 13.26, 3.0, c.in, Now()));
      ASSERT_EQ(told.records.size(), 1u);
      EXPECT_EQ(told.records[0].fixStatus, status);
      EXPECT_DOUBLE_EQ(told.records[0].course, c.out);
    }
  }

  // Records handed in directly may carry any number: no whole-number conversion overflows (the
  // sanitizer build checks), and such values are passed on as they are.
  log_.records.clear();
  for (double wild : {std::nan(""), 1e300, -1e300, HUGE_VAL}) {
    manager_.OnPosition(PositionManagerFix(2, 53.55, 13.26, wild, wild, Now()));
    manager_.OnPosition(PositionManagerFix(2, 53.55, 13.26, 50.0, wild, Now()));
  }
  EXPECT_EQ(log_.records.size(), 8u);
}

TEST_F(PositionManagerTest, TheLastValidPositionIsSavedAndLoadedWithAFlagForEachValue) {
  const std::u16string section = PositionManager::kSection;
  const auto stored = [&](const char16_t* name) { return std::make_pair(section, std::u16string(name)); };
  GeoCoord defaults;
  defaults.SetFromMapPoint(MapPoint(1225150, 6360887));

  // Nothing stored: the defaults stand for the position, every flag clear, status 1.
  PositionRecord loaded = manager_.GetLastValidPosition();
  EXPECT_EQ(loaded.fixStatus, 1);
  EXPECT_FALSE(loaded.latitudeValid || loaded.longitudeValid || loaded.courseValid);
  EXPECT_DOUBLE_EQ(loaded.latitude, defaults.latitude);
  EXPECT_DOUBLE_EQ(loaded.longitude, defaults.longitude);
  EXPECT_TRUE(loaded.speedValid);
  EXPECT_EQ(loaded.speed, 0.0);
  EXPECT_EQ(loaded.movingState, 2);

  // One flag per stored value; status 2 only with all three. Directions come into 0 to 360.
  struct Case {
    const char* name;
    bool x, y, direction;
    std::uint32_t storedDirection;
    double course;
  };
  const Case cases[] = {
      {"x only", true, false, false, 0, 0.0},
      {"y only", false, true, false, 0, 0.0},
      {"direction only", false, false, true, 90, 90.0},
      {"all three", true, true, true, 123, 123.0},
      {"a negative direction", true, true, true, static_cast<std::uint32_t>(-10), 350.0},
      {"a direction above 360", true, true, true, 370, 10.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySettings settings;
    if (c.x) settings.numbers[stored(PositionManager::kMercatorXName)] = 1474611;
    if (c.y) settings.numbers[stored(PositionManager::kMercatorYName)] = 7093426;
    if (c.direction) settings.numbers[stored(PositionManager::kDirectionName)] = c.storedDirection;
    PositionManager manager(&settings);
    ASSERT_EQ(manager.Start(), 1);
    const PositionRecord r = manager.GetLastValidPosition();
    EXPECT_EQ(r.longitudeValid, c.x ? 1 : 0);
    EXPECT_EQ(r.latitudeValid, c.y ? 1 : 0);
    EXPECT_EQ(r.courseValid, c.direction ? 1 : 0);
    EXPECT_EQ(r.fixStatus, c.x && c.y && c.direction ? 2 : 1);
    if (c.direction) {
      EXPECT_EQ(r.course, c.course);
    }
    GeoCoord expected;
    expected.SetFromMapPoint(MapPoint(c.x ? 1474611 : 1225150, c.y ? 7093426 : 6360887));
    EXPECT_DOUBLE_EQ(r.latitude, expected.latitude);
    EXPECT_DOUBLE_EQ(r.longitude, expected.longitude);
  }

  // Saved on Stop in whole degrees and Mercator metres; the next run loads them.
  manager_.OnPosition(PositionManagerFix(2, 53.55, 13.26, 3.0, 123.9, Now()));
  manager_.Stop();
  EXPECT_EQ(settings_.numbers.at(stored(PositionManager::kDirectionName)), 123u);
  MapPoint point;
  point.SetFromGeoCoord(GeoCoord(53.55, 13.26));
  EXPECT_EQ(settings_.numbers.at(stored(PositionManager::kMercatorXName)), static_cast<std::uint32_t>(point.x));
  EXPECT_EQ(settings_.numbers.at(stored(PositionManager::kMercatorYName)), static_cast<std::uint32_t>(point.y));
  PositionManager next(&settings_);
  next.Start();
  const PositionRecord again = next.GetLastValidPosition();
  EXPECT_EQ(again.fixStatus, 2);
  EXPECT_EQ(again.course, 123.0);
  EXPECT_NEAR(again.latitude, 53.55, 1e-5);
  EXPECT_NEAR(again.longitude, 13.26, 1e-5);
  // West of Greenwich and south of the equator: negative metres survive the unsigned values.
  MemorySettings west;
  PositionManager western(&west);
  western.OnPosition(PositionManagerFix(2, -33.9, -70.6, 3.0, 10.0, Now()));
  western.Stop();
  PositionManager westernNext(&west);
  EXPECT_NEAR(westernNext.GetLastValidPosition().latitude, -33.9, 1e-5);
  EXPECT_NEAR(westernNext.GetLastValidPosition().longitude, -70.6, 1e-5);

  // A real valid fix supersedes the stored position, also when it came before the first load.
  MemorySettings old;
  old.numbers[stored(PositionManager::kMercatorXName)] = 1474611;
  old.numbers[stored(PositionManager::kMercatorYName)] = 7093426;
  old.numbers[stored(PositionManager::kDirectionName)] = 10;
  PositionManager fresh(&old);
  fresh.OnPosition(PositionManagerFix(2, 53.55, 13.26, 3.0, 200.0, Now()));
  EXPECT_EQ(fresh.GetLastValidPosition().course, 200.0);
  EXPECT_EQ(fresh.GetLastValidPosition().latitude, 53.55);
}

// Listeners: each listed once, called in order; one may remove itself (or a later one) while it is
// called, and the others are still called.
TEST_F(PositionManagerTest, ListenersAreCalledOnceInOrderAndMayRemoveThemselves) {
  std::vector<std::string> calls;
  struct Named : PositionListener {
    Named(std::vector<std::string>& calls, std::string name) : calls(calls), name(std::move(name)) {}
    void OnPosition(const PositionRecord&) override {
      calls.push_back(name);
      if (onCall) onCall();
    }
    std::vector<std::string>& calls;
    std::string name;
    std::function<void()> onCall;
  };
  Named a(calls, "a"), b(calls, "b"), c(calls, "c"), d(calls, "d");
  for (Named* listener : {&a, &b, &a, &c, &d, &b}) manager_.AddListener(listener);
  manager_.AddListener(nullptr);
  manager_.OnPosition(NoFix(Now()));
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c", "d"}));

  // b removes itself, c removes d: a, b, c are called, and after that a and c.
  b.onCall = [&] { manager_.RemoveListener(&b); };
  c.onCall = [&] { manager_.RemoveListener(&d); };
  calls.clear();
  manager_.OnPosition(NoFix(Now()));
  manager_.OnPosition(NoFix(Now()));
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c", "a", "c"}));
  // A removal of one not listed changes nothing.
  manager_.RemoveListener(&d);
  calls.clear();
  manager_.OnPosition(NoFix(Now()));
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
}

// The lock is held while a listener is called: a removal on another thread waits for the call to
// end, so that no call reaches a listener after its removal.
TEST_F(PositionManagerTest, RemovalWaitsForTheCallInProgress) {
  struct Blocking : PositionListener {
    void OnPosition(const PositionRecord&) override {
      entered = true;
      while (!release) std::this_thread::yield();
    }
    std::atomic<bool> entered{false}, release{false};
  } blocking;
  manager_.AddListener(&blocking);
  std::thread device([&] { manager_.OnPosition(NoFix(1)); });
  while (!blocking.entered) std::this_thread::yield();
  std::atomic<bool> removed{false};
  std::thread ui([&] {
    manager_.RemoveListener(&blocking);
    removed = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(removed) << "the removal went past a call in progress";
  blocking.release = true;
  device.join();
  ui.join();
  EXPECT_TRUE(removed);
}

// A device that reports from a thread of its own until it is stopped: fix n lies at n / 1000°
// north and twice that east, so that a torn copy shows.
class ThreadDevice : public PositionDevice {
 public:
  void Start(PositionListener* listener) override {
    stop_ = false;
    thread_ = std::thread([this, listener] {
      for (std::uint32_t n = 1; !stop_; ++n) {
        PositionRecord r = PositionManagerFix(2, n % 80 * 0.001, n % 80 * 0.002, 3.0, 10.0, n);
        listener->OnPosition(r);
        ++reported;
      }
    });
  }
  int Stop() override {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return 0;
  }
  int AttachStream(DeviceStream*) override { return 0; }
  void GetName(String&) override {}
  std::atomic<int> reported{0};

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// The fixes arrive on the device's thread while the user-interface thread reads both fixes: the
// copies are whole (the race detector's build checks the rest).
TEST_F(PositionManagerTest, TheUserInterfaceReadsWholeFixesWhileTheDeviceReports) {
  ThreadDevice device;
  manager_.SetDevice(&device, nullptr);
  struct Counting : PositionListener {
    void OnPosition(const PositionRecord&) override { ++calls; }
    std::atomic<int> calls{0};
  } counting;
  manager_.AddListener(&counting);
  manager_.Start();
  int reads = 0;
  while (device.reported < 2000 || reads < 2000) {
    for (const PositionRecord& r : {manager_.GetCurrentPosition(), manager_.GetLastValidPosition()}) {
      if (r.tick == 0) continue;
      // The lag shift moved both by the same small step; the ratio of the fix stays.
      ASSERT_NEAR(r.longitude, 2 * r.latitude, 1e-9) << r;
    }
    ++reads;
  }
  manager_.Stop();
  manager_.SetDevice(nullptr, nullptr);
  EXPECT_EQ(counting.calls, device.reported);
}

std::string FileText(const std::u16string& devicePath) {
  std::ifstream in(ce::MapDevicePath(devicePath), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void SetLocalClock(int year, int month, int day, int hour, int minute, int second) {
  ce::SYSTEMTIME time{};
  time.wYear = static_cast<ce::WORD>(year);
  time.wMonth = static_cast<ce::WORD>(month);
  time.wDay = static_cast<ce::WORD>(day);
  time.wHour = static_cast<ce::WORD>(hour);
  time.wMinute = static_cast<ce::WORD>(minute);
  time.wSecond = static_cast<ce::WORD>(second);
  ASSERT_TRUE(ce::SetLocalTime(&time));
}

// The track: named by the local time of its creation, in the storage card's "tracks" before the
// root's, one line per real record as the device reported it, whatever its status.
TEST_F(PositionManagerTest, EveryRealRecordGoesIntoTheTrackFileAsReported) {
  SetLocalClock(2007, 2, 1, 13, 46, 3);
  ASSERT_TRUE(ce::CreateDirectory(u"\\tracks", nullptr));
  ASSERT_TRUE(ce::AddStorageCard(u"SD"));
  ASSERT_TRUE(ce::CreateDirectory(u"\\SD\\tracks", nullptr));

  PositionRecord valid = PositionManagerFix(2, 53.557710, 13.350797, 8.6687, 37.9, 1234567);
  valid.utc.hour = 12;
  valid.utc.minute = 3;
  valid.utc.second = 50;
  valid.hdop = 0.9f;
  valid.satellites = 8;
  PositionRecord noFix = NoFix(1235767);  // dead-reckoned by the manager, written as reported
  PositionRecord portError;               // no time, no position
  portError.fixStatus = 4;
  portError.tick = 0xFFFFFFF0u;
  PositionRecord simulated = PositionManagerFix(2, 1.0, 2.0, 3.0, 4.0, 5);
  simulated.simulated = 1;
  for (const PositionRecord& r : {valid, noFix, portError, simulated}) manager_.OnPosition(r);

  EXPECT_EQ(manager_.GetTrackPath(), u"\\SD\\tracks\\track20070201_134603.trk");
  EXPECT_EQ(FileText(manager_.GetTrackPath()),
            "1234567, 120350, 13.350797, 53.557710, 37.9, 8.6687, 2, 0.900000, 8\n"
            "1235767, -01-01-01, 0.000000, 0.000000, 0, 0, 0, 0.000000, 0\n"
            "-16, -01-01-01, 0.000000, 0.000000, 0, 0, 4, 0.000000, 0\n");
}

TEST_F(PositionManagerTest, WithoutATracksFolderTheCreationIsRetriedWithTheNextRecord) {
  SetLocalClock(2007, 2, 1, 13, 46, 3);
  ASSERT_TRUE(ce::AddStorageCard(u"SD"));
  manager_.OnPosition(NoFix(Now()));
  EXPECT_EQ(manager_.GetTrackPath(), u"");
  EXPECT_EQ(ce::GetFileAttributes(u"\\SD\\tracks"), ce::INVALID_FILE_ATTRIBUTES) << "no folder is made";
  EXPECT_EQ(ce::GetFileAttributes(u"\\tracks"), ce::INVALID_FILE_ATTRIBUTES);

  // The root's folder serves when the card has none; the name has the time of the retry.
  ASSERT_TRUE(ce::CreateDirectory(u"\\tracks", nullptr));
  clock_.Advance(2000);
  manager_.OnPosition(NoFix(7));
  EXPECT_EQ(manager_.GetTrackPath(), u"\\tracks\\track20070201_134605.trk");
  EXPECT_EQ(FileText(manager_.GetTrackPath()), "7, -01-01-01, 0.000000, 0.000000, 0, 0, 0, 0.000000, 0\n");
}

}  // namespace
