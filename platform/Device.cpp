/*
 * Simulates the device behind the system calls: one shared state holds the configuration, the live
 * counters and a record of what programs did. A call that needs it creates a device::Access, which
 * takes the mutex and loads the configuration file first when the device root has changed.
 * Configuration text goes through ParseDeviceConfig to ApplyLine, one line at a time. Loaded
 * handles and registered modules sit in two tables under the same lock, joined by lower-case file
 * name. Unload hooks and key delivery run after the lock is released.
 */
#include "platform/Device.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <type_traits>

#include "platform/DevicePrograms.h"
#include "platform/DeviceState.h"
#include "platform/Input.h"
#include "platform/NamedObject.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/Utf8.h"

namespace ce {

namespace device {
namespace {

// Not recursive: a thread that already holds an Access must not create another, nor call a
// function here that creates one.
std::mutex g_mutex;

State& TheState() {
  static State state;
  return state;
}

// Starts a fresh activity record but carries the library count over, because the table of loaded
// handles outlives a configuration change and FreeLibrary will still count those libraries down.
// The level is clamped since a configuration set by a test is not range-checked, unlike one parsed
// from text.
void ApplyConfig(State& state, const DeviceConfig& config) {
  const int libraries = state.activity.loadedLibraries;
  state.config = config;
  state.activity = DeviceActivity{};
  state.activity.loadedLibraries = libraries;
  state.backlightLevel = std::clamp(config.backlightLevel, 1, 8);
  state.oemInfoFailuresLeft = config.oemInfoUnavailable;
  state.deviceIdFailuresLeft = config.deviceIdFailures;
  state.sipFlags = 0;
}

// Runs on every Access and returns early when a test has set the configuration or this root is
// already loaded. A missing file still counts as loaded with the defaults, so a file created later
// is noticed only after ResetDeviceConfig or a change of root.
void LoadFromRoot(State& state) {
  const std::string root = GetDeviceRoot();
  if (state.explicitConfig || (state.loaded && state.loadedRoot == root)) return;
  DeviceConfig config;
  std::ifstream in(root + "/" + kDeviceConfigFileName);
  std::string text;
  if (in) {
    std::stringstream content;
    content << in.rdbuf();
    text = content.str();
    ParseDeviceConfig(text, config);
  }
  // A screen size given on the command line (ProgramOptions) wins over the file's; so does its
  // work area, unless the file gives one.
  if (const char* screen = std::getenv("VELOMAR_SCREEN")) {
    // Parsing a screen size also resets the work area to the full screen, so the file's values are
    // kept aside to put its area back. With a file area of 0,0,480,240 and a variable of 800x480,
    // the screen becomes 800x480 and the area stays 0,0,480,240.
    DeviceConfig file = config;
    ParseDeviceConfig(std::string("screen = ") + screen, config);
    if (text.find("work area") != std::string::npos) config.workArea = file.workArea;
  }
  ApplyConfig(state, config);
  state.loaded = true;
  state.loadedRoot = root;
}

}  // namespace

// The lock is taken before the state is looked at, so the load check and any reload happen under
// it.
Access::Access() : lock_(g_mutex), state_(&TheState()) { LoadFromRoot(*state_); }

}  // namespace device

namespace {

std::string Trim(std::string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

// Empty parts are kept: "a,,b" gives three parts and an empty text gives one empty part. Callers
// that check the number of parts rely on this, for instance to accept a device id with one id left
// empty.
std::vector<std::string> SplitList(const std::string& s, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = s.find(separator, start);
    parts.push_back(Trim(std::string_view(s).substr(start, end == std::string::npos ? std::string::npos : end - start)));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// The whole text must be a decimal number, so "12x" fails. Empty text is refused first, because
// strtoll would stop at the terminator and look successful. `value` can be overwritten even when
// the result is false.
bool ToInt(const std::string& s, long long& value) {
  if (s.empty()) return false;
  char* end = nullptr;
  value = std::strtoll(s.c_str(), &end, 10);
  return end && *end == 0;
}

// Two hexadecimal digits make a byte, so "4C" becomes 4 * 16 + 12 = 76. An odd length or a bad
// digit fails and leaves `bytes` as it was; empty text succeeds with no bytes.
bool ToBytes(const std::string& hex, std::vector<BYTE>& bytes) {
  if (hex.size() % 2 != 0) return false;
  std::vector<BYTE> out;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    auto digit = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    const int hi = digit(hex[i]);
    const int lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<BYTE>(hi * 16 + lo));
  }
  bytes = std::move(out);
  return true;
}

// A value that fails its check leaves the field alone, so the default or an earlier line stands.
// Names arrive in lower case and values trimmed.
void ApplyLine(const std::string& name, const std::string& value, DeviceConfig& c) {
  long long n = 0;
  // The range is checked on the wide integer before the cast, so a large number cannot wrap into a
  // small field. A number too big for long long is pinned to its limit by strtoll and falls
  // outside the range.
  auto number = [&](auto& field, long long low, long long high) {
    if (ToInt(value, n) && n >= low && n <= high) field = static_cast<std::remove_reference_t<decltype(field)>>(n);
  };
  auto flag = [&](bool& field) {
    if (ToInt(value, n) && (n == 0 || n == 1)) field = n == 1;
  };
  // A plain file name of the device root: no folders, so that what the device reads stays inside it.
  auto rootFile = [&](std::string& field) {
    if (!value.empty() && value.find_first_of("/\\") == std::string::npos && value != "." && value != "..") {
      field = value;
    }
  };
  if (name == "screen") {
    const std::size_t x = value.find('x');
    long long w = 0;
    long long h = 0;
    if (x != std::string::npos && ToInt(Trim(value.substr(0, x)), w) && ToInt(Trim(value.substr(x + 1)), h) && w > 0 &&
        h > 0 && w <= 4096 && h <= 4096) {
      c.screenWidth = static_cast<int>(w);
      c.screenHeight = static_cast<int>(h);
      // A new screen size discards the previous work area, so a "work area" line takes effect only
      // when it comes after the "screen" line.
      c.workArea = RECT{0, 0, c.screenWidth, c.screenHeight};
    }
  } else if (name == "work area") {
    const auto parts = SplitList(value, ',');
    long long v[4];
    if (parts.size() == 4 && ToInt(parts[0], v[0]) && ToInt(parts[1], v[1]) && ToInt(parts[2], v[2]) &&
        ToInt(parts[3], v[3])) {
      c.workArea = RECT{static_cast<LONG>(v[0]), static_cast<LONG>(v[1]), static_cast<LONG>(v[2]),
                        static_cast<LONG>(v[3])};
    }
  } else if (name == "oem info") {
    c.oemInfo = FromUtf8(value);
  } else if (name == "oem info unavailable") {
    number(c.oemInfoUnavailable, 0, 1000);
  } else if (name == "extended platform") {
    number(c.extendedPlatform, 1, 254);
  } else if (name == "os version") {
    const auto parts = SplitList(value, '.');
    // Parts left out count as zero rather than as the defaults: "5.1" gives version 5.1 with build
    // 0.
    long long v[3] = {0, 0, 0};
    if (!parts.empty() && parts.size() <= 3) {
      for (std::size_t i = 0; i < parts.size(); ++i) {
        // Leaves before any field is assigned, so the version changes as a whole or not at all.
        if (!ToInt(parts[i], v[i]) || v[i] < 0 || v[i] > 0xFFFF) return;
      }
      c.osMajor = static_cast<DWORD>(v[0]);
      c.osMinor = static_cast<DWORD>(v[1]);
      c.osBuild = static_cast<DWORD>(v[2]);
    }
  } else if (name == "memory") {
    const auto parts = SplitList(value, ',');
    long long total = 0;
    long long available = 0;
    // The upper bound on the total, with the available amount at most the total, keeps both within
    // a DWORD for the casts below.
    if (parts.size() == 2 && ToInt(parts[0], total) && ToInt(parts[1], available) && total >= 0 &&
        total <= 0xFFFFFFFFll && available >= 0 && available <= total) {
      c.totalPhysical = static_cast<DWORD>(total);
      c.availablePhysical = static_cast<DWORD>(available);
    }
  } else if (name == "battery") {
    number(c.batteryPercent, 0, 255);
  } else if (name == "ac line") {
    number(c.acLineStatus, 0, 255);
  } else if (name == "power status ex2") {
    flag(c.powerStatusEx2);
  } else if (name == "power status ex") {
    flag(c.powerStatusEx);
  } else if (name == "backlight") {
    number(c.backlightLevel, 1, 8);
  } else if (name == "backlight control") {
    flag(c.backlightControl);
  } else if (name == "backlight level known") {
    flag(c.backlightLevelKnown);
  } else if (name == "device id") {
    const auto parts = SplitList(value, ',');
    std::vector<BYTE> preset;
    std::vector<BYTE> platform;
    if (parts.size() == 2 && ToBytes(parts[0], preset) && ToBytes(parts[1], platform) && preset.size() <= 4096 &&
        platform.size() <= 4096) {
      c.presetId = preset;
      c.platformId = platform;
    }
  } else if (name == "device id failures") {
    number(c.deviceIdFailures, 0, 1000);
  } else if (name == "device id supported") {
    flag(c.deviceIdSupported);
  } else if (name == "libraries") {
    // Each "libraries" line replaces the list from an earlier one, and an empty value leaves no
    // outside libraries.
    c.libraries.clear();
    for (const auto& library : SplitList(value, ',')) {
      if (!library.empty()) c.libraries.push_back(FromUtf8(library));
    }
  } else if (name == "sip") {
    flag(c.sip);
  } else if (name == "sip height") {
    number(c.sipHeight, 0, 4096);
  } else if (name == "double click time") {
    number(c.doubleClickTime, 1, 5000);
  } else if (name == "double click size") {
    number(c.doubleClickSize, 0, 256);
  } else if (name == "ui language") {
    // Read in base 16, so "0409" gives 0x0409.
    char* end = nullptr;
    const unsigned long id = std::strtoul(value.c_str(), &end, 16);
    if (end && *end == 0 && !value.empty() && id <= 0xFFFF) c.uiLanguage = static_cast<WORD>(id);
  } else if (name == "wave out") {
    if (value == "auto" || value == "file" || value == "sdl") c.waveOut = value;
  } else if (name == "wave out file") {
    rootFile(c.waveOutFile);
  } else if (name == "gps driver") {
    flag(c.gpsDriver);
  } else if (name == "gps driver log") {
    rootFile(c.gpsDriverLog);
  } else if (name == "gpstmc scenario") {
    rootFile(c.gpsTmcScenario);
  } else if (name == "gpstmc port") {
    number(c.gpsTmcPort, 1, 8);
  } else if (name == "ril script") {
    rootFile(c.rilScript);
  } else if (name == "bluetooth") {
    if (value == "loopback" || value == "bluez" || value == "none") c.bluetooth = value;
  } else if (name == "bluetooth devices") {
    std::vector<DeviceConfig::BluetoothDevice> devices;
    for (const auto& entry : SplitList(value, ',')) {
      // The last '@' separates name and address, so the name itself may contain one.
      const std::size_t at = entry.rfind('@');
      // One malformed entry drops the whole line: the new list is built aside and stored only once
      // every entry has been read.
      if (at == std::string::npos) return;
      DeviceConfig::BluetoothDevice device;
      device.name = FromUtf8(Trim(std::string_view(entry).substr(0, at)));
      if (Trim(std::string_view(entry).substr(at + 1)) == "none") {
        device.hasAddress = false;
        devices.push_back(device);
        continue;
      }
      unsigned b[6] = {};
      char end = 0;
      // The trailing %c is there to detect extra characters: exactly six conversions means the
      // address ends after its sixth byte, while seven means something follows it.
      if (std::sscanf(entry.c_str() + at + 1, "%x:%x:%x:%x:%x:%x%c", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &end) !=
          6) {
        return;
      }
      for (unsigned byte : b) {
        if (byte > 0xFF) return;
        // The first byte written ends up highest: 00:1A:7D:10:22:3B becomes 0x001A7D10223B.
        device.address = (device.address << 8) | byte;
      }
      devices.push_back(device);
    }
    c.bluetoothDevices = devices;
  } else if (name == "winsock") {
    // "major.minor" of the highest version the device's Winsock offers; "none" for no Winsock.
    unsigned major = 0, minor = 0;
    if (value == "none") {
      c.winsockVersion = 0;
    } else if (std::sscanf(value.c_str(), "%u.%u", &major, &minor) == 2 && major <= 255 && minor <= 255) {
      // The major number goes into the low byte, so "1.2" is stored as 0x0201.
      c.winsockVersion = static_cast<WORD>(major | (minor << 8));
    }
  }
}

// The file name part of a device path.
std::u16string FileNamePart(const WCHAR* path) {
  // Cuts after the last slash of either kind; a path without one is returned unchanged.
  std::u16string s(path);
  const std::size_t slash = s.find_last_of(u"\\/");
  return slash == std::u16string::npos ? s : s.substr(slash + 1);
}

// Whether a device path names an existing file (not a folder).
bool IsDeviceFile(const WCHAR* path) {
  // The error_code overload reports a failed lookup as false instead of throwing.
  std::error_code error;
  return std::filesystem::is_regular_file(MapDevicePath(path), error);
}

// Loaded outside libraries: handle value -> reference count. Handle values are never reused.
struct Library {
  std::u16string name;
  int references = 0;
};
// Reached only while an Access is held; the table has no lock of its own.
std::map<std::uintptr_t, Library>& Libraries() {
  static std::map<std::uintptr_t, Library> libraries;
  return libraries;
}
// Moves up by 0x10000 for each new entry and never goes back, so a stale handle is not found in
// the table instead of naming a later library.
std::uintptr_t g_nextLibrary = 0x7E000000;

constexpr char16_t kCoreLibrary[] = u"coredll.dll";

// Declared ahead because the module table below takes its address before the definition.
void AudioUpdateFromRegistry();

// Modules behind library names, by lower-case file name; the system library's from the start.
std::map<std::u16string, LibraryModule>& Modules() {
  static std::map<std::u16string, LibraryModule> modules = {
      {kCoreLibrary, LibraryModule{{{u"AudioUpdateFromRegistry", reinterpret_cast<FARPROC>(&AudioUpdateFromRegistry)}}}}};
  return modules;
}

// Folds only A to Z, so other letters in a library name must match exactly to find its module.
std::u16string LowerName(std::u16string name) {
  for (auto& c : name) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return name;
}

// Stores the lowest byte first whatever the host's byte order, and needs no alignment of `at`: 26
// becomes 1A 00 00 00.
void PutWord(BYTE* at, DWORD value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<BYTE>(value >> (8 * i));
}

}  // namespace

// A '#' anywhere starts the comment, so a value cannot contain one. The first '=' splits the line,
// so a value may contain further ones. Lines without '=' are skipped, and for a repeated name the
// last valid line wins.
void ParseDeviceConfig(std::string_view text, DeviceConfig& config) {
  std::stringstream in{std::string(text)};
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string name = Trim(std::string_view(line).substr(0, equals));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    ApplyLine(name, Trim(std::string_view(line).substr(equals + 1)), config);
  }
}

// The returned copy carries the current backlight level, which IOCTL_OEM_BACKLIGHT may have
// changed since the configuration was applied.
DeviceConfig GetDeviceConfig() {
  device::Access state;
  DeviceConfig config = state->config;
  config.backlightLevel = state->backlightLevel;
  return config;
}

// The flag stops LoadFromRoot from replacing this configuration, even when the root changes, until
// ResetDeviceConfig clears it.
void SetDeviceConfig(const DeviceConfig& config) {
  device::Access state;
  device::ApplyConfig(*state, config);
  state->explicitConfig = true;
}

void ResetDeviceConfig() {
  {
    // This scope must end before the next Access is created, since both lock the same mutex.
    device::Access state;
    state->explicitConfig = false;
    state->loaded = false;
  }
  // Creating the Access is what reloads the file, so the activity record is already reset when
  // this function returns.
  device::Access reload;
}

DeviceActivity GetDeviceActivity() {
  device::Access state;
  return state->activity;
}

int GetSystemMetrics(int index) {
  device::Access state;
  switch (index) {
    case SM_CXSCREEN:
      return state->config.screenWidth;
    case SM_CYSCREEN:
      return state->config.screenHeight;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
      return state->config.doubleClickSize;
    default:
      // An index that is not modelled answers 0 and sets no error.
      return 0;
  }
}

BOOL SystemParametersInfo(UINT action, UINT param, void* data, UINT) {
  device::Access state;
  if (action == SPI_GETWORKAREA) {
    if (!data) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    *static_cast<RECT*>(data) = state->config.workArea;
    return TRUE;
  }
  if (action == SPI_GETOEMINFO) {
    // Counted before the arguments are checked, so malformed and failing requests show up in the
    // record too.
    ++state->activity.oemInfoRequests;
    // A buffer without room for one character is refused; otherwise the size calculation below
    // would wrap below zero. Such a request does not use up one of the configured failures.
    if (!data || param < sizeof(WCHAR)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (state->oemInfoFailuresLeft > 0) {
      --state->oemInfoFailuresLeft;
      SetLastError(ERROR_GEN_FAILURE);
      return FALSE;
    }
    const std::u16string& text = state->config.oemInfo;
    // One character is kept back for the terminator: a 10-byte buffer takes at most 4 characters
    // and the final zero.
    const std::size_t room = param / sizeof(WCHAR) - 1;
    const std::size_t n = std::min(room, text.size());
    WCHAR* out = static_cast<WCHAR*>(data);
    std::copy_n(text.data(), n, out);
    out[n] = 0;
    return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// The caller's dwOSVersionInfoSize is neither checked nor changed.
BOOL GetVersionEx(OSVERSIONINFO* info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  device::Access state;
  info->dwMajorVersion = state->config.osMajor;
  info->dwMinorVersion = state->config.osMinor;
  info->dwBuildNumber = state->config.osBuild;
  info->dwPlatformId = VER_PLATFORM_WIN32_CE;
  info->szCSDVersion[0] = 0;
  return TRUE;
}

void GlobalMemoryStatus(MEMORYSTATUS* status) {
  if (!status) return;
  device::Access state;
  const DWORD total = state->config.totalPhysical;
  // A test may configure more available than total memory; the cap keeps the subtraction below
  // from wrapping.
  const DWORD available = std::min(state->config.availablePhysical, total);
  status->dwLength = sizeof(MEMORYSTATUS);
  // The product needs 64 bits, because 64 MB in use times 100 exceeds a DWORD. The defaults, 32 of
  // 64 MB available, give 50, and a total of zero gives 0 instead of a division by zero.
  status->dwMemoryLoad = total == 0 ? 0 : static_cast<DWORD>((std::uint64_t{total - available} * 100) / total);
  status->dwTotalPhys = total;
  status->dwAvailPhys = available;
  status->dwTotalPageFile = 0;
  status->dwAvailPageFile = 0;
  status->dwTotalVirtual = 32u << 20;  // the device's process slot
  status->dwAvailVirtual = 16u << 20;
}

// Creates no Access itself, since GetDeviceConfig takes the lock.
WORD GetUserDefaultUILanguage() { return GetDeviceConfig().uiLanguage; }

void SystemIdleTimerReset() {
  device::Access state;
  ++state->activity.idleTimerResets;
}

namespace {

// Programs get this address from GetProcAddress, which has released the lock by the time they call
// it, so taking the lock here does not deadlock.
void AudioUpdateFromRegistry() {
  device::Access state;
  ++state->activity.audioRegistryUpdates;
}

}  // namespace

BOOL TouchCalibrate() {
  device::Access state;
  ++state->activity.touchCalibrations;
  return TRUE;
}

// Records the event under the lock, then delivers the key once the block has ended. Only
// KEYEVENTF_KEYUP affects delivery; the other flags are just recorded.
void keybd_event(BYTE virtualKey, BYTE scanCode, DWORD flags, DWORD) {
  {
    device::Access state;
    std::vector<DeviceKeyEvent>& events = state->activity.keyEvents;
    // Drops the oldest entry once 64 are held, while keyEventCount goes on counting, so the total
    // can exceed the size of the list.
    if (events.size() >= kKeptKeyEvents) events.erase(events.begin());
    events.push_back(DeviceKeyEvent{virtualKey, scanCode, flags});
    ++state->activity.keyEventCount;
  }
  if (flags & KEYEVENTF_KEYUP) {
    input::KeyUp(virtualKey);
  } else {
    input::KeyDown(virtualKey);
  }
}

// The lock is held for the whole call, and each control makes its own use of the size arguments.
BOOL KernelIoControl(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* bytesReturned) {
  device::Access state;
  switch (code) {
    case IOCTL_HAL_REBOOT:
      // The record is updated first, for the case where the process carries on and the call
      // returns TRUE.
      ++state->activity.reboots;
      CountDeviceReboot();
      if (RebootEndsProcess()) {
        // The device goes down: every program of it ends at once, as at a power loss, and the
        // calling program never sees the call return.
        PowerOffOtherPrograms();
        // _exit does not flush stdio buffers and runs no destructors or atexit handlers, so
        // buffered output and the named-object namespaces have to be dealt with before it.
        std::fflush(nullptr);
        LeaveNamedObjectNamespacesNow();
        _exit(0);
      }
      return TRUE;
    case IOCTL_OEM_BACKLIGHT:
      (void)in;
      if (!state->config.backlightControl) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
      }
      // The level travels in `inSize` and `in` is never read. An unknown level is returned as -1
      // cast to DWORD, 0xFFFFFFFF, and the query still succeeds.
      if (inSize == kBacklightQuery) {
        const int level = state->config.backlightLevelKnown ? state->backlightLevel : -1;
        if (bytesReturned) *bytesReturned = static_cast<DWORD>(level);
        return TRUE;
      }
      if (inSize >= 1 && inSize <= 8) {
        // Changes only the live level; state->config keeps the configured one.
        state->backlightLevel = static_cast<int>(inSize);
        if (bytesReturned) *bytesReturned = 0;
        return TRUE;
      }
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    case IOCTL_HAL_GET_DEVICEID: {
      // Every request counts, including those that fail for lack of support, a configured failure
      // or a short buffer.
      ++state->activity.deviceIdRequests;
      if (!state->config.deviceIdSupported) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
      }
      if (state->deviceIdFailuresLeft > 0) {
        --state->deviceIdFailuresLeft;
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
      }
      const auto& preset = state->config.presetId;
      const auto& platform = state->config.platformId;
      // The size is the header plus both ids: the default ids of 4 and 2 bytes need 20 + 4 + 2 =
      // 26.
      const DWORD needed = kDeviceIdHeaderBytes + static_cast<DWORD>(preset.size() + platform.size());
      BYTE* buffer = static_cast<BYTE*>(out);
      if (!buffer || outSize < needed) {
        // Lets a caller ask with a 4-byte buffer, read the size needed from it and call again. The
        // returned count is left untouched on this path.
        if (buffer && outSize >= 4) PutWord(buffer, needed);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
      }
      PutWord(buffer, needed);
      // Offsets count from the start of the buffer. With the default ids the words are 26, 20, 4,
      // 24 and 2, the preset id fills bytes 20 to 23 and the platform id bytes 24 and 25.
      PutWord(buffer + 4, kDeviceIdHeaderBytes);
      PutWord(buffer + 8, static_cast<DWORD>(preset.size()));
      PutWord(buffer + 12, kDeviceIdHeaderBytes + static_cast<DWORD>(preset.size()));
      PutWord(buffer + 16, static_cast<DWORD>(platform.size()));
      std::copy(preset.begin(), preset.end(), buffer + kDeviceIdHeaderBytes);
      std::copy(platform.begin(), platform.end(), buffer + kDeviceIdHeaderBytes + preset.size());
      if (bytesReturned) *bytesReturned = needed;
      return TRUE;
    }
    default:
      SetLastError(ERROR_NOT_SUPPORTED);
      return FALSE;
  }
}

// Decides whether the library is present, then either adds a reference to its entry or creates
// one. A registered module is not needed here; it matters only for exports and the unload hook.
HMODULE LoadLibrary(const WCHAR* fileName) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::u16string name = FileNamePart(fileName);
  // Looked up before the device lock is taken: the file lookup has locks of its own.
  const bool onFile = name.size() != std::char_traits<char16_t>::length(fileName) && IsDeviceFile(fileName);
  device::Access state;
  const auto& present = state->config.libraries;
  // Three ways to be present: an existing file named with a folder, the system library, or an
  // entry in the configured list. A bare name never counts as a file, because `onFile` requires
  // the path to be longer than its file name part.
  if (!onFile && !NamesEqualNoCase(name, kCoreLibrary) &&
      std::none_of(present.begin(), present.end(),
                   [&](const std::u16string& library) { return NamesEqualNoCase(library, name); })) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // Matched by file name alone, so loading the same name from another folder returns the first
  // handle with one more reference.
  for (auto& [handle, library] : Libraries()) {
    if (NamesEqualNoCase(library.name, name)) {
      ++library.references;
      return reinterpret_cast<HMODULE>(handle);
    }
  }
  const std::uintptr_t handle = g_nextLibrary;
  g_nextLibrary += 0x10000;
  Libraries()[handle] = Library{name, 1};
  // Counts distinct loaded libraries, not references; FreeLibrary lowers it only when an entry
  // goes away.
  ++state->activity.loadedLibraries;
  return reinterpret_cast<HMODULE>(handle);
}

// Every successful LoadLibrary needs its own FreeLibrary, and only the last one removes the entry
// and runs the hook.
BOOL FreeLibrary(HMODULE module) {
  void (*unload)() = nullptr;
  {
    device::Access state;
    auto it = Libraries().find(reinterpret_cast<std::uintptr_t>(module));
    if (it == Libraries().end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (--it->second.references > 0) return TRUE;
    // The hook has to be fetched before the erase, because the name used to find the module is
    // stored in the entry being erased.
    const auto found = Modules().find(LowerName(it->second.name));
    if (found != Modules().end()) unload = found->second.unload;
    Libraries().erase(it);
    --state->activity.loadedLibraries;
  }
  // Outside the device lock: a module's unload may call back into the platform.
  if (unload) unload();
  return TRUE;
}

// Registering the same file name again replaces the earlier module, whatever its case or folder.
// Handles already loaded see the new exports, because GetProcAddress looks the module up by name
// on each call.
void RegisterLibraryModule(const std::u16string& fileName, LibraryModule module) {
  device::Access state;
  Modules()[LowerName(FileNamePart(fileName.c_str()))] = std::move(module);
}

// A bad handle is reported before anything else. A null name, a library without a module, a hidden
// name and an unknown name all end in ERROR_PROC_NOT_FOUND.
FARPROC GetProcAddress(HMODULE module, const WCHAR* procName) {
  device::Access state;
  auto it = Libraries().find(reinterpret_cast<std::uintptr_t>(module));
  if (it == Libraries().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const auto found = Modules().find(LowerName(it->second.name));
  if (procName && found != Modules().end()) {
    const std::u16string_view name(procName);
    const auto& hidden = state->config.hiddenExports;
    // Hidden names are checked before the export table, so a test can make an export disappear
    // without changing the module.
    if (std::find(hidden.begin(), hidden.end(), name) == hidden.end()) {
      for (const auto& entry : found->second.exports) {
        if (name == entry.name) return entry.address;
      }
    }
  }
  SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

}  // namespace ce
