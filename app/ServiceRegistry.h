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
  void* Find(std::int32_t id) const;
  bool Remove(std::int32_t id);
  int Count() const { return objects_.GetCount(); }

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
