// The program's icons by id, as the renderer reads them: the images of POI, traffic and named
// icons and of road number shields. Ids are 32-bit and never -1 (none). A reader that looks up
// several icons holds the registry with Lock and Unlock.
#pragma once

#include <cstdint>

class MapIcon;

class IconRegistry {
 public:
  virtual ~IconRegistry() = default;
  // The icon of the id, or null.
  virtual const MapIcon* FindIcon(std::int32_t id) = 0;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

// Holds a registry's lock for a scope; nothing without a registry.
class IconRegistryLock {
 public:
  explicit IconRegistryLock(IconRegistry* registry) : registry_(registry) {
    if (registry_ != nullptr) registry_->Lock();
  }
  ~IconRegistryLock() {
    if (registry_ != nullptr) registry_->Unlock();
  }
  IconRegistryLock(const IconRegistryLock&) = delete;
  IconRegistryLock& operator=(const IconRegistryLock&) = delete;

 private:
  IconRegistry* registry_;
};
