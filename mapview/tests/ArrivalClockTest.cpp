#include <gtest/gtest.h>

#include <set>

#include "mapview/ArrivalClock.h"

namespace {

// A car that keeps to its estimate: the time left, in whole minutes cut down, shrinks as the clock
// runs on. The arrival shown stays one minute for the whole drive, though clock plus minutes left
// crosses a minute's boundary once a minute.
TEST(ArrivalClockTest, AnArrivalThatKeepsToItsEstimateStaysOneMinute) {
  ArrivalClock clock;
  const std::int64_t arrival = 14 * 3600 + 41 * 60 + 30;
  std::set<std::int64_t> shown;
  for (std::int64_t now = 14 * 3600 + 3 * 60; now < arrival - 60; now += 2) {
    shown.insert(clock.Arrival(now, static_cast<std::int32_t>((arrival - now) / 60)));
  }
  EXPECT_EQ(shown.size(), 1u);
}

// A delay moves the arrival: two minutes or more at once, one minute after it held a minute.
TEST(ArrivalClockTest, ADelayMovesTheArrival) {
  ArrivalClock clock;
  const std::int64_t now = 36000;
  EXPECT_EQ(clock.Arrival(now, 30), now + 30 * 60);
  EXPECT_EQ(clock.Arrival(now + 1, 32), now + 32 * 60) << "two minutes later at once";
  EXPECT_EQ(clock.Arrival(now + 2, 33), now + 32 * 60) << "a minute later: not yet";
  EXPECT_EQ(clock.Arrival(now + 40, 33), now + 32 * 60);
  EXPECT_EQ(clock.Arrival(now + 63, 32), now + 33 * 60) << "away for a minute";
  clock.Reset();
  EXPECT_EQ(clock.Arrival(now, 10), now + 10 * 60) << "a new route starts anew";
}

}  // namespace
