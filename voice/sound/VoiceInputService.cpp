#include "voice/sound/VoiceInputService.h"

#include <algorithm>

VoiceInputService::~VoiceInputService() {
  LockGuard hold(&lock_);
  listeners_.clear();
}

bool VoiceInputService::AddListener(VoiceInputListener* listener) {
  LockGuard hold(&lock_);
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
  return true;
}

bool VoiceInputService::RemoveListener(VoiceInputListener* listener) {
  LockGuard hold(&lock_);
  const auto at = std::find(listeners_.begin(), listeners_.end(), listener);
  if (at == listeners_.end()) return false;
  listeners_.erase(at);
  return true;
}

void VoiceInputService::OnVoiceInputEvent(std::int32_t code) {
  LockGuard hold(&lock_);
  // The lock is recursive: a listener may remove itself or another one from inside its call.
  // The broadcast walks a copy and skips those removed meanwhile, instead of walking the list
  // they change under it.
  const std::vector<VoiceInputListener*> listeners = listeners_;
  for (VoiceInputListener* listener : listeners) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) listener->OnVoiceInputEvent(code);
  }
}
