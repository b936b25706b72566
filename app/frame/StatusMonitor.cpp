/*
 * Merges several sources into one status table, each writing its own slots under the lock. The
 * timer polls the device for slot 0 and ages the fix in slot 2, while OnPosition restarts that age
 * and writes the fix codes. If the port cannot be opened, the query ends for good and OnPosition
 * takes over slot 0. Start wires the sources and Stop unwires them.
 */
#include "app/frame/StatusMonitor.h"

#include <cstring>

#include "app/frame/PositionManager.h"
#include "foundation/String.h"
#include "foundation/TimerManager.h"
#include "skin/PriorityStateTable.h"

namespace {

// Slot 0 for the device's status report.
std::uint16_t DeviceStatusCode(std::uint32_t report) {
  switch (report) {
    case 0:
      return 0;
    case 31:
      return 12;
    case 32:
      return 10;
    case 34:
      return 13;
    default:
      return 1;
  }
}

}  // namespace

StatusMonitor::StatusMonitor(PowerEnvironment* environment)
    : Timer(kIntervalMs, true), port_("BTU", 0), keepAlive_(environment) {}

StatusMonitor::~StatusMonitor() {
  Stop();
  if (port_.IsOpen()) port_.Close();
}

void StatusMonitor::Start(PriorityStateTable* table, PositionManager* positions) {
  SetStatusTable(table);
  if (positions != nullptr && positions_ == nullptr) {
    positions_ = positions;
    positions_->AddListener(this);
    positions_->AddListener(&keepAlive_);
  }
  if (!timerAdded_) timerAdded_ = TimerManager::Instance()->Add(this);
  keepAlive_.Start();
}

// Can be called repeatedly, as the destructor does after an earlier Stop. Clearing the table last,
// under the lock, means no later callback writes to it.
void StatusMonitor::Stop() {
  keepAlive_.Stop();
  if (timerAdded_) TimerManager::Instance()->Remove(this);
  timerAdded_ = false;
  if (positions_ != nullptr) {
    positions_->RemoveListener(&keepAlive_);
    positions_->RemoveListener(this);
    positions_ = nullptr;
  }
  SetStatusTable(nullptr);
}

void StatusMonitor::SetStatusTable(PriorityStateTable* table) {
  LockGuard guard(&lock_);
  table_ = table;
}

// The caller must hold lock_, which keeps the table from being changed between check and write.
void StatusMonitor::SetSlot(int slot, std::uint16_t value) {
  if (table_ != nullptr) table_->SetSlot(slot, value);
}

void StatusMonitor::OnTimer() {
  LockGuard guard(&lock_);
  if (queryEnabled_ != 0 && !port_.IsOpen() && port_.Open() != 0) queryEnabled_ = 0;
  // Slot 2 is 0 only with a good fix (status 2 in OnPosition), which clears slot 0 without asking
  // the device.
  if (table_ != nullptr && table_->GetSlot(2) == 0) {
    SetSlot(0, 0);
  } else if (queryEnabled_ != 0 && port_.IsOpen()) {
    std::uint32_t record[2] = {0, 0};
    std::uint32_t returned = 0;
    const int result = port_.IoControl(kStatusQuery, nullptr, 0, record, sizeof record, returned);
    if (result != 0 || returned != sizeof record) {
      SetSlot(0, 11);
      port_.Close();  // opened again at the next tick
    } else {
      SetSlot(0, DeviceStatusCode(record[1]));
    }
  }
  if (lastFix_.Elapsed() > kFixTimeoutMs) SetSlot(2, 30);
}

void StatusMonitor::OnPosition(const PositionRecord& record) {
  LockGuard guard(&lock_);
  // Restarted even without a table, so the timeout is right once one is set.
  lastFix_.Restart();
  if (table_ == nullptr) return;
  struct Codes {
    std::uint16_t slot2;
    int slot1;  // -1 unchanged
    std::uint16_t slot0;
  };
  // Fix status 0 to 7; any other status is the last row.
  static constexpr Codes kCodes[] = {{31, 0, 0},  {31, 0, 0},   {0, 0, 0},    {30, 0, 10}, {30, 0, 12},
                                     {30, 0, 13}, {30, 110, 0}, {30, 111, 0}, {31, -1, 10}};
  // For example, status 4 writes 30, 0 and 12 to slots 2, 1 and 0, the last only with the query
  // off; status 9 uses row 8 and leaves slot 1 alone.
  const int status = record.fixStatus;
  const Codes& codes = kCodes[status >= 0 && status <= 7 ? status : 8];
  table_->SetSlot(2, codes.slot2);
  if (codes.slot1 >= 0) table_->SetSlot(1, static_cast<std::uint16_t>(codes.slot1));
  if (queryEnabled_ == 0) table_->SetSlot(0, codes.slot0);
}

void StatusMonitor::OnModemStatus(int code) {
  static constexpr int kCodes[] = {0, 74, 73, 1, 70, 71, -1, 72, 75, 76, 77, 1};
  // Code 2 gives 73; code 6 maps to -1 and leaves the slot as it was.
  if (code < 0 || code > 11 || kCodes[code] < 0) return;
  LockGuard guard(&lock_);
  SetSlot(4, static_cast<std::uint16_t>(kCodes[code]));
}

void StatusMonitor::OnValue(int event, int flag) {
  int code = -1;
  // A set flag wins over the event number; without it, an unknown event changes nothing.
  if (flag != 0) {
    code = 50;
  } else {
    switch (event) {
      case 1:
        code = 51;
        break;
      case 2:
        code = 52;
        break;
      case 14:
        code = 53;
        break;
      case 0x2000:
        code = 0;
        break;
      case 0x2001:
        code = 50;
        break;
      case 0x3000:
        code = 1;
        break;
      default:
        return;
    }
  }
  LockGuard guard(&lock_);
  SetSlot(5, static_cast<std::uint16_t>(code));
}
