/*
 * Passes each record from the current device to the registered listeners and keeps copies of the
 * latest record and the latest valid one. The device calls OnPosition after Start, and one mutex
 * guards the listeners and both copies.
 */
#include "app/frame/standins/PositionManager.h"

#include <algorithm>

#include "app/PositionDevice.h"

PositionManager::~PositionManager() { Stop(); }

void PositionManager::AddListener(PositionListener* listener) {
  if (listener == nullptr) return;
  std::lock_guard<std::mutex> guard(mutex_);
  listeners_.push_back(listener);
}

void PositionManager::RemoveListener(PositionListener* listener) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it != listeners_.end()) listeners_.erase(it);
}

void PositionManager::SetDevice(PositionDevice* device, DeviceStream* stream) {
  // Stopping comes before the swap, since Stop acts on the device currently held. The new device
  // stays stopped until Start is called.
  Stop();
  device_ = device;
  if (device_ != nullptr && stream != nullptr) device_->AttachStream(stream);
}

void PositionManager::Start() {
  if (device_ == nullptr || running_) return;
  running_ = true;
  device_->Start(this);
}

void PositionManager::Stop() {
  if (device_ == nullptr || !running_) return;
  device_->Stop();
  running_ = false;
}

void PositionManager::OnPosition(const PositionRecord& record) {
  // The lock is held while listeners run and is not recursive, so a listener must not call back
  // into AddListener, RemoveListener or the position getters.
  std::lock_guard<std::mutex> guard(mutex_);
  current_ = record;
  if (record.fixStatus == PositionRecord::kValidFix) lastValid_ = record;
  for (PositionListener* listener : listeners_) listener->OnPosition(record);
}

PositionRecord PositionManager::GetCurrentPosition() {
  std::lock_guard<std::mutex> guard(mutex_);
  return current_;
}

PositionRecord PositionManager::GetLastValidPosition() {
  std::lock_guard<std::mutex> guard(mutex_);
  return lastValid_;
}
