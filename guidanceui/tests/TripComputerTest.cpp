// The trip computer on the test clock: which fixes count, the distance steps and jumps, the new
// trip after a long pause, positions on every side of the globe, and the trip view's texts.
#include <gtest/gtest.h>

#include "guidanceui/TripComputer.h"
#include "guidanceui/TripInfoView.h"
#include "platform/Clock.h"

namespace {

// Builds a fix that counts as it stands: kind 2, both position flags and the speed flag set and,
// by default, 50 km/h. A test then changes just the field it is about.
GpsFix Fix(double latitude, double longitude, float speed = 50.0f) {
  GpsFix fix;
  fix.fixKind = 2;
  fix.latitude = latitude;
  fix.latitudeValid = 1;
  fix.longitude = longitude;
  fix.longitudeValid = 1;
  fix.speed = speed;
  fix.speedValid = 1;
  return fix;
}

class TripComputerTest : public ::testing::Test {
 protected:
  // The test clock advances in milliseconds while the trip's times are in seconds, hence the
  // factor of 1000.
  void Seconds(std::uint64_t s) { clock_.Advance(s * 1000); }
  ce::TestClock clock_;
  TripComputer trip_;
};

TEST_F(TripComputerTest, OnlyFixesFasterThanFifteenKilometresAnHourCount) {
  struct Case {
    const char* name;
    GpsFix fix;
    bool counts;
  };
  GpsFix noSpeed = Fix(53.5, 13.2, 80.0f);
  noSpeed.speedValid = 0;
  GpsFix twoDimensional = Fix(53.5, 13.2);
  twoDimensional.fixKind = 1;
  const Case cases[] = {
      {"15.0 km/h", Fix(53.5, 13.2, 15.0f), false},
      {"15.1 km/h", Fix(53.5, 13.2, 15.1f), true},
      {"speed not valid", noSpeed, false},
      {"fix of kind 1", twoDimensional, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh trip computer for each row, since one counted fix would leave the trip non-empty for
    // the rows after it.
    TripComputer trip;
    trip.OnPosition(c.fix);
    EXPECT_EQ(!trip.GetTrip().IsEmpty(), c.counts);
    EXPECT_EQ(trip.GetTrip().lastTime != 0, c.counts);
  }
}

TEST_F(TripComputerTest, StepsAddUpAndJumpsAreDroppedButMoveThePreviousFix) {
  trip_.OnPosition(Fix(53.5, 13.2, 40.0f));
  // The first counted fix starts the trip without distance.
  EXPECT_FALSE(trip_.GetTrip().IsEmpty());
  EXPECT_EQ(trip_.GetTrip().distance, 0u);
  Seconds(5);
  trip_.OnPosition(Fix(53.501, 13.2, 72.9f));
  // A thousandth of a degree of latitude is about 111 m anywhere on the globe, which is why the
  // steps in these tests move north or south. The top speed drops its fraction: 72.9 becomes 72.
  EXPECT_EQ(trip_.GetTrip().distance, 111u);
  EXPECT_EQ(trip_.GetTrip().maxSpeed, 72);
  // 2.2 km in one step is a jump.
  trip_.OnPosition(Fix(53.521, 13.2, 30.0f));
  EXPECT_EQ(trip_.GetTrip().distance, 111u);
  // The jump's fix is the one the next step starts from.
  trip_.OnPosition(Fix(53.522, 13.2, 30.0f));
  // From 53.521 to 53.522 is 111 m. Had the previous fix stayed at 53.501, this step would span
  // 2.3 km, be dropped as another jump and leave the total at 111.
  EXPECT_EQ(trip_.GetTrip().distance, 222u);
  EXPECT_EQ(trip_.GetTrip().maxSpeed, 72);
  // A fix that does not count changes nothing.
  const TripComputer::Trip before = trip_.GetTrip();
  // The clock moves on so that lastTime would differ if the 10 km/h fix were counted after all.
  Seconds(30);
  trip_.OnPosition(Fix(53.6, 13.2, 10.0f));
  EXPECT_EQ(trip_.GetTrip().lastTime, before.lastTime);
  trip_.OnPosition(Fix(53.523, 13.2, 30.0f));
  // Measured from 53.522, the last counted fix. Had the slow fix at 53.6 taken its place, the step
  // back would be over 8 km and dropped as a jump.
  EXPECT_EQ(trip_.GetTrip().distance, 333u);
}

TEST_F(TripComputerTest, TwoHoursWithoutACountedFixStartANewTrip) {
  trip_.OnPosition(Fix(53.5, 13.2));
  trip_.OnPosition(Fix(53.501, 13.2));
  const std::uint32_t start = trip_.GetTrip().startTime;
  // A pause of exactly 7200 s still continues the trip; the 7201 s further down is the shortest
  // pause that ends it.
  Seconds(7200);
  trip_.OnPosition(Fix(53.502, 13.2));
  EXPECT_EQ(trip_.GetTrip().startTime, start);
  EXPECT_EQ(trip_.GetTrip().distance, 222u);
  Seconds(7201);
  trip_.OnPosition(Fix(53.503, 13.2, 20.0f));
  EXPECT_EQ(trip_.GetTrip().startTime, start + 7200 + 7201);
  EXPECT_EQ(trip_.GetTrip().distance, 0u);
  EXPECT_EQ(trip_.GetTrip().maxSpeed, 20);
  // The old trip's last fix does not begin a step of the new one; the next fix does.
  trip_.OnPosition(Fix(53.504, 13.2, 20.0f));
  EXPECT_EQ(trip_.GetTrip().distance, 111u);
}

TEST_F(TripComputerTest, StepsCountWhereverThePositionIsAndOnlyBetweenRealPositions) {
  struct Case {
    const char* name;
    GpsFix first, second;
    bool adds;
  };
  GpsFix noLatitude = Fix(53.501, 13.2);
  // The latitude itself is a normal step away, so the cleared flag alone must keep the distance at
  // 0.
  noLatitude.latitudeValid = 0;
  // Both validity flags are set here. The coordinates (0, 0) by themselves mean no position, even
  // though the neighbouring fix at 0.001 is just 111 m away.
  GpsFix noPosition = Fix(0.0, 0.0);
  const Case cases[] = {
      {"Neubrandenburg", Fix(53.5, 13.2), Fix(53.501, 13.2), true},
      {"Bradford, west of 1 degree east", Fix(53.79, -1.75), Fix(53.791, -1.75), true},
      {"Sydney, south of the equator", Fix(-33.87, 151.2), Fix(-33.871, 151.2), true},
      {"Quito, south and west", Fix(-0.18, -78.47), Fix(-0.181, -78.47), true},
      {"to a fix without a valid latitude", Fix(53.5, 13.2), noLatitude, false},
      {"from (0, 0)", noPosition, Fix(0.001, 0.0), false},
      {"to (0, 0)", Fix(0.001, 0.0), noPosition, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TripComputer trip;
    trip.OnPosition(c.first);
    trip.OnPosition(c.second);
    EXPECT_EQ(trip.GetTrip().distance, c.adds ? 111u : 0u);
  }
}

TEST_F(TripComputerTest, TheViewShowsTheTripInEitherUnits) {
  struct Case {
    const char* name;
    TripComputer::Trip trip;
    bool imperial;
    std::uint32_t now;
    TripInfoView::Texts texts;
  };
  const std::uint32_t t0 = 1000000;
  // Values are cut, not rounded: 9999 m in 600 s is 59.99 km/h and shows as 59, and 9.999 km as
  // 9.9. The average runs to the last counted fix but the travel time runs to now, so the 3725 s
  // row averages 500 m over 3000 s. In miles the average is cut twice: 2415 m in 200 s is 43.47
  // km/h, taken as 43, which is 26.7 mph and shows as 26.
  const Case cases[] = {
      {"no trip", {}, false, t0, {"---", "---", "---", "---"}},
      {"no trip, imperial", {}, true, t0, {"---", "---", "---", "---"}},
      {"9999 m", {t0, t0 + 600, 9999, 80}, false, t0 + 600, {"9.9 km", "80 km/h", "59 km/h", "0:10 h"}},
      {"10000 m", {t0, t0 + 500, 10000, 80}, false, t0 + 500, {"10 km", "80 km/h", "72 km/h", "0:08 h"}},
      {"3725 s", {t0, t0 + 3000, 500, 20}, false, t0 + 3725, {"0.5 km", "20 km/h", "0 km/h", "1:02 h"}},
      {"36 km in an hour", {t0, t0 + 3600, 36000, 100}, false, t0 + 3600, {"36 km", "100 km/h", "36 km/h", "1:00 h"}},
      {"36 km in an hour, imperial", {t0, t0 + 3600, 36000, 100}, true, t0 + 3600,
       {"22 mi", "62 mph", "22 mph", "1:00 h"}},
      {"a mile and a half, imperial", {t0, t0 + 200, 2415, 50}, true, t0 + 200, {"1.5 mi", "31 mph", "26 mph", "0:03 h"}},
      // The only fix so far: no time to average over.
      {"one fix", {t0, t0, 0, 30}, false, t0, {"0.0 km", "30 km/h", "---", "0:00 h"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TripInfoView::Format(c.trip, c.imperial, c.imperial ? "mi" : "km", c.now), c.texts);
  }
}

}  // namespace
