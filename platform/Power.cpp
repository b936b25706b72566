/*
 * Answers both power queries from the simulated device's configuration. The two forms share one
 * fill routine and differ in their configuration switch and in the extra battery fields and length
 * limit of the second.
 */
#include "platform/Power.h"

#include "platform/DeviceState.h"
#include "platform/Errors.h"

namespace ce {

namespace {

// The unknown value 0xFF is tested first, as it would otherwise pass for a high charge. 67 is
// high, 66 and 11 are low, 10 is critical; 50 percent on AC gives low plus charging, 0x0A.
BYTE BatteryFlagFor(BYTE percent, BYTE acLine) {
  if (percent == BATTERY_PERCENTAGE_UNKNOWN) return BATTERY_FLAG_UNKNOWN;
  BYTE flag = percent > 66 ? BATTERY_FLAG_HIGH : percent > 10 ? BATTERY_FLAG_LOW : BATTERY_FLAG_CRITICAL;
  if (acLine == AC_LINE_ONLINE && percent < 100) flag |= BATTERY_FLAG_CHARGING;
  return flag;
}

// A template because the two status records are unrelated types that share these field names.
template <class Status>
void Fill(Status& s, const DeviceConfig& c) {
  s.ACLineStatus = c.acLineStatus;
  s.BatteryLifePercent = c.batteryPercent;
  s.BatteryFlag = BatteryFlagFor(c.batteryPercent, c.acLineStatus);
  s.Reserved1 = 0;
  s.BatteryLifeTime = BATTERY_LIFE_UNKNOWN;
  s.BatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;
  s.Reserved2 = 0;
  s.BackupBatteryFlag = BATTERY_FLAG_UNKNOWN;
  s.BackupBatteryLifePercent = BATTERY_PERCENTAGE_UNKNOWN;
  s.Reserved3 = 0;
  s.BackupBatteryLifeTime = BATTERY_LIFE_UNKNOWN;
  s.BackupBatteryFullLifeTime = BATTERY_LIFE_UNKNOWN;
}

}  // namespace

BOOL GetSystemPowerStatusEx(SYSTEM_POWER_STATUS_EX* status, BOOL) {
  device::Access state;
  if (!status || !state->config.powerStatusEx) {
    SetLastError(status ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Fill(*status, state->config);
  return TRUE;
}

DWORD GetSystemPowerStatusEx2(SYSTEM_POWER_STATUS_EX2* status, DWORD length, BOOL) {
  device::Access state;
  if (!status || !state->config.powerStatusEx2) {
    SetLastError(status ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Zeroed first, so fields not set below, such as the currents, read as 0.
  SYSTEM_POWER_STATUS_EX2 full{};
  Fill(full, state->config);
  full.BatteryVoltage = 3700;
  full.BatteryTemperature = 250;
  full.BatteryChemistry = 4;  // lithium ion
  // Only the part of the record that the caller's length covers is written.
  const DWORD n = length < sizeof(full) ? length : static_cast<DWORD>(sizeof(full));
  // Copied bytewise because the length may end inside the record: 4 writes just the fields up to
  // Reserved1.
  const BYTE* from = reinterpret_cast<const BYTE*>(&full);
  BYTE* to = reinterpret_cast<BYTE*>(status);
  for (DWORD i = 0; i < n; ++i) to[i] = from[i];
  return n;
}

}  // namespace ce
