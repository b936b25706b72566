// The audio-manager proxy interface, and its null object: not registered, value 0, requests that
// do nothing, and a waiter that never waits.
#pragma once

#include <cstdint>

class AmMessageWaiter;

class AmProxyBase {
 public:
  AmProxyBase() = default;
  AmProxyBase(const AmProxyBase&) = delete;
  AmProxyBase& operator=(const AmProxyBase&) = delete;

  // 1 registered, -1 not.
  virtual int GetRegistrationState();
  virtual bool IsRegistered();
  virtual std::int32_t GetChannelValue();
  virtual bool RequestAudioFocus();
  virtual bool ReleaseAudioFocus();
  virtual bool ConfirmVolumeChanged();
  virtual AmMessageWaiter* GetMessageWaiter();
  virtual ~AmProxyBase();
};
