/*
 * Reads and changes the device state behind the shell's device screens. The registry helpers open
 * a key for one call and close it again; a failed read turns into a fallback value and a failed
 * write passes silently. Volume takes one of two routes, chosen anew at each call by
 * IsNavigationAudioActive: registry steps 0 to 2, or the wave output's 0 to 0xFFFF. A volume value
 * therefore only has meaning beside the MaxVolume of the same route.
 */
#include "programs/shell/ShellDevice.h"

#include <cstdio>

#include "foundation/DeviceEnvironment.h"
#include "foundation/DeviceUtilities.h"
#include "foundation/SkinManager.h"
#include "foundation/audiomanager_src/core/AmProxy.h"
#include "platform/Device.h"
#include "platform/Registry.h"
#include "platform/WaveOut.h"
#include "programs/shell/RegFile.h"
#include "programs/shell/ShellActions.h"

namespace {

constexpr char16_t kBacklightKey[] = u"Software\\KORVEX\\Velomar\\PowerManagement\\Backlight";
constexpr char16_t kTimeoutsKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Power\\Timeouts";
constexpr char16_t kVolumeKey[] = u"ControlPanel\\Volume";
constexpr int kAudioSteps = 2;
constexpr int kWaveMax = 0xFFFF;

// RegCreateKeyEx opens the key or creates it, so reading under a missing key leaves an empty one
// behind and then fails at the value. A value of a type other than REG_DWORD counts as unreadable
// too.
bool ReadDword(ce::HKEY root, const char16_t* key, const char16_t* name, ce::DWORD& value) {
  ce::HKEY opened = nullptr;
  ce::DWORD disposition = 0;
  if (ce::RegCreateKeyEx(root, key, 0, nullptr, 0, 0, nullptr, &opened, &disposition) != ce::ERROR_SUCCESS) return false;
  ce::DWORD type = 0, size = sizeof value;
  const bool read = ce::RegQueryValueEx(opened, name, nullptr, &type, reinterpret_cast<ce::BYTE*>(&value), &size) ==
                        ce::ERROR_SUCCESS &&
                    type == ce::REG_DWORD;
  ce::RegCloseKey(opened);
  return read;
}

void WriteDwords(ce::HKEY root, const char16_t* key, std::initializer_list<std::pair<const char16_t*, ce::DWORD>> values) {
  ce::HKEY opened = nullptr;
  ce::DWORD disposition = 0;
  if (ce::RegCreateKeyEx(root, key, 0, nullptr, 0, 0, nullptr, &opened, &disposition) != ce::ERROR_SUCCESS) return;
  for (const auto& [name, value] : values) {
    ce::RegSetValueEx(opened, name, 0, ce::REG_DWORD, reinterpret_cast<const ce::BYTE*>(&value), sizeof value);
  }
  ce::RegCloseKey(opened);
}

int ReadTimeout(const char16_t* name) {
  ce::DWORD value = 0;
  return ReadDword(ce::HKEY_LOCAL_MACHINE, kTimeoutsKey, name, value) ? static_cast<int>(value) : -1;
}

// Bytes 0x0A and 0xFF give "0AFF"; `pair` holds two digits and the terminator. Reading stops at
// kMaxBytes even when the length says more.
std::string Hex(const std::uint8_t* bytes, std::uint32_t length) {
  std::string text;
  char pair[3];
  for (std::uint32_t i = 0; i < length && i < DeviceIdRecord::kMaxBytes; ++i) {
    std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
    text += pair;
  }
  return text;
}

}  // namespace

int ShellDevice::GetBacklightLevel() {
  int buffer = -1;
  ce::DWORD returned = 0;
  // The level comes back in the returned count, not in `buffer`, whose size is passed as 0.
  ce::KernelIoControl(ce::IOCTL_OEM_BACKLIGHT, nullptr, ce::kBacklightQuery, &buffer, 0, &returned);
  return static_cast<int>(returned);
}

void ShellDevice::SetBacklightLevel(int level) {
  // The level itself travels in the input-length argument, beside a null input pointer.
  ce::KernelIoControl(ce::IOCTL_OEM_BACKLIGHT, nullptr, static_cast<ce::DWORD>(level), nullptr, 0, nullptr);
}

void ShellDevice::SaveBacklightSettings() {
  // The level is asked from the device, so a new one has to be set before it can be saved here.
  const auto level = static_cast<ce::DWORD>(GetBacklightLevel());
  WriteDwords(ce::HKEY_CURRENT_USER, kBacklightKey, {{u"ACBrightness", level}});
  const std::string file = ShellActions::NavigatorRegFile();
  if (!file.empty()) {
    RegFile::FormatDword(String(file.c_str()), String(u"PowerManagement\\Backlight"), String(u"ACBrightness"), level);
  }
}

int ShellDevice::ReadBatteryTimeouts() { return ReadTimeout(u"BattSuspend"); }

int ShellDevice::ReadAcTimeouts() { return ReadTimeout(u"ACSuspend"); }

void ShellDevice::WriteBatteryTimeouts(int seconds) {
  WriteDwords(ce::HKEY_LOCAL_MACHINE, kTimeoutsKey,
              {{u"BattSuspend", static_cast<ce::DWORD>(seconds)}, {u"BattUserIdle", 1}, {u"BattSystemIdle", 1}});
  // Signalled after the values are written, so that whoever reloads on the event finds the new
  // ones.
  SetNamedEvent(kReloadActivityTimeoutsEvent);
}

void ShellDevice::WriteAcTimeouts(int seconds) {
  WriteDwords(ce::HKEY_LOCAL_MACHINE, kTimeoutsKey,
              {{u"ACSuspend", static_cast<ce::DWORD>(seconds)}, {u"ACUserIdle", 1}, {u"ACSystemIdle", 1}});
  SetNamedEvent(kReloadActivityTimeoutsEvent);
}

bool ShellDevice::IsNavigationAudioActive() {
  // Made once and kept for the run, as the audio manager knows its clients by their channel.
  static AmProxy* const proxy = CreateAmProxy(u"Navigation");
  // A null proxy is kept as well: if the first creation fails, the wave output is used for the
  // rest of the run. The registration state, in contrast, is asked at each call.
  return proxy && proxy->GetRegistrationState() == 1;
}

int ShellDevice::MaxVolume() { return IsNavigationAudioActive() ? kAudioSteps : kWaveMax; }

int ShellDevice::GetVolume() {
  if (IsNavigationAudioActive()) {
    ce::DWORD value = 0;
    return ReadDword(ce::HKEY_CURRENT_USER, kVolumeKey, u"Screen", value) ? static_cast<int>(value) : MaxVolume();
  }
  ce::DWORD volume = 0;
  if (ce::waveOutGetVolume(nullptr, &volume) != ce::MMSYSERR_NOERROR) return MaxVolume();
  // The low word is the left channel, which stands for both: 0x80004000 reads as 0x4000.
  return static_cast<int>(volume & 0xFFFF);
}

void ShellDevice::SetVolume(int value) {
  if (IsNavigationAudioActive()) {
    WriteDwords(ce::HKEY_CURRENT_USER, kVolumeKey,
                {{u"Key", static_cast<ce::DWORD>(value)}, {u"Screen", static_cast<ce::DWORD>(value)}});
    if (ce::HMODULE core = ce::LoadLibrary(u"coredll.dll")) {
      // The function is looked up at run time; where coredll.dll does not export it, the registry
      // values are still written and only the immediate update is skipped.
      if (auto update = reinterpret_cast<void (*)()>(ce::GetProcAddress(core, u"AudioUpdateFromRegistry"))) update();
      ce::FreeLibrary(core);
    }
    return;
  }
  const auto level = static_cast<ce::DWORD>(value) & 0xFFFF;
  // Both channels get the same level: 0x8000 becomes 0x80008000.
  ce::waveOutSetVolume(nullptr, level | level << 16);
}

std::string ShellDevice::GetDeviceIdParts(bool preset) {
  DeviceIdRecord record;
  GetDeviceIdBytes(record);
  return preset ? Hex(record.presetId, record.presetIdLength) : Hex(record.platformId, record.platformIdLength);
}
