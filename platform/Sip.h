// The soft input panel of the simulated device: a keyboard panel docked at the bottom of the work
// area (DeviceConfig: sip, sip height). Devices without one fail both calls.
#pragma once

#include "platform/Types.h"

namespace ce {

constexpr DWORD SIPF_OFF = 0x0;
constexpr DWORD SIPF_ON = 0x1;
constexpr DWORD SIPF_DOCKED = 0x2;
constexpr DWORD SIPF_LOCKED = 0x4;

struct SIPINFO {
  DWORD cbSize;  // sizeof(SIPINFO), set by the caller
  DWORD fdwFlags;
  RECT rcVisibleDesktop;  // the work area not covered by the panel
  RECT rcSipRect;         // where the panel is (shown or not)
  DWORD dwImDataSize;
  void* pvImData;
};

// FALSE without a panel or when cbSize is not sizeof(SIPINFO).
BOOL SipGetInfo(SIPINFO* info);
// Shows (SIPF_ON, optionally with SIPF_LOCKED) or hides (SIPF_OFF) the panel. Each change of its
// state sends WM_SETTINGCHANGE (SPI_SETSIPINFO) to every top-level window without waiting for
// other threads; a test switching the panel off stands for the system doing so.
BOOL SipShowIM(DWORD flags);

}  // namespace ce
