// The skin manager's registry of action targets by name. Names are compared exactly; the registry
// keeps its own copy of each name, and does not own the targets.
#pragma once

#include <map>
#include <mutex>
#include <string>

class ActionTarget;
class SkinElement;

class NamedObjectRegistry {
 public:
  NamedObjectRegistry() = default;
  NamedObjectRegistry(const NamedObjectRegistry&) = delete;
  NamedObjectRegistry& operator=(const NamedObjectRegistry&) = delete;
  virtual ~NamedObjectRegistry() = default;

  // Stores the target under the name (replacing, and unregistering, one registered before under
  // it) and tells it that it is registered. False for a null name or target.
  bool Register(const char* name, ActionTarget* target);
  // Tells the target that it is unregistered and removes it; false when none has the name.
  bool Unregister(const char* name);
  ActionTarget* Find(const char* name) const;
  // The result of the target's action, or false when no target has the name.
  bool Invoke(const char* name, const char* action, SkinElement* element) const;
  int GetCount() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, ActionTarget*> targets_;
};
