#include "traffic/sources/TrafficInfoHub.h"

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
  ListenerList::Node* node = listeners.GetHeadPosition();
  while (node != nullptr) {
    // Read the successor first: a listener may detach itself while it is called.
    ListenerList::Node* next = node->next;
    TrafficStoreListener* listener = node->value;
    if (deliveryEnabled != 0) {
      listener->OnTrafficChanged(&store, changes);
    } else {
      if (changes != nullptr) changes->storeUnavailable = 1;
      listener->OnTrafficChanged(nullptr, changes);
    }
    node = next;
  }
}
