// The plausibility filters of the position dispatcher. Each one sees every receiver fix before it
// becomes the engine's current position, may correct it in place, and may drop it. The filters
// keep state between fixes and are only called under the dispatcher's lock.
#pragma once

#include <cstdint>

class GpsFix;
class PositionSample;

class PositionFilter {
 public:
  static constexpr int kPass = 0;  // the fix goes on (possibly corrected)
  static constexpr int kDrop = 1;  // the dispatcher does nothing more with the fix

  virtual ~PositionFilter() = default;
  // kPass or kDrop. current is the dispatcher's current position (its coordinates are 0 until the
  // first fix was stored).
  virtual int Filter(GpsFix* fix, const PositionSample* current) = 0;
};

// Drops fixes without a fix, with fewer than three satellites, or at the null island (both
// coordinates within 0.1 degrees of zero), which receivers report before their first fix.
class ZeroPositionFilter : public PositionFilter {
 public:
  int Filter(GpsFix* fix, const PositionSample* current) override;
};

// Steadies slow fixes: a fix that moved less than the receiver's noise radius is pinned to the
// current position with speed 0; one that moved farther at low speed keeps its position and gets
// the course of its displacement. Both limits follow the satellite count of each fix.
class FixQualityFilter : public PositionFilter {
 public:
  FixQualityFilter(std::uint8_t speedLimit, std::uint8_t distanceLimit)
      : speedLimit_(speedLimit), distanceLimit_(distanceLimit) {}

  int Filter(GpsFix* fix, const PositionSample* current) override;

  std::uint8_t GetSpeedLimit() const { return speedLimit_; }        // km/h
  std::uint8_t GetDistanceLimit() const { return distanceLimit_; }  // metres

 private:
  std::uint8_t speedLimit_;
  std::uint8_t distanceLimit_;
};

// Clears the course of fixes while the vehicle stands: a receiver's course at walking pace is
// noise. Moving starts above 8 km/h and ends after a pause of more than the limit between fixes.
// It never drops a fix.
class StandstillFilter : public PositionFilter {
 public:
  explicit StandstillFilter(int seconds) : limit_(seconds) {}

  int Filter(GpsFix* fix, const PositionSample* current) override;

  bool IsMoving() const { return moving_ != 0; }

 private:
  std::uint8_t moving_ = 0;
  std::uint32_t lastFixTick_ = 0;
  int limit_;  // seconds
};

// Drops jumps: a moving fix that would have travelled faster than factor metres per second since
// the last accepted fix (within the window), and every fix more than 500 m from the current
// position during the first 3 seconds after such a jump began.
class PositionJumpFilter : public PositionFilter {
 public:
  PositionJumpFilter(std::uint32_t window, std::uint32_t factor) : window_(window), factor_(factor) {}

  int Filter(GpsFix* fix, const PositionSample* current) override;

  std::uint32_t GetHoldStart() const { return holdStart_; }

 private:
  std::uint32_t window_;  // milliseconds
  std::uint32_t factor_;  // the fastest plausible travel, metres per second
  std::uint32_t lastTick_ = 0;
  std::uint32_t holdStart_ = 0;
};
