// The compass heading: a displayed heading (0..359) that turns towards the course of the latest fix
// in whole degrees, with a turn rate that follows the remaining difference by 2 degrees per second
// on each 200 ms tick, up to 60 degrees per second, until the heading is within 5 degrees and the
// rate no faster than what is left. The compass element attaches to it and reads the displayed
// heading and the fix-valid flag under its lock.
//
// Fixes (HeadingSource::OnPosition) arrive on the device thread and only set the target and arm
// the tick; ticks run on the user-interface thread, which alone moves the heading and notifies.
#pragma once

#include <cstdint>

#include "foundation/Observable.h"
#include "foundation/StopWatch.h"
#include "foundation/Timer.h"

class HeadingSource;

class HeadingObservable : public Observable {
 public:
  static constexpr std::int32_t kTickMs = 200;
  static constexpr int kMaxTurnRate = 60;   // degrees per second
  static constexpr int kTurnRateStep = 2;   // degrees per second, per tick
  static constexpr int kSettledDegrees = 5;  // a smaller difference is reached...
  static constexpr int kSettledRate = 1;     // ...once the rate is within this or the difference

  HeadingObservable();
  // Stops the tick first (waiting for a running one).
  ~HeadingObservable() override;

  // Signed turn from heading `from` to heading `to`, -179..179; exactly opposite counts as 0.
  // Inputs up to 360 degrees apart.
  static int AngleDifference(int from, int to);
  // The same direction within 0..359.
  static int Normalised(int degrees);

  // Places the compass without turning (the host screen, when it shows the compass): the displayed
  // heading (brought into 0..359) and the fix-valid flag, each marking the observable changed when
  // it differs.
  void SetDisplayedHeading(int degrees);
  void SetFixValid(bool valid);

  // Readers: under the lock.
  int GetDisplayedHeading();
  bool IsFixValid();
  int GetTargetHeading();
  int GetTurnRate();
  // The last signed difference from the displayed to the target heading.
  int GetDifference();

  // The tick: milliseconds since the previous tick, then one step.
  void OnTimer();

 private:
  friend class HeadingSource;  // sets the target and the fix-valid flag and arms the tick

  class Tick : public Timer {
   public:
    explicit Tick(HeadingObservable& owner) : Timer(kTickMs, false), owner_(owner) {}
    void OnTimer() override { owner_.OnTimer(); }

   private:
    HeadingObservable& owner_;
  };

  void Step();
  void ArmTick();

  Tick tick_{*this};
  int displayed_ = 0;
  int target_ = 0;
  int elapsed_ = 0;
  int difference_ = 0;
  int turnRate_ = 0;
  bool fixValid_ = false;
  StopWatch stopwatch_;
};
