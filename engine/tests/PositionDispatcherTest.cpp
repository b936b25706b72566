#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/GeoCoord.h"
#include "engine/GeoMath.h"
#include "engine/GpsFix.h"
#include "engine/MapPoint.h"
#include "engine/PositionDispatcher.h"
#include "engine/PositionFilter.h"
#include "engine/PositionSample.h"
#include "support/TestHost.h"

namespace {

// A recursive lock that tells whether someone holds it.
class DepthLock : public Lockable {
 public:
  int Lock() override {
    mutex_.lock();
    ++depth;
    return 1;
  }
  int Unlock() override {
    --depth;
    mutex_.unlock();
    return 1;
  }
  std::atomic<int> depth{0};

 private:
  std::recursive_mutex mutex_;
};

struct CallLog {
  std::mutex mutex;
  std::vector<std::string> calls;
  std::vector<PositionSample> samples;
  std::vector<int> lockDepths;
};

class NamedListener : public PositionSampleListener {
 public:
  NamedListener(const char* name, CallLog* log, DepthLock* lock) : name_(name), log_(log), lock_(lock) {}
  void OnPositionSample(const PositionSample* sample) override {
    std::lock_guard<std::mutex> hold(log_->mutex);
    log_->calls.push_back(name_);
    log_->samples.push_back(*sample);
    log_->lockDepths.push_back(lock_->depth.load());
  }

 private:
  std::string name_;
  CallLog* log_;
  DepthLock* lock_;
};

GpsFix Fix(double lat, double lon, std::uint32_t tick) {
  GpsFix f;
  f.latitude = lat;
  f.latitudeValid = 1;
  f.longitude = lon;
  f.longitudeValid = 1;
  f.fixKind = 2;
  f.tick = tick;
  f.satellites = 8;
  f.satellitesValid = 1;
  MapPoint p;
  p.SetFromGeoCoord(GeoCoord(lat, lon));
  f.mercatorX = p.x;
  f.mercatorY = p.y;
  return f;
}

// A dispatcher wired as the engine wires it: the engine lock, a worker and four listeners in the
// order resolver, routing manager, position handler, guidance updater.
class PositionDispatcherWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dispatcher.SetLock(&lock);
    worker = std::make_unique<TestWorker>(&dispatcher);
    dispatcher.SetWorker(worker.get());
    for (const char* name : {"resolver", "routing manager", "position handler", "guidance updater"}) {
      listeners.push_back(std::make_unique<NamedListener>(name, &log, &lock));
      dispatcher.AddListener(listeners.back().get());
    }
    ASSERT_TRUE(worker->Start());
    ASSERT_TRUE(worker->WaitUntilIdle(60000));  // the first step runs at once and finds no fix
  }
  void TearDown() override { worker->Stop(); }

  // Waits until the worker sleeps again and returns the listener calls since the last look.
  std::vector<std::string> Calls() {
    EXPECT_TRUE(worker->WaitUntilIdle(60000));
    std::lock_guard<std::mutex> hold(log.mutex);
    std::vector<std::string> calls;
    calls.swap(log.calls);
    return calls;
  }

  DepthLock lock;
  PositionDispatcher dispatcher;
  std::unique_ptr<TestWorker> worker;
  CallLog log;
  std::vector<std::unique_ptr<NamedListener>> listeners;
};

const std::vector<std::string> kAllInOrder = {"resolver", "routing manager", "position handler",
                                              "guidance updater"};

TEST_F(PositionDispatcherWorkerTest, WorkerRunsTheListenersInOrderUnderTheLock) {
  GpsFix fix = Fix(52.5, 13.4, 1000);
  fix.speed = 48.7f;
  fix.speedValid = 1;
  fix.course = 271.9;
  fix.courseValid = 1;
  dispatcher.HandleFix(&fix);
  EXPECT_EQ(Calls(), kAllInOrder);
  std::lock_guard<std::mutex> hold(log.mutex);
  ASSERT_EQ(log.samples.size(), 4u);
  for (const PositionSample& s : log.samples) {
    EXPECT_EQ(s.tick, 1000u) << s;
    EXPECT_EQ(s.speed, 48) << s;
    EXPECT_EQ(s.heading, 271) << s;
  }
  for (int depth : log.lockDepths) EXPECT_GE(depth, 1);
  EXPECT_EQ(lock.depth.load(), 0);
}

TEST_F(PositionDispatcherWorkerTest, DroppedFixesAndFixlessPositionsWakeNoListener) {
  dispatcher.AddHandler(new ZeroPositionFilter);
  GpsFix island = Fix(0.05, -0.05, 1000);
  dispatcher.HandleFix(&island);
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(dispatcher.GetCurrentPosition()->tick, 0u);

  // An injected position without a fix becomes current, but listeners only hear of real fixes.
  GpsFix noFix = Fix(52.5, 13.4, 2000);
  noFix.fixKind = 0;
  dispatcher.InjectFix(&noFix);
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(dispatcher.GetCurrentPosition()->tick, 2000u);
  EXPECT_EQ(dispatcher.GetCurrentPosition()->fixValid, 0);

  // Route following can ask for another round with the same position.
  GpsFix fix = Fix(52.5, 13.4, 3000);
  dispatcher.HandleFix(&fix);
  EXPECT_EQ(Calls(), kAllInOrder);
  dispatcher.SignalWorker();
  EXPECT_EQ(Calls(), kAllInOrder);
}

TEST_F(PositionDispatcherWorkerTest, FrozenKeepsThePositionButFiltersGoOn) {
  dispatcher.AddHandler(new ZeroPositionFilter);
  dispatcher.AddHandler(new PositionJumpFilter(3000, 100));
  GpsFix start = Fix(52.5, 13.4, 10000);
  dispatcher.HandleFix(&start);
  EXPECT_EQ(Calls(), kAllInOrder);

  dispatcher.Freeze();
  EXPECT_TRUE(dispatcher.IsFrozen());
  GpsFix far = Fix(52.51, 13.4, 11000);  // 1.1 km away: the jump filter holds it back
  dispatcher.HandleFix(&far);
  EXPECT_EQ(dispatcher.GetFilteredPosition().tick, 10000u);
  GpsFix near = Fix(52.5001, 13.4, 12000);  // passes the filters, but the position stays
  dispatcher.HandleFix(&near);
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(dispatcher.GetCurrentPosition()->tick, 10000u);
  // The receiver's copy follows every fix that passed, frozen or not.
  EXPECT_EQ(dispatcher.GetFilteredPosition().tick, 12000u);

  GpsFix injected = Fix(48.1, 11.5, 12500);
  dispatcher.InjectFix(&injected);
  EXPECT_EQ(Calls(), kAllInOrder);
  EXPECT_EQ(dispatcher.GetCurrentPosition()->tick, 12500u);
  // Injection bypasses the filters and leaves the receiver's copy alone.
  EXPECT_EQ(dispatcher.GetFilteredPosition().tick, 12000u);

  dispatcher.Unfreeze();
  EXPECT_FALSE(dispatcher.IsFrozen());
  // The receiver is now far from the injected position: held back for 3 s, then taken.
  GpsFix receiver = Fix(52.5, 13.4, 13000);
  dispatcher.HandleFix(&receiver);
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(dispatcher.GetCurrentPosition()->tick, 12500u);
  receiver.tick = 16000;
  dispatcher.HandleFix(&receiver);
  EXPECT_EQ(Calls(), kAllInOrder);
  EXPECT_EQ(dispatcher.GetCurrentPosition()->tick, 16000u);
}

TEST(PositionDispatcherTest, StoresTheFixAsTheCurrentSample) {
  PositionDispatcher d;  // no lock and no worker: stores only
  GpsFix fix = Fix(52.5, 13.4, 4321);
  fix.course = 359.99;
  fix.courseValid = 0;
  fix.speed = 88.9f;
  fix.speedValid = 0;
  fix.simulated = 1;
  fix.utc = DateTime(2006, 5, 4, 3, 2, 1);
  fix.utc.ToUnixSeconds();
  ASSERT_EQ(fix.utc.cacheValid, 1);
  d.HandleFix(&fix);
  const PositionSample& s = *d.GetCurrentPosition();
  EXPECT_EQ(s.position, GeoCoord(52.5, 13.4));
  EXPECT_EQ(s.mapPosition, MapPoint(fix.mercatorX, fix.mercatorY));
  EXPECT_EQ(s.heading, 359);
  EXPECT_EQ(s.headingValid, 0);
  EXPECT_EQ(s.speed, 0);  // not valid
  EXPECT_EQ(s.fixValid, 1);
  EXPECT_EQ(s.initFlag, 1);
  EXPECT_EQ(s.tick, 4321u);
  EXPECT_EQ(s.simulated, 1);
  EXPECT_TRUE(s.time.Equals(DateTime(2006, 5, 4, 3, 2, 1))) << s.time;
  EXPECT_EQ(s.time.cacheValid, 0);
  // A simulated fix is not the receiver's.
  EXPECT_EQ(d.GetFilteredPosition().tick, 0u);

  fix.simulated = 0;
  fix.speedValid = 1;
  fix.hdop = 1.5f;
  fix.hdopValid = 1;
  d.HandleFix(&fix);
  EXPECT_EQ(d.GetCurrentPosition()->speed, 88);
  const FilteredPosition& f = d.GetFilteredPosition();
  EXPECT_EQ(f.tick, 4321u) << f;
  EXPECT_EQ(f.fixValid, 1);
  EXPECT_EQ(f.latitude, 52.5);
  EXPECT_EQ(f.mapX, fix.mercatorX);
  EXPECT_EQ(f.heading, 359);
  EXPECT_EQ(f.speed, 88.9f);
  EXPECT_EQ(f.hdop, 1.5f);
  EXPECT_EQ(f.satellites, 8);
}

// Ground distances from the current position use the cosine of its own latitude, not that of an
// earlier fix.
TEST(PositionDispatcherTest, CurrentMapPointFollowsTheLatitude) {
  PositionDispatcher d;
  GpsFix north = Fix(60.0, 10.0, 1000);
  d.HandleFix(&north);
  PositionSample first = *d.GetCurrentPosition();
  EXPECT_NEAR(first.mapPosition.GetCosLat(), 0.5, 1e-6);
  // The dispatcher's own sample, read through a copy the way listeners keep it.
  GpsFix south = Fix(45.0, 10.0, 2000);
  d.HandleFix(&south);
  PositionSample second = *d.GetCurrentPosition();
  EXPECT_NEAR(second.mapPosition.GetCosLat(), std::cos(45.0 * geo::kDegToRad), 1e-6);
}

// Listeners that run again for one fix (a wake of the worker) must tell it from a new fix with the
// same tick and place: each stored fix gets the next sequence number, never 0.
TEST(PositionDispatcherTest, EachStoredFixGetsTheNextSequenceNumber) {
  PositionDispatcher d;
  EXPECT_EQ(d.GetCurrentPosition()->sequence, 0u) << "no fix yet";
  GpsFix fix = Fix(52.5, 13.4, 1000);
  d.HandleFix(&fix);
  EXPECT_EQ(d.GetCurrentPosition()->sequence, 1u);
  d.SignalWorker();
  EXPECT_EQ(d.GetCurrentPosition()->sequence, 1u) << "a wake is no new fix";
  d.InjectFix(&fix);
  EXPECT_EQ(d.GetCurrentPosition()->sequence, 2u) << "the same fix again";
  d.Freeze();
  d.HandleFix(&fix);
  EXPECT_EQ(d.GetCurrentPosition()->sequence, 2u) << "frozen: not stored";
}

TEST(PositionDispatcherTest, FiltersRunInTheOrderTheyWereAdded) {
  // A filter that drops everything hides the ones behind it.
  struct Counting : PositionFilter {
    Counting(int r, std::vector<int>* seen, int id) : result(r), seen(seen), id(id) {}
    int Filter(GpsFix*, const PositionSample*) override {
      seen->push_back(id);
      return result;
    }
    int result;
    std::vector<int>* seen;
    int id;
  };
  std::vector<int> seen;
  PositionDispatcher d;
  d.AddHandler(new Counting(PositionFilter::kPass, &seen, 1));
  d.AddHandler(new Counting(PositionFilter::kPass, &seen, 2));
  d.AddHandler(new Counting(PositionFilter::kDrop, &seen, 3));
  d.AddHandler(new Counting(PositionFilter::kPass, &seen, 4));
  GpsFix fix = Fix(52.5, 13.4, 1000);
  d.HandleFix(&fix);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(d.GetCurrentPosition()->fixValid, 0);
}

}  // namespace
