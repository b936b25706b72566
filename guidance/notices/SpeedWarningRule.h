// Warns (type 17) when the vehicle is faster than the current speed limit plus a tolerance: at
// once, and again every 50 updates for as long as it stays too fast. The engine's speed warning
// operations set the tolerance, its unit and the enabled state from the user-interface thread
// while the rule runs on the position thread: those fields, and the counter that enabling resets,
// are atomic.
#pragma once

#include <atomic>
#include <cstdint>

#include "guidance/GuidanceNotice.h"
#include "guidance/notices/GuidanceRule.h"

class SpeedWarningRule : public GuidanceRule {
 public:
  static constexpr int kWarningType = 17;
  static constexpr int kMilesPerHour = 2;
  static constexpr std::uint8_t kNoLimit = 255;

  SpeedWarningRule();
  int Execute(GuidanceInfo* info, const PositionSample& sample) override;

  // Enabling answers 1 when it was enabled already; otherwise it enables the warning, resets the
  // repeat counter and answers 0. Disabling answers 0.
  int SetEnabled(bool enable);
  bool IsEnabled() const { return enabled_.load() != 0; }
  void SetTolerance(std::int32_t value) { tolerance_.store(value); }
  std::int32_t GetTolerance() const { return tolerance_.load(); }
  // 2 = miles per hour, else km/h.
  void SetToleranceUnit(std::int32_t unit) { toleranceUnit_.store(unit); }
  std::int32_t GetToleranceUnit() const { return toleranceUnit_.load(); }
  void SetRepeatInterval(std::int32_t updates) { interval_.store(updates > 0 ? updates : 1); }

  // A value in km/h: trunc(value x 1.6 + 0.5) when it is in miles per hour.
  static int ToKmh(int value, int unit);

  const GuidanceNotice& GetNoticeRecord() const { return notice_; }

 private:
  std::atomic<std::int32_t> tolerance_{0};
  std::atomic<std::int32_t> counter_{0};
  std::atomic<std::uint8_t> enabled_{1};
  std::atomic<std::int32_t> interval_{50};
  std::atomic<std::int32_t> toleranceUnit_{0};
  std::uint8_t lastLimit_ = kNoLimit;
  GuidanceNotice notice_;
};
