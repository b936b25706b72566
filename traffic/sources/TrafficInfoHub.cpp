#include "traffic/sources/TrafficInfoHub.h"

#include <vector>

#include "traffic/model/TrafficChangeSet.h"
#include "traffic/sources/TrafficStoreListener.h"

TrafficInfoHub::TrafficInfoHub() : listeners(0, 10) {}

TrafficInfoHub::~TrafficInfoHub() = default;

bool TrafficInfoHub::Attach(TrafficStoreListener* listener) {
  if (listener == nullptr) return false;
  store.Clear();
  listeners.AddTail(listener);
  deliveryEnabled = 1;
  return true;
}

void TrafficInfoHub::Detach(TrafficStoreListener* listener) {
  deliveryEnabled = 0;
  ListenerList::Node* node = listeners.GetHeadPosition();
  while (node != nullptr) {
    ListenerList::Node* next = node->next;
    if (node->value == listener) listeners.RemoveAt(node);
    node = next;
  }
}

void TrafficInfoHub::NotifyListeners(TrafficChangeSet* changes) {
  // A listener may detach itself or any other listener while it is called, which frees that
  // listener's node: the hub goes through a copy of the list and tells a listener only while it is
  // still attached.
  std::vector<TrafficStoreListener*> told;
  for (ListenerList::Node* node = listeners.GetHeadPosition(); node != nullptr; node = node->next) {
    told.push_back(node->value);
  }
  for (TrafficStoreListener* listener : told) {
    if (!IsAttached(listener)) continue;
    if (deliveryEnabled != 0) {
      listener->OnTrafficChanged(&store, changes);
    } else {
      if (changes != nullptr) changes->storeUnavailable = 1;
      listener->OnTrafficChanged(nullptr, changes);
    }
  }
}

bool TrafficInfoHub::IsAttached(const TrafficStoreListener* listener) const {
  for (ListenerList::Node* node = listeners.GetHeadPosition(); node != nullptr; node = node->next) {
    if (node->value == listener) return true;
  }
  return false;
}
