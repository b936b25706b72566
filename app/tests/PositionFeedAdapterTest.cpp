/*
 * Checks how PositionFeedAdapter turns a receiver's PositionRecord into the engine's GpsFix and
 * when it passes one on. OnPosition drops a record if no target is set or its status is not a fix;
 * otherwise the target gets the converted record. BuildFix does the conversion and is static, so
 * it is tested without a feed. The last test covers shutdown, with a device thread still inside
 * the handler while another thread clears the target.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "app/PositionFeedAdapter.h"
#include "engine/GpsFix.h"
#include "engine/GpsFixHandler.h"

namespace {

class RecordingHandler : public GpsFixHandler {
 public:
  // Stores a copy, so the fixes can be examined after the call whatever becomes of the object
  // passed in.
  void HandleFix(GpsFix* fix) override { fixes.push_back(*fix); }
  std::vector<GpsFix> fixes;
};

PositionRecord PositionFeedAdapterRecord(int status) {
  PositionRecord r;
  r.fixStatus = status;
  r.latitude = 52.5;
  r.latitudeValid = 1;
  r.longitude = 13.4;
  r.longitudeValid = 1;
  r.course = 271.5;
  r.courseValid = 1;
  // 48.25, like the 1.5 below, has an exact float form, so the tests can compare for equality
  // after narrowing.
  r.speed = 48.25;
  r.speedValid = 1;
  r.tick = 123456;
  r.satellites = 7;
  r.satellitesValid = 1;
  r.hdop = 1.5f;
  r.hdopValid = 1;
  r.simulated = 1;
  r.utc.year = 2006;
  r.utc.month = 12;
  r.utc.day = 31;
  r.utc.hour = 23;
  r.utc.minute = 59;
  r.utc.second = 58;
  return r;
}

TEST(PositionFeedAdapterTest, OnlyFixesReachTheEngine) {
  RecordingHandler handler;
  PositionFeedAdapter feed;
  feed.OnPosition(PositionFeedAdapterRecord(2));  // no target yet: dropped
  feed.SetTarget(&handler);
  // Of the eight statuses only 1 and 2 count as fixes, and they arrive in that order as kinds 1
  // and 2.
  for (int status : {0, 1, 2, 3, 4, 5, 6, 7}) feed.OnPosition(PositionFeedAdapterRecord(status));
  ASSERT_EQ(handler.fixes.size(), 2u);
  EXPECT_EQ(handler.fixes[0].fixKind, 1);
  EXPECT_EQ(handler.fixes[1].fixKind, 2);
  feed.SetTarget(nullptr);  // the engine stops: later fixes are no-ops
  feed.OnPosition(PositionFeedAdapterRecord(2));
  EXPECT_EQ(handler.fixes.size(), 2u);
}

TEST(PositionFeedAdapterTest, BuildsTheEnginesFix) {
  GpsFix fix;
  PositionFeedAdapter::BuildFix(PositionFeedAdapterRecord(2), fix);
  EXPECT_EQ(fix.latitude, 52.5);
  EXPECT_EQ(fix.latitudeValid, 1);
  EXPECT_EQ(fix.longitude, 13.4);
  EXPECT_EQ(fix.course, 271.5);
  EXPECT_EQ(fix.speed, 48.25f);
  EXPECT_EQ(fix.speedValid, 1);
  EXPECT_EQ(fix.tick, 123456u);
  // 13.4 degrees are about 0.233874 radians; times a radius of 6371000 that makes 1490012.02.
  EXPECT_EQ(fix.mercatorX, 1490012);  // 1490012.02 rounded
  EXPECT_EQ(fix.mercatorY, 6883331);  // 6883330.79 rounded up (truncation would give 6883330)
  EXPECT_EQ(fix.satellites, 7);
  EXPECT_EQ(fix.hdop, 1.5f);
  EXPECT_EQ(fix.simulated, 1);
  EXPECT_TRUE(fix.utc.Equals(DateTime(2006, 12, 31, 23, 59, 58))) << fix.utc;
  EXPECT_EQ(fix.utc.cacheValid, 0);

  PositionRecord unset;
  unset.fixStatus = 2;
  // Writes into the fix filled above, so a date left over from it would show: the month has to go
  // from 12 back to 0.
  PositionFeedAdapter::BuildFix(unset, fix);
  EXPECT_FALSE(fix.utc.IsValid());
  EXPECT_EQ(fix.utc.month, 0);
}


// A fix already past the target's read when the target is cleared still runs in the engine:
// clearing has to wait for it, or the engine could be destroyed under it.
TEST(PositionFeedAdapterShutdownTest, ClearingWaitsForAFixInFlight) {
  class BlockingHandler : public GpsFixHandler {
   public:
    void HandleFix(GpsFix*) override {
      // Tells the test that the feed has read its target and is now inside the handler; only then
      // is clearing a race worth testing.
      inside = true;
      while (!release) std::this_thread::yield();
      ++handled;
    }
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    std::atomic<int> handled{0};
  } handler;
  PositionFeedAdapter feed;
  feed.SetTarget(&handler);
  std::thread device([&] { feed.OnPosition(PositionFeedAdapterRecord(1)); });
  while (!handler.inside) std::this_thread::yield();

  std::atomic<bool> cleared{false};
  std::thread shutdown([&] {
    feed.ClearTargetAndWait();
    cleared = true;
  });
  // Gives the shutdown thread time to reach its wait; a version of clearing that does not wait
  // would have set the flag by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(cleared) << "cleared while a fix was still inside the handler";
  // The target is already null while the wait goes on, so no new fix can enter and prolong it.
  EXPECT_EQ(feed.GetTarget(), nullptr);
  // Has to come before the joins: both threads depend on the handler returning.
  handler.release = true;
  shutdown.join();
  device.join();
  EXPECT_TRUE(cleared);

  // Later fixes are dropped; a feed with nothing in flight clears at once.
  feed.OnPosition(PositionFeedAdapterRecord(2));
  EXPECT_EQ(handler.handled, 1);
  // Must return at once; a wait for some next fix would hang here.
  feed.ClearTargetAndWait();
}

}  // namespace
