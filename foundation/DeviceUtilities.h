// Small device utilities of the application services: platform id, clock and random numbers,
// memory, battery and external power, backlight, reboot, the idle timer and the device id.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "foundation/String.h"

class TimerManager;
class XmlReader;

// The device's platform id: the one it reports beyond its OEM text when it does
// (GetExtendedPlatformId), else the one of its OEM text (GetPlatformIdFromOemInfo).
int GetPlatformId();
// Platform ids 12 to 16: the models of the device maker's model table.
bool IsModelTablePlatform();
bool IsNotPlatformId14();

std::uint32_t GetTickCountMs();
// Seeds the generator of AppServices::Random with the tick count.
void SeedRandom();

// A new XML reader, owned by the caller.
XmlReader* CreateXmlReader();
TimerManager* GetTimerManager();

// The available physical memory; true.
bool GetFreePhysicalMemory(std::uint32_t& bytes);
// The main battery's charge in percent, -1 when the device does not know it.
int GetBatteryPercent();
// True when the AC line is online.
bool IsOnExternalPower();
bool IsExternalPowerConnected();

// Resets the idle timer and tells the power manager to read its activity time-outs again.
void SignalReloadActivityTimeouts();
// Tells the backlight driver that its settings changed, and wakes the display with a silent key.
void SignalBacklightChange();
// Levels outside 1 to 8 are clamped.
void SetBacklightLevel(int level);
std::uint16_t GetBacklightLevel();
void RebootDevice();

struct OsVersion {
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
};
std::ostream& operator<<(std::ostream& out, const OsVersion& version);
OsVersion GetOsVersion();

// The device id as hexadecimal text (GetDeviceIdHexText).
void GetDeviceIdText(String& text);

// Sets a named event that another party waits on: opened when it exists, else created
// (auto-reset, signalled); the handle is closed again.
void SetNamedEvent(const char16_t* name);
// Names of the device's named events.
extern const char16_t kReloadActivityTimeoutsEvent[];
extern const char16_t kBacklightChangeEvent[];
// The key that wakes the display.
constexpr std::uint8_t kWakeKey = 252;
