/*
 * Wraps system calls for power, memory, backlight, events and version in small functions that keep
 * no state here. Where a query can fail, most of them turn the failure into a plain value such as
 * -1, 0 or false. The platform id and the device id text come from the device environment
 * functions, and the two Signal functions both pass their news on through SetNamedEvent.
 */
#include "foundation/DeviceUtilities.h"

#include <algorithm>
#include <ostream>

#include "foundation/AppServices.h"
#include "foundation/DeviceEnvironment.h"
#include "foundation/TimerManager.h"
#include "foundation/XmlReader.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Power.h"
#include "platform/Sync.h"

const char16_t kReloadActivityTimeoutsEvent[] = u"PowerManager/ReloadActivityTimeouts";
const char16_t kBacklightChangeEvent[] = u"BackLightChangeEvent";

namespace {

// The power status, second form first: false when neither answers.
bool PowerStatus(std::uint8_t& acLine, std::uint8_t& percent) {
  // The older call is tried only when this one returns 0. Both outputs stay as the caller set them
  // when neither succeeds.
  ce::SYSTEM_POWER_STATUS_EX2 ex2{};
  if (ce::GetSystemPowerStatusEx2(&ex2, sizeof(ex2), ce::TRUE) != 0) {
    acLine = ex2.ACLineStatus;
    percent = ex2.BatteryLifePercent;
    return true;
  }
  ce::SYSTEM_POWER_STATUS_EX ex{};
  if (ce::GetSystemPowerStatusEx(&ex, ce::TRUE)) {
    acLine = ex.ACLineStatus;
    percent = ex.BatteryLifePercent;
    return true;
  }
  return false;
}

}  // namespace

void SetNamedEvent(const char16_t* name) {
  ce::HANDLE event = ce::OpenEvent(ce::EVENT_ALL_ACCESS, ce::FALSE, name);
  // A new event starts out signalled, so the SetEvent below changes nothing for it; that call
  // matters for an event that already existed.
  if (!event) event = ce::CreateEvent(nullptr, ce::FALSE, ce::TRUE, name);
  if (!event) return;
  ce::SetEvent(event);
  ce::CloseHandle(event);
}

int GetPlatformId() {
  // 0 means that the device reports no extended id; any other value wins over the OEM text, also
  // in the range checks built on this function.
  const int extended = GetExtendedPlatformId();
  return extended != 0 ? extended : GetPlatformIdFromOemInfo();
}

bool IsModelTablePlatform() {
  const int id = GetPlatformId();
  return id >= 12 && id <= 16;
}

bool IsNotPlatformId14() { return GetPlatformId() != 14; }

std::uint32_t GetTickCountMs() { return ce::GetTickCount(); }

void SeedRandom() { AppServices::SeedRandomGenerator(ce::GetTickCount()); }

// Null when memory runs out, since the allocation does not throw.
XmlReader* CreateXmlReader() { return new (std::nothrow) XmlReader(); }

TimerManager* GetTimerManager() { return TimerManager::Instance(); }

bool GetFreePhysicalMemory(std::uint32_t& bytes) {
  ce::MEMORYSTATUS status{};
  // The system expects the structure's size to be filled in before the call.
  status.dwLength = sizeof(status);
  ce::GlobalMemoryStatus(&status);
  bytes = status.dwAvailPhys;
  return true;
}

int GetBatteryPercent() {
  std::uint8_t acLine = 0;
  std::uint8_t percent = 0;
  // A failed query and a charge the device does not know both end as -1.
  if (!PowerStatus(acLine, percent) || percent == ce::BATTERY_PERCENTAGE_UNKNOWN) return -1;
  return percent;
}

// False also when no power status can be read, so false does not prove that the device runs on
// battery.
bool IsOnExternalPower() {
  std::uint8_t acLine = 0;
  std::uint8_t percent = 0;
  return PowerStatus(acLine, percent) && acLine == ce::AC_LINE_ONLINE;
}

bool IsExternalPowerConnected() { return IsOnExternalPower(); }

void SignalReloadActivityTimeouts() {
  ce::SystemIdleTimerReset();
  SetNamedEvent(kReloadActivityTimeoutsEvent);
}

void SignalBacklightChange() {
  SetNamedEvent(kBacklightChangeEvent);
  // Press and release go as a pair; without the second call the key would count as held down.
  ce::keybd_event(kWakeKey, kWakeKey, ce::KEYEVENTF_SILENT, 0);
  ce::keybd_event(kWakeKey, kWakeKey, ce::KEYEVENTF_SILENT | ce::KEYEVENTF_KEYUP, 0);
}

void SetBacklightLevel(int level) {
  const int clamped = std::clamp(level, 1, 8);
  // The level travels in the argument that normally gives the input size, with no input buffer: 0
  // is sent as 1 and 12 as 8.
  ce::KernelIoControl(ce::IOCTL_OEM_BACKLIGHT, nullptr, static_cast<ce::DWORD>(clamped), nullptr, 0, nullptr);
}

// The query code goes in the same argument as a level does, and the answer comes back in the
// returned-bytes value. 0 means failure and lies outside the levels SetBacklightLevel sends.
std::uint16_t GetBacklightLevel() {
  ce::DWORD returned = 0;
  if (!ce::KernelIoControl(ce::IOCTL_OEM_BACKLIGHT, nullptr, ce::kBacklightQuery, nullptr, 0, &returned)) return 0;
  return static_cast<std::uint16_t>(returned);
}

// The call's result is ignored, so control comes back to the caller if the device refuses.
void RebootDevice() {
  std::uint8_t output[576] = {};
  ce::DWORD returned = 0;
  ce::KernelIoControl(ce::IOCTL_HAL_REBOOT, nullptr, 0, output, sizeof(output), &returned);
}

std::ostream& operator<<(std::ostream& out, const OsVersion& version) {
  return out << version.major << "." << version.minor;
}

OsVersion GetOsVersion() {
  ce::OSVERSIONINFO info{};
  info.dwOSVersionInfoSize = sizeof(info);
  // Stays 0.0 when the system does not answer.
  OsVersion version;
  if (ce::GetVersionEx(&info)) {
    version.major = static_cast<std::uint16_t>(info.dwMajorVersion);
    version.minor = static_cast<std::uint16_t>(info.dwMinorVersion);
  }
  return version;
}

void GetDeviceIdText(String& text) { text = GetDeviceIdHexText(); }
