// The engine's registry of map query providers by id, and the ids of the providers switched on.
// The registry does not own the providers.
#pragma once

#include <cstdint>

#include "engine/IdList.h"
#include "engine/LockedIdMap.h"

class LockFactory;
class Lockable;
class MapQueryProvider;

class ComponentRegistry {
 public:
  // Takes the provider map's lock from the factory (a null factory leaves the map unlocked).
  explicit ComponentRegistry(LockFactory* lockFactory);
  ~ComponentRegistry();
  ComponentRegistry(const ComponentRegistry&) = delete;
  ComponentRegistry& operator=(const ComponentRegistry&) = delete;

  // The provider at that position of the map's own iteration; null when index is not below the
  // entry count.
  MapQueryProvider* GetAt(int index);

  void SetAt(std::uint32_t id, MapQueryProvider* provider) { providers_.SetAt(id, provider); }
  bool Lookup(std::uint32_t id, MapQueryProvider*& provider) const { return providers_.Lookup(id, provider); }
  MapQueryProvider* Find(std::uint32_t id) const;
  bool Remove(std::uint32_t id) { return providers_.Remove(id); }
  int GetCount() const { return providers_.GetCount(); }
  LockedIdMap& GetProviderMap() { return providers_; }
  LockFactory* GetLockFactory() const { return lockFactory_; }

  // Ids of the providers that are switched on, in the order they were switched on.
  IdList activeIds;

 private:
  LockedIdMap providers_;
  Lockable* lock_ = nullptr;
  LockFactory* lockFactory_;
};
