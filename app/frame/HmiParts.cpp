/*
 * Keeps units by number and action targets by name in small lists of bare pointers, searched from
 * the front; setting an entry adds, replaces or removes it.
 */
#include "app/frame/HmiParts.h"

#include <algorithm>

// Popped one by one because a vector does not promise the order in which it destroys its elements.
HmiParts::~HmiParts() {
  while (!kept_.empty()) kept_.pop_back();
}

// Null for an unregistered number changes nothing.
void HmiParts::SetScreen(int screen, IFunctionUnit* unit) {
  auto it = std::find_if(screens_.begin(), screens_.end(), [screen](const auto& entry) { return entry.first == screen; });
  if (it != screens_.end()) {
    if (unit != nullptr) {
      it->second = unit;
    } else {
      screens_.erase(it);
    }
  } else if (unit != nullptr) {
    screens_.emplace_back(screen, unit);
  }
}

IFunctionUnit* HmiParts::GetScreen(int screen) const {
  for (const auto& entry : screens_) {
    if (entry.first == screen) return entry.second;
  }
  return nullptr;
}

bool HmiParts::SetActionTarget(const char* name, ActionTarget* target) {
  if (name == nullptr || *name == '\0') return false;
  auto it = std::find_if(targets_.begin(), targets_.end(), [name](const auto& entry) { return entry.first == name; });
  if (it != targets_.end()) {
    if (target != nullptr) {
      // Replaced in place, so the registration order stays as it was.
      it->second = target;
    } else {
      targets_.erase(it);
    }
  } else if (target != nullptr) {
    targets_.emplace_back(name, target);
  }
  return true;
}

ActionTarget* HmiParts::GetActionTarget(const char* name) const {
  for (const auto& entry : targets_) {
    // The null test comes first, since comparing a std::string with a null pointer is undefined.
    if (name != nullptr && entry.first == name) return entry.second;
  }
  return nullptr;
}
