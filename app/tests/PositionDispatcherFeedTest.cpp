// The host's position feed delivers into the engine's position dispatcher.
#include <gtest/gtest.h>

#include "app/PositionFeedAdapter.h"
#include "engine/PositionDispatcher.h"
#include "engine/PositionFilter.h"
#include "engine/PositionSample.h"

namespace {

// Marks every measurement it sets as valid, so a record can only be refused for its status or its
// position.
PositionRecord Record(int status, double lat, double lon, unsigned tick) {
  PositionRecord r;
  r.fixStatus = status;
  r.latitude = lat;
  r.latitudeValid = 1;
  r.longitude = lon;
  r.longitudeValid = 1;
  r.course = 90.5;
  r.courseValid = 1;
  r.speed = 50.0;
  r.speedValid = 1;
  r.satellites = 7;
  r.satellitesValid = 1;
  r.tick = tick;
  return r;
}

TEST(PositionDispatcherFeedTest, ReceiverRecordsBecomeTheEnginesPosition) {
  PositionDispatcher dispatcher;
  // Added before the first record, so the filter is in place when the position near zero arrives.
  dispatcher.AddHandler(new ZeroPositionFilter);
  PositionFeedAdapter feed;
  feed.SetTarget(&dispatcher);

  feed.OnPosition(Record(2, 52.5, 13.4, 1000));
  // Refers to the dispatcher's own sample and not to a copy, so the check at the end would notice
  // a later update.
  const PositionSample& s = *dispatcher.GetCurrentPosition();
  EXPECT_EQ(s.tick, 1000u) << s;
  EXPECT_EQ(s.position, GeoCoord(52.5, 13.4));
  EXPECT_EQ(s.mapPosition.x, 1490012);
  // The engine keeps whole degrees: 90.5 becomes 90.
  EXPECT_EQ(s.heading, 90);
  EXPECT_EQ(s.speed, 50);
  EXPECT_EQ(s.fixValid, 1);

  feed.OnPosition(Record(3, 48.1, 11.5, 2000));  // no data: not a fix
  feed.OnPosition(Record(2, 0.01, 0.01, 3000));  // the receiver's null position: filtered
  // Still 1000, so neither the record of tick 2000 nor that of 3000 replaced the first.
  EXPECT_EQ(s.tick, 1000u) << s;
}

}  // namespace
