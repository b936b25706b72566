// Keeps the device awake while the program is in use: the user touched the screen, or the vehicle
// moved, within the inactivity limit (skin text 7500, seconds). Past the limit it may end the
// program (skin text 8011 set). Its position listener runs on the device threads, its timer on
// the user-interface thread; the watches are shared under a lock.
#pragma once

#include <cstdint>

#include "app/PositionRecord.h"
#include "foundation/CriticalSection.h"
#include "foundation/StopWatch.h"
#include "foundation/Timer.h"

class PowerEnvironment;

class KeepAliveMonitor : public PositionListener, public Timer {
 public:
  static constexpr std::int32_t kIntervalMs = 30000;
  static constexpr int kLimitText = 7500;
  static constexpr int kQuitText = 8011;

  explicit KeepAliveMonitor(PowerEnvironment* environment = nullptr);
  ~KeepAliveMonitor() override;

  // Reads the limit and the quit option and adds the timer.
  void Start();
  void Stop();

  void OnPosition(const PositionRecord& record) override;
  void OnTimer() override;

  bool IsEnabled() const { return enabled_ != 0; }
  std::uint32_t GetLimitMs() const { return limitMs_; }
  bool QuitsOnInactivity() const { return quit_ != 0; }

 private:
  PowerEnvironment& environment_;
  std::uint8_t enabled_ = 0;
  std::uint32_t limitMs_ = 0;
  std::uint8_t quit_ = 0;
  CriticalSection lock_;
  StopWatch anyFix_;
  StopWatch realFix_;
  StopWatch moving_;
  bool timerAdded_ = false;
};
