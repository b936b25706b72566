// One of the application core's three registries of small ids to objects (devices, streams,
// equipment), with the settings section and value name under which the id of the selected entry
// is kept. Components fill them during their own Create.
#pragma once

#include <cstdint>

#include "foundation/HashMap.h"
#include "foundation/String.h"

class SettingsAccess;

class ServiceRegistry {
 public:
  ServiceRegistry(const char* section, const char* valueName);
  ServiceRegistry(const ServiceRegistry&) = delete;
  ServiceRegistry& operator=(const ServiceRegistry&) = delete;

  // Replaces an object registered under the id.
  void Add(std::int32_t id, void* object);
  // Null when nothing is registered under the id.
  void* Get(std::int32_t id) const;
  void* Find(std::int32_t id) const { return Get(id); }
  // True, with the object, when something is registered under the id; object is left alone otherwise.
  bool Lookup(std::int32_t id, void*& object) const;
  bool Remove(std::int32_t id);
  int Count() const { return objects_.GetCount(); }

  // Iteration over the (id, object) pairs in the map's order: bucket by bucket, newest first within
  // a bucket. Ids below 16 share a bucket, so the equipment entries come in reverse registration
  // order. Null once there is nothing left.
  MapPosition GetStartPosition() const { return objects_.GetStartPosition(); }
  void GetNext(MapPosition& position, std::int32_t& id, void*& object) const {
    objects_.GetNextAssoc(position, id, object);
  }

  // The id of the selected entry as the settings keep it under the registry's section and value
  // name. A missing value, or a stored -1 (nothing chosen yet), gives the default; the result is
  // written back, so that the settings show the selection in use. The default without settings.
  std::int32_t ReadSelectedId(SettingsAccess* settings, std::int32_t defaultId) const;
  // Keeps the id as the selected entry; false when it could not be written (or without settings).
  bool WriteSelectedId(SettingsAccess* settings, std::int32_t id) const;

  const String& GetSection() const { return section_; }
  const String& GetValueName() const { return valueName_; }

 private:
  HashMap<std::int32_t, void*, IntKeyTraits> objects_;  // 17 buckets, nodes in blocks of 10
  String section_;
  String valueName_;
};
