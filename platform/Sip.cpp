/*
 * Keeps the panel's flags in the shared device state: SipShowIM changes them and broadcasts real
 * changes, and SipGetInfo derives the panel's rectangle and the uncovered area from them.
 */
#include "platform/Sip.h"

#include "platform/DeviceState.h"
#include "platform/Errors.h"
#include "platform/Windows.h"

namespace ce {

BOOL SipGetInfo(SIPINFO* info) {
  device::Access state;
  if (!info || info->cbSize != sizeof(SIPINFO) || !state->config.sip) {
    SetLastError(info && state->config.sip ? ERROR_INVALID_PARAMETER : ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  const RECT work = state->config.workArea;
  // With a work area from 26 to 320 and height 80 the panel starts at 240; one too tall is cut off
  // at the work area's top.
  const LONG top = work.bottom - state->config.sipHeight > work.top ? work.bottom - state->config.sipHeight : work.top;
  info->fdwFlags = state->sipFlags | SIPF_DOCKED;
  info->rcSipRect = RECT{work.left, top, work.right, work.bottom};
  info->rcVisibleDesktop = work;
  if (state->sipFlags & SIPF_ON) info->rcVisibleDesktop.bottom = top;
  info->dwImDataSize = 0;
  info->pvImData = nullptr;
  return TRUE;
}

BOOL SipShowIM(DWORD flags) {
  bool changed = false;
  {
    device::Access state;
    if (!state->config.sip) {
      SetLastError(ERROR_NOT_SUPPORTED);
      return FALSE;
    }
    // SIPF_LOCKED counts only together with SIPF_ON; alone it hides the panel.
    const DWORD next = (flags & SIPF_ON) ? (flags & (SIPF_ON | SIPF_LOCKED)) : SIPF_OFF;
    changed = next != state->sipFlags;
    state->sipFlags = next;
  }
  // Every top-level window hears of the change; the caller does not wait for other threads.
  if (changed) SendNotifyMessage(HWND_BROADCAST, WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
  return TRUE;
}

}  // namespace ce
