/*
 * Keeps the list and its done flag under one mutex but calls the listener outside it, so that
 * OnListChanged may call GetList without a deadlock.
 */
#include "devices/position/PosDeviceDiscovery.h"

std::vector<PosEquipmentDescriptor> PosDeviceDiscovery::GetList(bool& done) {
  std::lock_guard<std::mutex> lock(mutex_);
  done = done_;
  return list_;
}

void PosDeviceDiscovery::Clear() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    list_.clear();
    done_ = false;
  }
  Notify();
}

// Tells no listener; the derived discovery calls Notify itself after its additions.
void PosDeviceDiscovery::Add(const PosEquipmentDescriptor& descriptor) {
  std::lock_guard<std::mutex> lock(mutex_);
  list_.push_back(descriptor);
}

void PosDeviceDiscovery::SetDone() {
  std::lock_guard<std::mutex> lock(mutex_);
  done_ = true;
}

void PosDeviceDiscovery::Notify() {
  if (listener_ != nullptr) listener_->OnListChanged();
}

bool PosDeviceDiscovery::IsDone() {
  std::lock_guard<std::mutex> lock(mutex_);
  return done_;
}
