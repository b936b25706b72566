// A list of listeners that a function unit notifies; the engine's notifier interface. Listeners
// are called in the order they were added, with the list's kind (2) and value (0) appended.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/EngineComponent.h"

class NotifierListener {
 public:
  virtual ~NotifierListener() = default;
  virtual void Notify(std::uintptr_t a, std::uintptr_t b, std::uintptr_t c, int kind, int value) = 0;
};

class NotifierList : public NavCoreInterface {
 public:
  static constexpr int kKind = 2;
  static constexpr int kValue = 0;

  void AddListener(NotifierListener* listener);
  // Removes every entry of the listener.
  void RemoveListener(NotifierListener* listener);
  void Notify(std::uintptr_t a, std::uintptr_t b, std::uintptr_t c);
  std::size_t GetCount() const { return listeners_.size(); }

 private:
  std::vector<NotifierListener*> listeners_;
};
