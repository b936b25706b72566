// The base of the discoveries: each fills a list of descriptors that an equipment can be
// configured with, and tells its listener whenever the list changed. The Bluetooth discovery adds
// on its inquiry's thread, so the list is guarded and handed out as a copy.
#pragma once

#include <mutex>
#include <vector>

#include "devices/position/PosEquipmentDescriptor.h"

class PosDiscoveryListener {
 public:
  virtual ~PosDiscoveryListener() = default;
  virtual void OnListChanged() = 0;
};

class PosDeviceDiscovery {
 public:
  PosDeviceDiscovery() = default;
  virtual ~PosDeviceDiscovery() = default;
  PosDeviceDiscovery(const PosDeviceDiscovery&) = delete;
  PosDeviceDiscovery& operator=(const PosDeviceDiscovery&) = delete;

  // A copy of the list, and whether the discovery is done.
  virtual std::vector<PosEquipmentDescriptor> GetList(bool& done);
  // Fills the list; 1 when it ran (or began), 0 when it could not.
  virtual int Discover() = 0;
  virtual void Stop() {}
  void SetListener(PosDiscoveryListener* listener) { listener_ = listener; }

 protected:
  // Deletes the descriptors, clears done and tells the listener.
  void Clear();
  void Add(const PosEquipmentDescriptor& descriptor);
  void SetDone();
  bool IsDone();
  void Notify();

 private:
  std::mutex mutex_;
  std::vector<PosEquipmentDescriptor> list_;
  bool done_ = false;
  PosDiscoveryListener* listener_ = nullptr;
};
