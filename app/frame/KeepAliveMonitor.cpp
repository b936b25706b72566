/*
 * Position records restart the stopwatches, and a 30-second timer weighs them and the user's idle
 * time against the limit. Both paths do nothing while the limit is 0, and both release the lock
 * before they call the environment.
 */
#include "app/frame/KeepAliveMonitor.h"

#include <cstdlib>

#include "app/frame/PowerEnvironment.h"
#include "foundation/TimerManager.h"

KeepAliveMonitor::KeepAliveMonitor(PowerEnvironment* environment)
    : Timer(kIntervalMs, true), environment_(environment != nullptr ? *environment : ProgramPowerEnvironment::Get()) {}

KeepAliveMonitor::~KeepAliveMonitor() { Stop(); }

void KeepAliveMonitor::Start() {
  const char* quit = environment_.GetText(kQuitText);
  // Any non-empty text turns the option on, even "0".
  if (quit != nullptr && *quit != 0) quit_ = 1;
  if (const char* limit = environment_.GetText(kLimitText)) {
    // Seconds become milliseconds: "600" gives 600000. Text without a leading number gives 0,
    // which disables the monitor.
    limitMs_ = static_cast<std::uint32_t>(std::strtoul(limit, nullptr, 10)) * 1000u;
  }
  {
    LockGuard guard(&lock_);
    enabled_ = limitMs_ > 0 ? 1 : 0;
    moving_.Restart();
  }
  if (!timerAdded_) timerAdded_ = TimerManager::Instance()->Add(this);
}

void KeepAliveMonitor::Stop() {
  if (timerAdded_) TimerManager::Instance()->Remove(this);
  timerAdded_ = false;
}

void KeepAliveMonitor::OnPosition(const PositionRecord& record) {
  bool reload = false;
  {
    LockGuard guard(&lock_);
    if (enabled_ == 0) return;
    anyFix_.Restart();
    if (record.fixStatus == PositionRecord::kValidFix) {
      // Simulated movement still restarts moving_ below.
      if (record.simulated == 0) realFix_.Restart();
      if (record.movingState == 1) {
        moving_.Restart();
        reload = true;
      }
    }
  }
  if (reload) environment_.SignalReloadActivityTimeouts();
}

void KeepAliveMonitor::OnTimer() {
  std::uint32_t sinceMoving = 0;
  {
    LockGuard guard(&lock_);
    if (enabled_ == 0) return;
    sinceMoving = moving_.Elapsed();
  }
  const std::uint32_t idle = environment_.GetIdleTime();
  // Either activity is enough: with a limit of 600000, idle 700000 and movement 20000 ago still
  // signals.
  if (idle < limitMs_ || sinceMoving < limitMs_) {
    environment_.SignalReloadActivityTimeouts();
  } else if (quit_ != 0) {
    environment_.RequestExit(0);
  }
}
