/*
 * Gives each request of the interface a harmless default answer, so a caller can hold this object
 * where no real proxy exists.
 */
#include "foundation/audiomanager_src/core/AmProxyBase.h"

#include "foundation/audiomanager_src/core/AmMessageWaiter.h"

AmProxyBase::~AmProxyBase() = default;

int AmProxyBase::GetRegistrationState() { return -1; }
bool AmProxyBase::IsRegistered() { return false; }
std::int32_t AmProxyBase::GetChannelValue() { return 0; }
bool AmProxyBase::RequestAudioFocus() { return false; }
bool AmProxyBase::ReleaseAudioFocus() { return false; }
bool AmProxyBase::ConfirmVolumeChanged() { return false; }

AmMessageWaiter* AmProxyBase::GetMessageWaiter() {
  // Shared by the null proxies; it has no communicator and so never blocks.
  static AmMessageWaiter nullWaiter;
  return &nullWaiter;
}
