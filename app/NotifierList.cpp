#include "app/NotifierList.h"

#include <algorithm>

void NotifierList::AddListener(NotifierListener* listener) { listeners_.push_back(listener); }

void NotifierList::RemoveListener(NotifierListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void NotifierList::Notify(std::uintptr_t a, std::uintptr_t b, std::uintptr_t c) {
  // Over a copy: a listener may remove itself (or another) during the call.
  const std::vector<NotifierListener*> listeners = listeners_;
  for (NotifierListener* listener : listeners) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) continue;
    listener->Notify(a, b, c, kKind, kValue);
  }
}
