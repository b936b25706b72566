// Turns the position fixes, the connection's states and events and the device status query
// (port BTU0:) into status codes in the navigation component's status table, which drives the
// status icons:
//   slot 0: the device status (or, once the query is off for good, the fix status),
//   slot 1: fix status 6 and 7, slot 2: the fix, slot 4: the connection state, slot 5: the
//   communication events.
// The timer runs on the user-interface thread, the position listener on the device threads; both
// work under the monitor's lock. It holds the keep-alive monitor.
#pragma once

#include <cstdint>

#include "app/PositionRecord.h"
#include "app/frame/KeepAliveMonitor.h"
#include "foundation/ModemStatusListener.h"
#include "foundation/CriticalSection.h"
#include "app/frame/ControlPort.h"
#include "foundation/StopWatch.h"
#include "foundation/Timer.h"
#include "skin/ValueListener.h"

class PowerEnvironment;
class PositionManager;
class PriorityStateTable;

class StatusMonitor : public Timer, public PositionListener, public ModemStatusListener, public ValueListener {
 public:
  static constexpr std::int32_t kIntervalMs = 1000;
  static constexpr std::uint32_t kFixTimeoutMs = 5000;
  static constexpr std::uint32_t kStatusQuery = 0xC1B02008;

  explicit StatusMonitor(PowerEnvironment* environment = nullptr);
  ~StatusMonitor() override;

  // The wiring of the HMI component: the table, the monitor's timer and its and the keep-alive
  // monitor's position listeners (with a position manager); Stop undoes it.
  void Start(PriorityStateTable* table, PositionManager* positions);
  void Stop();

  void SetStatusTable(PriorityStateTable* table);
  void OnTimer() override;
  void OnPosition(const PositionRecord& record) override;
  // The connection settings' modem status (0 to 11).
  void OnModemStatus(int code) override;
  // The connection settings' communication events (ValueListener): event and flag.
  void OnValue(int event, int flag) override;

  bool IsQueryEnabled() const { return queryEnabled_ != 0; }
  KeepAliveMonitor& GetKeepAlive() { return keepAlive_; }

 private:
  void SetSlot(int slot, std::uint16_t value);

  std::uint8_t queryEnabled_ = 1;
  StopWatch lastFix_;
  PriorityStateTable* table_ = nullptr;
  CriticalSection lock_;
  ControlPort port_;
  KeepAliveMonitor keepAlive_;
  PositionManager* positions_ = nullptr;
  bool timerAdded_ = false;
};
