/*
 * Maps ids to untyped object pointers and keeps the selected id in the settings. The objects are
 * not deleted here, so whoever registers one keeps ownership and must know its type when reading
 * it back.
 */
#include "app/ServiceRegistry.h"

#include <string>

#include "app/SettingsAccess.h"

namespace {

std::u16string WideOf(const String& text) {
  if (const char16_t* wide = text.GetWide()) return wide;
  std::u16string wide;
  if (const char* narrow = text.GetNarrow()) {
    // Widens byte by byte; the unsigned cast keeps 0xE4 as U+00E4 where a signed char would give
    // U+FFE4.
    for (const char* c = narrow; *c != 0; ++c) wide.push_back(static_cast<unsigned char>(*c));
  }
  return wide;
}

}  // namespace

ServiceRegistry::ServiceRegistry(const char* section, const char* valueName)
    : objects_(0, 10), section_(section), valueName_(valueName) {}

void ServiceRegistry::Add(std::int32_t id, void* object) { objects_[id] = object; }

void* ServiceRegistry::Get(std::int32_t id) const {
  void* object = nullptr;
  return objects_.Lookup(id, object) ? object : nullptr;
}

bool ServiceRegistry::Lookup(std::int32_t id, void*& object) const { return objects_.Lookup(id, object); }

bool ServiceRegistry::Remove(std::int32_t id) { return objects_.RemoveKey(id); }

std::int32_t ServiceRegistry::ReadSelectedId(SettingsAccess* settings, std::int32_t defaultId) const {
  if (settings == nullptr) return defaultId;
  const std::u16string section = WideOf(section_);
  const std::u16string name = WideOf(valueName_);
  std::uint32_t stored = 0;
  const bool present = settings->ReadDword(section, name, stored, static_cast<std::uint32_t>(defaultId));
  std::int32_t id = static_cast<std::int32_t>(stored);
  // With default 3, a stored 0xFFFFFFFF reads as -1 and becomes 3, which is then written back. A
  // failed write does not change the answer.
  if (!present || id == -1) id = defaultId;
  settings->WriteDword(section, name, static_cast<std::uint32_t>(id));
  return id;
}

bool ServiceRegistry::WriteSelectedId(SettingsAccess* settings, std::int32_t id) const {
  if (settings == nullptr) return false;
  return settings->WriteDword(WideOf(section_), WideOf(valueName_), static_cast<std::uint32_t>(id));
}
