/*
 * Maps integer ids to untyped object pointers; adding under a used id replaces the pointer, and
 * nothing here deletes an object.
 */
#include "app/frame/ServiceRegistry.h"

ServiceRegistry::ServiceRegistry(const char* section, const char* valueName)
    : objects_(0, 10), section_(section), valueName_(valueName) {}

void ServiceRegistry::Add(std::int32_t id, void* object) { objects_[id] = object; }

void* ServiceRegistry::Find(std::int32_t id) const {
  void* object = nullptr;
  return objects_.Lookup(id, object) ? object : nullptr;
}

bool ServiceRegistry::Remove(std::int32_t id) { return objects_.RemoveKey(id); }
