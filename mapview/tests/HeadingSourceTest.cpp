// The compass heading on the test clock, fed with fixes through the position manager: the short
// way round, the ramp of the turn rate, full rate, settling, and whole turns.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "app/frame/PositionManager.h"
#include "foundation/ThreadBinding.h"
#include "foundation/TimerManager.h"
#include "mapview/HeadingSource.h"
#include "platform/Clock.h"
#include "platform/MessageLoop.h"
#include "platform/Threads.h"

namespace {

// One tick of the heading: its 200 ms one-shot timer counts down on the shared 250 ms tick.
constexpr int kTick = 250;

PositionRecord HeadingSourceFix(double course, int status = PositionRecord::kValidFix, bool courseValid = true) {
  PositionRecord r;
  r.fixStatus = status;
  r.course = course;
  r.courseValid = courseValid ? 1 : 0;
  return r;
}

class HeadingSourceCountingObserver : public AttachableObserver {
 public:
  void Update() override { ++updates; }
  int updates = 0;
};

class HeadingSourceTest : public testing::Test {
 protected:
  void SetUp() override {
    TimerManager::DestroyInstance();
    ThreadBinding::SetUiThread(ce::GetCurrentThreadId());
    TimerManager::Instance();
    Renew();
  }
  void TearDown() override {
    Drop();
    TimerManager::DestroyInstance();
    ThreadBinding::SetUiThread(0);
  }
  // A fresh heading source, listening, with the compass attached.
  void Renew() {
    Drop();
    source_ = std::make_unique<HeadingSource>();
    positions_.AddListener(source_.get());
    heading().Attach(&compass_);
    compass_.updates = 0;
  }
  void Drop() {
    if (!source_) return;
    heading().Detach(&compass_);
    positions_.RemoveListener(source_.get());
    source_.reset();
  }
  HeadingObservable& heading() { return source_->GetHeading(); }
  // The heading as the host screen places it, with nothing pending.
  void Place(int degrees) {
    heading().SetDisplayedHeading(degrees);
    heading().SetChanged(false);
  }
  void Ticks(int n) { ASSERT_TRUE(ce::RunFor(static_cast<ce::DWORD>(n * kTick))); }

  ce::TestClock clock_;
  PositionManager positions_;
  std::unique_ptr<HeadingSource> source_;
  HeadingSourceCountingObserver compass_;
};

TEST(HeadingAngles, ShortWayRoundAndOpposite) {
  struct Case {
    int from;
    int to;
    int difference;
  };
  const Case cases[] = {
      {350, 10, 20}, {10, 350, -20}, {10, 190, 0}, {190, 10, 0}, {0, 0, 0},
      {0, 179, 179}, {0, 181, -179}, {359, 0, 1}, {0, 359, -1}, {90, 0, -90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    EXPECT_EQ(HeadingObservable::AngleDifference(c.from, c.to), c.difference);
  }
}

TEST_F(HeadingSourceTest, TheFirstTickTurnsTheShortWayOrNotAtAll) {
  struct Case {
    int displayed;
    double course;
    int difference;
    int rate;  // after the tick
  };
  const Case cases[] = {
      {350, 10.0, 20, 2},   // through north
      {10, 350.9, -20, -2},  // the course is truncated
      {10, 190.0, 0, 0},    // exactly opposite counts as none: settled
      {0, 4.0, 4, 0},       // within 5 degrees: settled
      {0, 5.0, 5, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.displayed);
    Renew();
    Place(c.displayed);
    positions_.OnPosition(HeadingSourceFix(c.course));
    Ticks(1);
    EXPECT_EQ(heading().GetDifference(), c.difference);
    EXPECT_EQ(heading().GetTurnRate(), c.rate);
    EXPECT_EQ(heading().GetDisplayedHeading(), c.displayed) << "no turn at rate 0";
  }
}

TEST_F(HeadingSourceTest, TheRateRisesByTwoAndTheHeadingMovesOnlyInSteps) {
  Place(0);
  positions_.OnPosition(HeadingSourceFix(90.0));
  std::vector<int> rates;
  std::vector<int> headings;
  for (int i = 0; i < 8; ++i) {
    Ticks(1);
    rates.push_back(heading().GetTurnRate());
    headings.push_back(heading().GetDisplayedHeading());
  }
  EXPECT_EQ(rates, (std::vector<int>{2, 4, 6, 8, 10, 12, 14, 16}));
  // A tick of 250 ms at the old rate turns 0.25 x rate degrees, truncated; steps of one degree or
  // less are not taken: rates 0 to 6 leave the heading, 8 and 10 turn 2, 12 and 14 turn 3.
  EXPECT_EQ(headings, (std::vector<int>{0, 0, 0, 0, 2, 4, 7, 10}));
  EXPECT_GT(compass_.updates, 0);
}

TEST_F(HeadingSourceTest, AtFullRateEachTickTurnsFifteenDegrees) {
  // A target that stays 179 degrees ahead lets the rate climb to 60.
  Place(0);
  for (int i = 0; i < 40 && heading().GetTurnRate() < 60; ++i) {
    positions_.OnPosition(HeadingSourceFix((heading().GetDisplayedHeading() + 179) % 360));
    Ticks(1);
  }
  ASSERT_EQ(heading().GetTurnRate(), 60);
  const int start = heading().GetDisplayedHeading();
  positions_.OnPosition(HeadingSourceFix((start + 90) % 360));
  for (int i = 1; i <= 3; ++i) {  // differences 90, 75, 60: full steps
    Ticks(1);
    EXPECT_EQ(heading().GetDisplayedHeading(), (start + 15 * i) % 360);
    EXPECT_EQ(heading().GetTurnRate(), 60);
  }
  Ticks(1);  // 45 to go: the rate comes down, the step is still taken
  EXPECT_EQ(heading().GetTurnRate(), 58);
  EXPECT_EQ(heading().GetDisplayedHeading(), (start + 60) % 360);
}

TEST_F(HeadingSourceTest, SettlesWithinFiveDegreesAndFallsQuiet) {
  // Odd differences too: a rate stepping past them used to swing for ever with the heading still.
  for (int target : {90, 45, 179, 10, 7, 271, 333, 1}) {
    SCOPED_TRACE(target);
    Renew();
    Place(0);
    positions_.OnPosition(HeadingSourceFix(target));
    Ticks(200);
    EXPECT_LT(std::abs(HeadingObservable::AngleDifference(heading().GetDisplayedHeading(), target)), 5);
    EXPECT_EQ(heading().GetTurnRate(), 0);
    const int updates = compass_.updates;
    const int displayed = heading().GetDisplayedHeading();
    Ticks(240);  // a minute
    EXPECT_EQ(compass_.updates, updates) << "settled: no more notifications";
    // The first tick after the idle minute does not jump.
    positions_.OnPosition(HeadingSourceFix((displayed + 90) % 360));
    Ticks(1);
    EXPECT_EQ(heading().GetDisplayedHeading(), displayed);
  }

  // A fix without a valid course turns towards north.
  positions_.OnPosition(HeadingSourceFix(200.0, PositionRecord::kValidFix, false));
  EXPECT_EQ(heading().GetTargetHeading(), 0);
  Ticks(200);
  EXPECT_LT(std::abs(HeadingObservable::AngleDifference(heading().GetDisplayedHeading(), 0)), 5);
}

TEST_F(HeadingSourceTest, AFixValidChangeIsPublishedWithTheNextTickThatTurns) {
  Place(0);
  EXPECT_FALSE(heading().IsFixValid());
  positions_.OnPosition(HeadingSourceFix(0.0));
  EXPECT_TRUE(heading().IsFixValid());
  Ticks(4);
  EXPECT_EQ(compass_.updates, 0) << "settled ticks notify nobody";
  positions_.OnPosition(HeadingSourceFix(90.0));
  Ticks(1);
  EXPECT_EQ(compass_.updates, 1) << "the rate moved but the heading did not; the flag is told";
  positions_.OnPosition(HeadingSourceFix(90.0, PositionRecord::kNoFix));
  EXPECT_FALSE(heading().IsFixValid());
}

TEST_F(HeadingSourceTest, WholeTurnsKeepTheHeadingWithinACircle) {
  // Two turns clockwise: the target keeps running ahead of the heading.
  Place(0);
  int turned = 0;
  int previous = 0;
  while (turned < 720) {
    positions_.OnPosition(HeadingSourceFix((heading().GetDisplayedHeading() + 120) % 360));
    Ticks(1);
    const int now = heading().GetDisplayedHeading();
    ASSERT_GE(now, 0);
    ASSERT_LT(now, 360);
    turned += HeadingObservable::Normalised(now - previous);
    previous = now;
  }
  // A target 5 degrees clockwise is 5 degrees clockwise, not 355 the other way.
  const int displayed = heading().GetDisplayedHeading();
  positions_.OnPosition(HeadingSourceFix((displayed + 5) % 360));
  Ticks(1);
  EXPECT_EQ(heading().GetDifference(), 5);
}

TEST_F(HeadingSourceTest, CoursesOutsideACircleAreBroughtIntoIt) {
  struct Case {
    double course;
    int target;
  };
  const Case cases[] = {{359.99, 359}, {360.0, 0}, {725.5, 5}, {-10.0, 350}, {std::nan(""), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.course);
    positions_.OnPosition(HeadingSourceFix(c.course));
    EXPECT_EQ(heading().GetTargetHeading(), c.target);
  }
}

// Fixes from a device thread and a reader on a third thread while the ticks turn the heading.
TEST_F(HeadingSourceTest, FixesAndReadersOnOtherThreads) {
  std::atomic<bool> stop{false};
  std::thread device([&] {
    for (int i = 0; !stop.load(); ++i) {
      positions_.OnPosition(HeadingSourceFix((i * 7) % 360, i % 5 == 0 ? PositionRecord::kNoFix : PositionRecord::kValidFix));
      std::this_thread::yield();
    }
  });
  std::atomic<int> outside{0};
  std::thread reader([&] {
    while (!stop.load()) {
      const int d = heading().GetDisplayedHeading();
      if (d < 0 || d >= 360) ++outside;
      std::this_thread::yield();
    }
  });
  Ticks(400);
  stop = true;
  device.join();
  reader.join();
  EXPECT_EQ(outside.load(), 0);
}

}  // namespace
