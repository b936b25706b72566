// The filter chain as the engine builds it (zero position, fix quality, standstill, jump), driven
// through the dispatcher with sequences of fixes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/GeoCoord.h"
#include "engine/GpsFix.h"
#include "engine/MapPoint.h"
#include "engine/PositionDispatcher.h"
#include "engine/PositionFilter.h"
#include "engine/PositionSample.h"

namespace {

constexpr double kBaseLat = 52.5;
constexpr double kBaseLon = 13.4;
// The fix-quality filter's metres per degree; the jump filter's differ by 0.02 %, which no case
// below comes near.
constexpr double kMetresPerDegree = 111111.11111111111;

// Goes north along the meridian, where metres turn into degrees at one fixed rate, so 20 m is
// 0.00018 degrees at any latitude.
double North(double metres) { return kBaseLat + metres / kMetresPerDegree; }
// A degree of longitude shrinks with the cosine of the latitude, so the same metres need more
// degrees here. At 52.5 the cosine is about 0.609, and 400 m become about 0.0059 degrees; without
// the division the fix would lie only some 244 m away.
double East(double metres, double lat = kBaseLat) {
  return kBaseLon + metres / (kMetresPerDegree * std::cos(lat * 0.01745329251994));
}

// One receiver fix; a negative speed, course or satellite count means "not valid".
struct FixIn {
  double lat = kBaseLat;
  double lon = kBaseLon;
  std::uint32_t tick = 0;
  float speed = -1.0f;
  double course = -1.0;
  int sats = 8;
  int kind = 2;
};

// Only values of zero and up set a valid flag, so a course of 0 is a valid course north and 0
// satellites is a counted zero, not an unknown count. The Mercator point is worked out from the
// same coordinates, so both forms of the place agree.
GpsFix MakeFix(const FixIn& in) {
  GpsFix f;
  f.latitude = in.lat;
  f.latitudeValid = 1;
  f.longitude = in.lon;
  f.longitudeValid = 1;
  f.tick = in.tick;
  f.fixKind = in.kind;
  if (in.speed >= 0.0f) {
    f.speed = in.speed;
    f.speedValid = 1;
  }
  if (in.course >= 0.0) {
    f.course = in.course;
    f.courseValid = 1;
  }
  if (in.sats >= 0) {
    f.satellites = in.sats;
    f.satellitesValid = 1;
  }
  MapPoint p;
  p.SetFromGeoCoord(GeoCoord(in.lat, in.lon));
  f.mercatorX = p.x;
  f.mercatorY = p.y;
  return f;
}

// What the current position holds after the fix; stored = false means the fix left it as it was.
struct Expect {
  // When this is false the other members are not looked at.
  bool stored;
  double lat = 0.0;
  double lon = 0.0;
  int speed = 0;
  int heading = 0;  // a fix without a valid course still carries its 0
  int headingValid = 0;
};

// The steps of one sequence run through the same dispatcher, so each result depends on the steps
// before it and their order matters.
struct Step {
  const char* what;
  FixIn fix;
  Expect expect;
};

struct Sequence {
  const char* name;
  std::vector<Step> steps;
};

// The order matters: each filter may rewrite the fix in place, and the next one sees the result.
// The standstill and jump filters therefore work on a fix that the quality filter may already have
// pinned, and a dropped fix never reaches the filters behind.
void AddEngineFilters(PositionDispatcher& d) {
  d.AddHandler(new ZeroPositionFilter);
  d.AddHandler(new FixQualityFilter(8, 30));
  d.AddHandler(new StandstillFilter(6));
  d.AddHandler(new PositionJumpFilter(3000, 100));
}

// The braces fill FixIn by position, so the parameters must stay in the order of its members.
FixIn At(double lat, double lon, std::uint32_t tick, float speed = -1.0f, double course = -1.0, int sats = 8,
         int kind = 2) {
  return FixIn{lat, lon, tick, speed, course, sats, kind};
}

const Sequence kSequences[] = {
    {"a fix without fix kind never becomes the position",
     {{"kind 0", At(kBaseLat, kBaseLon, 10000, 50, 90, 8, 0), {false}},
      {"kind 1", At(kBaseLat, kBaseLon, 11000, 50, 90, 8, 1), {true, kBaseLat, kBaseLon, 50, 90, 1}}}},
    {"the null island is dropped",
     {{"0.05 / -0.05", At(0.05, -0.05, 10000), {false}},
      {"0.05 / 0.2 passes", At(0.05, 0.2, 11000), {true, 0.05, 0.2}}}},
    {"fewer than three satellites",
     {{"2 counted", At(kBaseLat, kBaseLon, 10000, -1, -1, 2), {false}},
      {"2 not counted", At(kBaseLat, kBaseLon, 11000, -1, -1, -1), {true, kBaseLat, kBaseLon}},
      {"3 counted", At(kBaseLat, kBaseLon, 12000, -1, -1, 3), {true, kBaseLat, kBaseLon}}}},
    {"a slow first fix has nothing to be measured from and passes unchanged",
     {{"5 km/h", At(kBaseLat, kBaseLon, 10000, 5, 45), {true, kBaseLat, kBaseLon, 5, 45, 0}}}},
    {"the satellite count sets the fix-quality limits",
     {{"start", At(kBaseLat, kBaseLon, 10000, 50, 90), {true, kBaseLat, kBaseLon, 50, 90, 1}},
      {"8 satellites: 11 km/h is above the limit of 8", At(North(20), kBaseLon, 11000, 11, 90, 8),
       {true, North(20), kBaseLon, 11, 90, 1}},
      {"4 satellites, 11 km/h, 20 m: pinned with speed 0", At(North(40), kBaseLon, 12000, 11, 45, 4),
       {true, North(20), kBaseLon, 0, 90, 1}},
      {"4 satellites, 11 km/h, 30 m: keeps its place, course of the move", At(North(50), kBaseLon, 13000, 11, 200, 4),
       {true, North(50), kBaseLon, 9, 0, 1}},
      {"below 1 km/h the radius is 100 m", At(North(130), kBaseLon, 14000, 0.5f, 30, 8),
       {true, North(50), kBaseLon, 0, 0, 1}},
      {"at 1.5 km/h it is 16 m", At(North(130), kBaseLon, 15000, 1.5f, 30, 8), {true, North(130), kBaseLon, 9, 0, 1}}}},
    {"a far fix is held for 3 seconds",
     {{"start", At(kBaseLat, kBaseLon, 10000), {true, kBaseLat, kBaseLon}},
      {"600 m away", At(North(600), kBaseLon, 11000), {false}},
      {"still within 3 s", At(North(600), kBaseLon, 12000), {false}},
      {"2999 ms after the first", At(North(600), kBaseLon, 13999), {false}},
      {"3000 ms after the first", At(North(600), kBaseLon, 14000), {true, North(600), kBaseLon}},
      {"near again", At(North(610), kBaseLon, 15000), {true, North(610), kBaseLon}},
      {"a new far fix starts a new hold", At(North(1300), kBaseLon, 16000), {false}}}},
    {"a moving fix faster than 100 m/s is a jump",
     {{"start", At(kBaseLat, kBaseLon, 10000, 50, 90), {true, kBaseLat, kBaseLon, 50, 90, 1}},
      {"400 m in 1 s", At(kBaseLat, East(400), 11000, 50, 90), {false}},
      {"400 m in 4 s, outside the window", At(kBaseLat, East(400), 14000, 50, 90),
       {true, kBaseLat, East(400), 50, 90, 1}}}},
    {"a standing vehicle loses its course after a pause",
     {{"driving", At(kBaseLat, kBaseLon, 10000, 20, 45), {true, kBaseLat, kBaseLon, 20, 45, 1}},
      {"stopped 1 s later: pinned, still moving", At(North(5), kBaseLon, 11000, 3, 10),
       {true, kBaseLat, kBaseLon, 0, 45, 1}},
      {"8 s without a fix: standing", At(North(5), kBaseLon, 19000, 3, 10), {true, kBaseLat, kBaseLon, 0, 45, 0}},
      {"slow but 40 m on: course of the move, moving again", At(North(40), kBaseLon, 20000, 2, 10),
       {true, North(40), kBaseLon, 9, 0, 1}}}},
};

TEST(PositionDispatcherFilterTest, FixSequences) {
  for (const Sequence& seq : kSequences) {
    SCOPED_TRACE(seq.name);
    // A new dispatcher for each sequence, because the filters keep state such as limits and a
    // running hold.
    PositionDispatcher d;
    AddEngineFilters(d);
    // Starts at 0, the tick of a dispatcher that has stored nothing, so a sequence may begin with
    // a dropped fix.
    std::uint32_t lastStoredTick = 0;
    for (const Step& step : seq.steps) {
      SCOPED_TRACE(step.what);
      GpsFix fix = MakeFix(step.fix);
      // With no worker and no lock set, the fix is filtered and stored within this call and the
      // result can be read at once.
      d.HandleFix(&fix);
      const PositionSample& cur = *d.GetCurrentPosition();
      if (!step.expect.stored) {
        // A dropped fix shows only by the old tick, so the ticks within a sequence must differ and
        // must not be 0.
        EXPECT_EQ(cur.tick, lastStoredTick) << cur;
        continue;
      }
      lastStoredTick = step.fix.tick;
      // A pinned fix is stored too: it keeps the old place but brings its own tick.
      EXPECT_EQ(cur.tick, step.fix.tick) << cur;
      EXPECT_EQ(cur.fixValid, 1);
      // 1e-9 degrees is about 0.1 mm on the ground.
      EXPECT_NEAR(cur.position.latitude, step.expect.lat, 1e-9) << cur;
      EXPECT_NEAR(cur.position.longitude, step.expect.lon, 1e-9) << cur;
      EXPECT_EQ(cur.speed, step.expect.speed) << cur;
      EXPECT_EQ(cur.heading, step.expect.heading) << cur;
      EXPECT_EQ(cur.headingValid, step.expect.headingValid) << cur;
    }
  }
}

// The fix-quality filter's limits follow each fix that counts its satellites and stay otherwise.
TEST(PositionDispatcherFilterTest, QualityLimitsFromSatellites) {
  // The rows share one filter, so their order counts: the last row has no satellite count and
  // expects the 12 and 100 left by the row before it.
  struct Case {
    int sats;  // -1: not counted
    float speed;
    int speedLimit;
    int distanceLimit;
  } cases[] = {
      {3, 20, 15, 35}, {4, 20, 12, 25}, {5, 20, 10, 20}, {6, 20, 8, 16}, {12, 20, 8, 16},
      {0, 20, 30, 100}, {2, 20, 30, 100}, {4, 0.5f, 12, 100}, {-1, 20, 12, 100},
  };
  FixQualityFilter filter(8, 30);
  EXPECT_EQ(filter.GetSpeedLimit(), 8);
  EXPECT_EQ(filter.GetDistanceLimit(), 30);
  PositionSample current;  // no position yet: every fix passes unchanged
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "satellites " << c.sats << " speed " << c.speed);
    GpsFix fix = MakeFix(At(kBaseLat, kBaseLon, 1000, c.speed, 10, c.sats));
    // Filter works on the fix in place, so a copy is needed to show that nothing changed.
    const GpsFix before = fix;
    EXPECT_EQ(filter.Filter(&fix, &current), PositionFilter::kPass);
    EXPECT_TRUE(fix.Equals(before)) << fix;
    EXPECT_EQ(filter.GetSpeedLimit(), c.speedLimit);
    EXPECT_EQ(filter.GetDistanceLimit(), c.distanceLimit);
  }
  // Without a valid speed the filter does not even look at the satellites.
  GpsFix fix = MakeFix(At(kBaseLat, kBaseLon, 1000, -1, 10, 3));
  EXPECT_EQ(filter.Filter(&fix, &current), PositionFilter::kPass);
  // Three satellites would have given 15; the 12 from the earlier rows shows they were not read.
  EXPECT_EQ(filter.GetSpeedLimit(), 12);
}

// A pinned fix takes the current map position and fix state too, not only the coordinates.
TEST(PositionDispatcherFilterTest, PinnedFixTakesTheCurrentState) {
  PositionSample current;
  current.position = GeoCoord(kBaseLat, kBaseLon);
  // Does not match the coordinates, so the checks below can tell copying from a new projection.
  current.mapPosition = MapPoint(1000, 2000);
  current.heading = -1;
  current.headingValid = 0;
  current.fixValid = 0;  // injected without a fix
  FixQualityFilter filter(8, 30);
  // About 4 m away at 4 km/h, within the 8 km/h and 16 m that 8 satellites allow, so the fix is
  // pinned.
  GpsFix fix = MakeFix(At(North(3), East(3), 5000, 4, 123, 8));
  fix.latitudeValid = 0;
  EXPECT_EQ(filter.Filter(&fix, &current), PositionFilter::kPass);
  EXPECT_EQ(fix.latitude, kBaseLat);
  EXPECT_EQ(fix.latitudeValid, 1);
  EXPECT_EQ(fix.longitude, kBaseLon);
  EXPECT_EQ(fix.mercatorX, 1000);
  EXPECT_EQ(fix.mercatorY, 2000);
  // The kind comes from fixValid of the current position, not from the fix, which arrived with 2.
  EXPECT_EQ(fix.fixKind, 0);
  EXPECT_EQ(fix.course, -1.0);
  EXPECT_EQ(fix.courseValid, 0);
  EXPECT_EQ(fix.speed, 0.0f);
  // The speed of 0 is marked valid, so later filters see a standing vehicle and not a missing
  // speed.
  EXPECT_EQ(fix.speedValid, 1);

  current.fixValid = 1;
  // Built anew because the first call overwrote the fix.
  fix = MakeFix(At(North(3), East(3), 6000, 4, 123, 8));
  filter.Filter(&fix, &current);
  EXPECT_EQ(fix.fixKind, 2);
}

TEST(PositionDispatcherFilterTest, StandstillNeverDrops) {
  StandstillFilter filter(6);
  PositionSample current;
  // Covers a fix of kind 0, a moving one, a stopped one and a tick close to the top of the 32-bit
  // range.
  const FixIn fixes[] = {At(0, 0, 0, -1, -1, 0, 0), At(kBaseLat, kBaseLon, 100, 50, 90),
                         At(kBaseLat, kBaseLon, 200, 0, 90), At(kBaseLat, kBaseLon, 0xFFFFFF00u, 0, 90)};
  for (const FixIn& in : fixes) {
    GpsFix fix = MakeFix(in);
    EXPECT_EQ(filter.Filter(&fix, &current), PositionFilter::kPass) << fix;
  }
}

// The speed of the jump counts from the last accepted fix, and a fix that was dropped does not move
// that mark.
TEST(PositionDispatcherFilterTest, JumpSpeedCountsFromTheLastAcceptedFix) {
  PositionJumpFilter filter(3000, 100);
  PositionSample current;
  // No dispatcher runs here, so the test moves the current position itself.
  current.position = GeoCoord(kBaseLat, kBaseLon);
  GpsFix start = MakeFix(At(kBaseLat, kBaseLon, 10000, 50, 90));
  ASSERT_EQ(filter.Filter(&start, &current), PositionFilter::kPass);
  GpsFix far = MakeFix(At(kBaseLat, East(250), 11000, 50, 90));  // 250 m/s
  EXPECT_EQ(filter.Filter(&far, &current), PositionFilter::kDrop);
  far.tick = 12400;  // 250 m in 2.4 s from the accepted fix: 104 m/s
  EXPECT_EQ(filter.Filter(&far, &current), PositionFilter::kDrop);
  // 250 m in 2.6 s from the accepted fix. Counted from the dropped fix at 11000 it would be 1.6 s,
  // or 156 m/s, and the fix would be dropped.
  far.tick = 12600;  // 96 m/s
  EXPECT_EQ(filter.Filter(&far, &current), PositionFilter::kPass);
  // A course of 0.5 or less skips the speed test.
  current.position = GeoCoord(kBaseLat, East(250));
  // 300 m in 0.1 s since the last accepted fix is far above 100 m/s, so only the skipped speed
  // test lets it pass.
  GpsFix north = MakeFix(At(North(300), East(250), 12700, 50, 0.5));
  EXPECT_EQ(filter.Filter(&north, &current), PositionFilter::kPass);
  EXPECT_EQ(filter.GetHoldStart(), 0u);
}

}  // namespace
