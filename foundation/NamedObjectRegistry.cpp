/*
 * A mutex guards the name map, and targets are called only after it is released. Register and
 * Unregister therefore change the map first and notify afterwards, so a target that looks itself
 * up while being told sees the new state.
 */
#include "foundation/NamedObjectRegistry.h"

#include "foundation/ActionTarget.h"

bool NamedObjectRegistry::Register(const char* name, ActionTarget* target) {
  if (!name || !target) return false;
  ActionTarget* replaced = nullptr;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // A new name gets a null slot here, so replaced stays null and only the new target is told.
    // Registering the same target again under its name notifies nobody.
    ActionTarget*& slot = targets_[name];
    replaced = slot;
    slot = target;
  }
  // The targets are told outside the lock: they may look up or register others.
  if (replaced && replaced != target) replaced->OnUnregistered();
  if (replaced != target) target->OnRegistered();
  return true;
}

bool NamedObjectRegistry::Unregister(const char* name) {
  if (!name) return false;
  ActionTarget* target = nullptr;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    auto it = targets_.find(name);
    if (it == targets_.end()) return false;
    target = it->second;
    targets_.erase(it);
  }
  target->OnUnregistered();
  return true;
}

ActionTarget* NamedObjectRegistry::Find(const char* name) const {
  if (!name) return nullptr;
  std::lock_guard<std::mutex> guard(mutex_);
  auto it = targets_.find(name);
  return it == targets_.end() ? nullptr : it->second;
}

bool NamedObjectRegistry::Invoke(const char* name, const char* action, SkinElement* element) const {
  // Find has released the lock by now, so the action may itself use the registry.
  ActionTarget* target = Find(name);
  return target ? target->OnAction(action, element) : false;
}

int NamedObjectRegistry::GetCount() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return static_cast<int>(targets_.size());
}
