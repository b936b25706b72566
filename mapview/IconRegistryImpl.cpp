/*
 * Owns the icons in a hash map from id to icon and guards it with one lock, which a thread may
 * enter again: Register calls NewId while holding it, so no other thread can take the id before
 * the icon is in.
 */
#include "mapview/IconRegistryImpl.h"

#include <utility>

IconRegistryImpl::~IconRegistryImpl() { Clear(); }

const MapIcon* IconRegistryImpl::FindIcon(std::int32_t id) {
  LockGuard hold(&lock_);
  const auto it = icons_.find(id);
  return it != icons_.end() ? it->second.get() : nullptr;
}

bool IconRegistryImpl::Add(std::int32_t id, std::unique_ptr<MapIcon> icon) {
  if (icon == nullptr || id == -1) return false;
  LockGuard hold(&lock_);
  return icons_.try_emplace(id, std::move(icon)).second;
}

std::int32_t IconRegistryImpl::NewId() {
  LockGuard hold(&lock_);
  // The counter wraps through the whole 32-bit range; ids still registered are stepped over.
  while (true) {
    // A counter at 0xFFFFFFFE steps to -1, then 0, both refused, and gives 1.
    const auto id = static_cast<std::int32_t>(++counter_);
    if (id != 0 && id != -1 && icons_.find(id) == icons_.end()) return id;
  }
}

std::int32_t IconRegistryImpl::Register(std::unique_ptr<MapIcon> icon) {
  if (icon == nullptr) return -1;
  LockGuard hold(&lock_);
  const std::int32_t id = NewId();
  icons_.emplace(id, std::move(icon));
  return id;
}

void IconRegistryImpl::Clear() {
  LockGuard hold(&lock_);
  icons_.clear();
}

std::size_t IconRegistryImpl::GetCount() {
  LockGuard hold(&lock_);
  return icons_.size();
}
