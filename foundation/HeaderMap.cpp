/*
 * Owns header entries in a map whose keys are the entries' own name pointers, so replacing an
 * entry has to detach its node first.
 */
#include "foundation/HeaderMap.h"

#include <cstdlib>

HeaderEntry::~HeaderEntry() {
  std::free(name_);
  std::free(value_);
}

void HeaderMap::Set(HeaderEntry* entry) {
  if (entry == nullptr) return;
  void* old = nullptr;
  if (map_.Lookup(entry->GetName(), old)) {
    // The removal compares names with the stored key, which points into the old entry, so it comes
    // before the delete.
    map_.RemoveKey(entry->GetName());
    delete static_cast<HeaderEntry*>(old);
  }
  map_[entry->GetName()] = entry;
}

HeaderEntry* HeaderMap::Get(const char* name) const {
  if (name == nullptr) return nullptr;
  void* entry = nullptr;
  return map_.Lookup(name, entry) ? static_cast<HeaderEntry*>(entry) : nullptr;
}

void HeaderMap::Clear() {
  MapPosition position = map_.GetStartPosition();
  while (position != nullptr) {
    const char* key = nullptr;
    void* entry = nullptr;
    map_.GetNextAssoc(position, key, entry);
    // The position has already moved on, and RemoveAll compares no keys.
    delete static_cast<HeaderEntry*>(entry);
  }
  map_.RemoveAll();
}

HeaderEntry* HeaderMap::GetNext(MapPosition& position) const {
  if (position == nullptr) return nullptr;
  const char* key = nullptr;
  void* entry = nullptr;
  map_.GetNextAssoc(position, key, entry);
  return static_cast<HeaderEntry*>(entry);
}
