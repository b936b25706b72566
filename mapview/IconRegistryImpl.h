// The program's icon registry: every icon the map and the guidance screens draw (road number
// shields, POI and traffic icons, named bitmaps) under an id, owned here. Ids come from one
// counter that skips ids in use and never gives 0 or -1 (none), so an id stays unique while its
// icon is registered, whoever registered it. Every operation takes the registry's lock; a reader
// on another thread holds it with Lock and Unlock while it uses an icon.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "foundation/CriticalSection.h"
#include "render/IconRegistry.h"
#include "render/MapIcon.h"

class IconRegistryImpl : public IconRegistry {
 public:
  // The first id is one above the counter's start (tests start near the wrap).
  explicit IconRegistryImpl(std::uint32_t counterStart = 0) : counter_(counterStart) {}
  IconRegistryImpl(const IconRegistryImpl&) = delete;
  IconRegistryImpl& operator=(const IconRegistryImpl&) = delete;
  // Deletes every icon.
  ~IconRegistryImpl() override;

  const MapIcon* FindIcon(std::int32_t id) override;
  void Lock() override { lock_.Enter(); }
  void Unlock() override { lock_.Leave(); }

  // Registers the icon under the id: false (the icon is deleted, the first one stays) when the
  // id is taken, and for a null icon or the id -1.
  bool Add(std::int32_t id, std::unique_ptr<MapIcon> icon);
  // A fresh id: not registered now, never 0 or -1.
  std::int32_t NewId();
  // Registers the icon under a fresh id and gives it; -1 for a null icon.
  std::int32_t Register(std::unique_ptr<MapIcon> icon);
  // Deletes every icon.
  void Clear();
  std::size_t GetCount();

 private:
  CriticalSection lock_;
  std::unordered_map<std::int32_t, std::unique_ptr<MapIcon>> icons_;
  std::uint32_t counter_;
};
