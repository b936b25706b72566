/*
 * Checks how samples and fixes behave as plain values: what a new PositionSample holds, what
 * assignment carries over, and which members GpsFix takes into account when two fixes are
 * compared.
 */
#include <gtest/gtest.h>

#include "engine/GpsFix.h"
#include "engine/PositionSample.h"

namespace {

TEST(PositionSampleTest, ConstructionAndCopy) {
  PositionSample s;
  EXPECT_EQ(s.heading, -1);
  EXPECT_EQ(s.headingValid, 0);
  EXPECT_EQ(s.speed, 0);
  EXPECT_EQ(s.initFlag, 1);
  EXPECT_EQ(s.fixValid, 0);
  EXPECT_EQ(s.tick, 0u);
  EXPECT_EQ(s.simulated, 0);
  EXPECT_EQ(s.position, GeoCoord());
  EXPECT_EQ(s.mapPosition, MapPoint());
  EXPECT_EQ(s.mapPosition.cosLat, 1.0);
  EXPECT_TRUE(s.time.Equals(DateTime()));

  s.heading = 123;
  s.headingValid = 1;
  s.speed = 50;
  s.fixValid = 1;
  s.tick = 99;
  s.simulated = 1;
  s.position = GeoCoord(1.5, 2.5);
  s.mapPosition = MapPoint(10, 20);
  // Called for its side effect: it fills the cached cosine and sets cosValid, so the copy below
  // can show that the cache travels with the point.
  s.mapPosition.GetCosLat();
  s.time = DateTime(2006, 1, 2, 3, 4, 5);
  PositionSample copy;
  copy = s;
  EXPECT_EQ(copy.heading, 123);
  EXPECT_EQ(copy.speed, 50);
  EXPECT_EQ(copy.tick, 99u);
  EXPECT_EQ(copy.position, GeoCoord(1.5, 2.5));
  EXPECT_EQ(copy.mapPosition, MapPoint(10, 20));
  EXPECT_EQ(copy.mapPosition.cosValid, 1);
  EXPECT_TRUE(copy.time.Equals(DateTime(2006, 1, 2, 3, 4, 5)));
}

TEST(GpsFixTest, EqualsComparesEveryMemberButSimulated) {
  GpsFix a;
  a.latitude = 52.5;
  a.latitudeValid = 1;
  a.speed = 30.5f;
  a.fixKind = 2;
  a.utc = DateTime(2006, 1, 1, 0, 0, 0);
  GpsFix b = a;
  EXPECT_TRUE(a.Equals(b));
  b.simulated = 1;
  EXPECT_TRUE(a.Equals(b));

  // Each entry changes a single member, so a member left out of the comparison fails under its own
  // name. The latitude step of 1e-12 shows that values are compared exactly, without a tolerance.
  struct Change {
    const char* name;
    void (*apply)(GpsFix&);
  } changes[] = {
      {"latitude", [](GpsFix& f) { f.latitude += 1e-12; }},
      {"longitudeValid", [](GpsFix& f) { f.longitudeValid = 1; }},
      {"course", [](GpsFix& f) { f.course = 1; }},
      {"speed", [](GpsFix& f) { f.speed = 30.25f; }},
      {"fixKind", [](GpsFix& f) { f.fixKind = 1; }},
      {"tick", [](GpsFix& f) { f.tick = 1; }},
      {"mercatorY", [](GpsFix& f) { f.mercatorY = 1; }},
      {"hdop", [](GpsFix& f) { f.hdop = 1; }},
      {"satellites", [](GpsFix& f) { f.satellites = 4; }},
      {"utc", [](GpsFix& f) { f.utc.second = 1; }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    // Starts from the untouched fix each time, so changes do not add up and hide one another.
    GpsFix changed = a;
    c.apply(changed);
    EXPECT_TRUE(a.Differs(changed));
  }
}

}  // namespace
