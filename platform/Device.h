// The simulated device: its screen, platform identity, memory, backlight, HAL device id and the
// outside libraries it carries, and the system calls that read or change them.
//
// The device's state comes from the configuration file ".device" in the device root (so a
// developer can run the programs as a given device model), or from a test through
// SetDeviceConfig. What the programs do to the device (idle-timer resets, injected keys, reboots)
// is recorded so that tests can check it.
//
// The configuration file holds "name = value" lines; "#" starts a comment. Names:
//   screen = 480x272                  work area = 0,0,480,272 (left, top, right, bottom)
//   oem info = TLPNA914K Europe       oem info unavailable = 3 (requests that fail first)
//   extended platform = 3             (the platform id the device reports beyond its OEM text,
//                                      1 to 254; unset: the OEM text decides)
//   os version = 5.0.1400             memory = 67108864,33554432 (total, available bytes)
//   battery = 80                      ac line = 1     (255: unknown)
//   power status ex2 = 1              power status ex = 1     (0: the call fails)
//   backlight = 5                     backlight control = 1
//   backlight level known = 1         (0: the query succeeds and leaves -1 in the returned count)
//   device id = 0123ABCD,4567         (preset id, platform id in hexadecimal; empty: none)
//   device id failures = 2            device id supported = 1
//   libraries = ril.dll,gpstmc.dll    sip = 1         sip height = 80
//   double click time = 500 (ms)      double click size = 8 (pixels, both directions)
//   winsock = 2.2                     (the highest Winsock version; none: no Winsock)
//   ui language = 0409                (the user-interface language identifier, hexadecimal)
//   wave out = file                   (auto: SDL2 audio in a window, else the file sink; file; sdl)
//   wave out file = sound.wav         (the file sink's WAV file in the device root; its log beside
//                                      it with the extension ".log")
//   gps driver = 1                    (the GPS port driver behind "GPS1:", platform/GpsDriver.h)
//   gps driver log = drive.nmea       (the NMEA log in the device root whose fixes it hands out)
//   bluetooth = loopback              (the Bluetooth sockets: loopback to test peers, bluez, none)
//   bluetooth devices = Nav GPS@00:1A:7D:10:22:3B, @11:22:33:44:55:66
//                                     (what a device inquiry finds: name@address, most significant
//                                      byte first, or "none" for a result without address; an
//                                      empty name is allowed)
//   gpstmc scenario = tmc.scn         (the file in the device root that the RDS-TMC receiver
//                                      library behind "gpstmc.dll" plays once initialised)
//   gpstmc port = 1                   (the serial port COM1 to COM8 the receiver is on; without
//                                      it only the library's simulation port has a receiver)
//   ril script = ril.txt              (the file in the device root that sets the phone module
//                                      behind "ril.dll": network, registration, answers)
// Unknown names and malformed values are ignored (the default stays).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Errors.h"
#include "platform/Types.h"

namespace ce {

// System metrics and parameters.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXDOUBLECLK = 36;  // the double-click rectangle around the first press
constexpr int SM_CYDOUBLECLK = 37;
int GetSystemMetrics(int index);

constexpr UINT SPI_GETWORKAREA = 48;
constexpr UINT SPI_GETOEMINFO = 258;
// SPI_GETWORKAREA fills a RECT; SPI_GETOEMINFO copies the OEM text into a buffer of `param`
// bytes (cut to fit, terminated) and fails while the device has not made the text available yet.
BOOL SystemParametersInfo(UINT action, UINT param, void* data, UINT winIni);

struct OSVERSIONINFO {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  WCHAR szCSDVersion[128];
};
constexpr DWORD VER_PLATFORM_WIN32_CE = 3;
BOOL GetVersionEx(OSVERSIONINFO* info);

struct MEMORYSTATUS {
  DWORD dwLength;
  DWORD dwMemoryLoad;  // percent in use
  DWORD dwTotalPhys;
  DWORD dwAvailPhys;
  DWORD dwTotalPageFile;
  DWORD dwAvailPageFile;
  DWORD dwTotalVirtual;
  DWORD dwAvailVirtual;
};
void GlobalMemoryStatus(MEMORYSTATUS* status);

// Keeps the device from suspending and its backlight from dimming.
void SystemIdleTimerReset();
// Runs the touch screen's calibration (the simulated device counts it); TRUE.
BOOL TouchCalibrate();

constexpr DWORD KEYEVENTF_KEYUP = 0x2;
constexpr DWORD KEYEVENTF_SILENT = 0x4;
// Injects a key event into the device's input: recorded, and delivered as a key (platform/Input.h).
void keybd_event(BYTE virtualKey, BYTE scanCode, DWORD flags, DWORD extraInfo);

// Kernel I/O controls of the device's HAL and OEM layer.
constexpr DWORD IOCTL_HAL_REBOOT = 0x0101003C;
constexpr DWORD IOCTL_HAL_GET_DEVICEID = 0x01010054;
// The OEM backlight control: the input size carries the level 1 to 8; input size 9 queries, and
// the level comes back as the returned-bytes count. No buffers.
constexpr DWORD IOCTL_OEM_BACKLIGHT = 0x01013E9C;
constexpr DWORD kBacklightQuery = 9;
// The HAL device id answer: five little-endian 32-bit words (total size, preset id offset and
// length, platform id offset and length) followed by the two ids. A buffer too small for it
// gets the size needed in its first word (when it holds a word) and ERROR_INSUFFICIENT_BUFFER.
constexpr DWORD kDeviceIdHeaderBytes = 20;
// Errors: ERROR_NOT_SUPPORTED for a control the device lacks, ERROR_INVALID_PARAMETER.
BOOL KernelIoControl(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD* bytesReturned);

// The device's user-interface language identifier.
WORD GetUserDefaultUILanguage();

// Outside libraries: a library that the device carries (by file name, without regard to case
// or folder) loads; so does a path with a folder where that file exists in the device's file
// system (a library copied onto a storage card). Any other fails with ERROR_MOD_NOT_FOUND. The
// system library "coredll.dll" is always there; its "AudioUpdateFromRegistry" (the volume settings
// of HKCU\ControlPanel\Volume take effect) is counted in the device activity.
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
HMODULE LoadLibrary(const WCHAR* fileName);
// Frees one reference; the last one unloads the library (its module's unload hook runs).
BOOL FreeLibrary(HMODULE module);

// Code behind a library name: a module this program builds, registered under the library's
// file name with the table of names it exports. A carried library without a module loads but
// exports nothing. The device list still decides whether the library is there at all.
using FARPROC = void (*)();
struct LibraryExport {
  const char16_t* name;
  FARPROC address;
};
struct LibraryModule {
  std::vector<LibraryExport> exports;
  void (*unload)() = nullptr;  // runs when the last reference is freed
};
void RegisterLibraryModule(const std::u16string& fileName, LibraryModule module);
// The address of an exported name of a loaded library (names compare exactly), or null with
// ERROR_PROC_NOT_FOUND; ERROR_INVALID_HANDLE for a handle that is not loaded.
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
FARPROC GetProcAddress(HMODULE module, const WCHAR* procName);

// The state of the simulated device.
struct DeviceConfig {
  int screenWidth = 480;
  int screenHeight = 272;
  RECT workArea{0, 0, 480, 272};
  std::u16string oemInfo = u"Velomar Simulated Navigator";
  int oemInfoUnavailable = 0;  // number of OEM text requests that fail before it is delivered
  // The models whose id the OEM text cannot tell (phones, other makers' devices): the platform
  // id the device reports, 1 to 254; 0 leaves the id to the OEM text.
  int extendedPlatform = 0;
  DWORD osMajor = 5;
  DWORD osMinor = 0;
  DWORD osBuild = 1400;
  DWORD totalPhysical = 64u << 20;
  DWORD availablePhysical = 32u << 20;
  bool powerStatusEx2 = true;  // false: the call fails
  bool powerStatusEx = true;
  BYTE acLineStatus = 0;         // 0 offline, 1 online, 255 unknown
  BYTE batteryPercent = 100;     // 255 unknown
  bool backlightControl = true;  // false: the OEM control is not supported
  int backlightLevel = 5;
  bool backlightLevelKnown = true;  // false: the query answers -1
  bool deviceIdSupported = true;
  int deviceIdFailures = 0;  // requests that fail with ERROR_GEN_FAILURE before one succeeds
  std::vector<BYTE> presetId{0x56, 0x4C, 0x4D, 0x52};
  std::vector<BYTE> platformId{0x00, 0x01};
  std::vector<std::u16string> libraries;  // file names of the outside libraries present
  std::vector<std::u16string> hiddenExports;  // test hook: names GetProcAddress does not find
  bool sip = true;
  int sipHeight = 80;
  int doubleClickTime = 500;  // ms
  int doubleClickSize = 8;    // pixels: width and height of the rectangle a second press must hit
  WORD winsockVersion = 0x0202;  // major in the low byte, minor in the high byte; 0: none
  WORD uiLanguage = 0x0809;      // primary language in the low 10 bits, sub-language above (UK English)
  // The device's status port "BTU0:" answers IOCTL_BTU_STATUS (platform/Serial.h) with this
  // 8-byte record; false: the control fails.
  bool btuStatusAnswers = true;
  std::vector<BYTE> btuStatus = std::vector<BYTE>(8, 0);
  std::string waveOut = "auto";
  std::string waveOutFile = "sound.wav";
  bool gpsDriver = false;
  std::string gpsDriverLog;  // a file name of the device root
  std::string bluetooth = "loopback";
  struct BluetoothDevice {
    std::u16string name;
    std::uint64_t address = 0;  // the 48-bit device address
    bool hasAddress = true;     // false: the inquiry's result carries no address
  };
  std::vector<BluetoothDevice> bluetoothDevices;
  std::string gpsTmcScenario;  // a file name of the device root; empty: none
  int gpsTmcPort = 0;          // the serial port (1 to 8) the receiver is on; 0: none
  std::string rilScript;       // a file name of the device root; empty: none
};

// The configuration in use: the one set by a test, else the ".device" file of the current device
// root (read again when the root changes), else the defaults.
DeviceConfig GetDeviceConfig();
void SetDeviceConfig(const DeviceConfig& config);
// Back to the configuration file of the device root.
void ResetDeviceConfig();
// Applies the lines of a configuration text onto `config`.
void ParseDeviceConfig(std::string_view text, DeviceConfig& config);
constexpr const char* kDeviceConfigFileName = ".device";

constexpr DWORD ERROR_GEN_FAILURE = 31;

// What the programs did to the device since the configuration was last set or reset.
struct DeviceKeyEvent {
  BYTE virtualKey;
  BYTE scanCode;
  DWORD flags;
};
// A program may send a key event at every position fix (the navigator wakes the backlight that
// way), thousands an hour: the record keeps only the latest of them.
constexpr std::size_t kKeptKeyEvents = 64;
struct DeviceActivity {
  int idleTimerResets = 0;
  std::vector<DeviceKeyEvent> keyEvents;  // the latest kKeptKeyEvents, oldest first
  long keyEventCount = 0;                 // all of them
  int reboots = 0;
  int oemInfoRequests = 0;
  int deviceIdRequests = 0;
  int loadedLibraries = 0;  // libraries loaded and not yet freed
  std::string btuOutput;    // the bytes written to the device's port "BTU4:"
  int touchCalibrations = 0;
  int audioRegistryUpdates = 0;  // calls of coredll.dll's AudioUpdateFromRegistry
};
DeviceActivity GetDeviceActivity();

}  // namespace ce
