// Owns the engine's one traffic message store and hands it, with each batch's change set, to its
// listeners (the guidance snapshot, which passes both on to the guidance listeners).
//
// The hub takes no lock: its callers hold the store's lock while they deliver, and a listener may
// take the same (recursive) lock again.
#pragma once

#include <cstdint>

#include "foundation/LinkedList.h"
#include "traffic/model/TrafficMessageStore.h"

class TrafficChangeSet;
class TrafficStoreListener;

class TrafficInfoHub {
 public:
  using ListenerList = LinkedList<TrafficStoreListener*>;

  TrafficInfoHub();
  virtual ~TrafficInfoHub();
  TrafficInfoHub(const TrafficInfoHub&) = delete;
  TrafficInfoHub& operator=(const TrafficInfoHub&) = delete;

  // Clears the store (601 buckets), appends the listener and enables delivery; false only for a
  // null listener.
  bool Attach(TrafficStoreListener* listener);
  // Disables delivery and removes every entry of that listener.
  void Detach(TrafficStoreListener* listener);
  // Every listener from head to tail gets (store, changes) while delivery is enabled, else
  // (null, changes) with storeUnavailable set in changes. A listener may detach listeners from its
  // call: one detached before its turn is not told.
  void NotifyListeners(TrafficChangeSet* changes);
  bool IsAttached(const TrafficStoreListener* listener) const;

  ListenerList listeners;         // in the order of attaching
  std::uint8_t deliveryEnabled = 0;
  TrafficMessageStore store;
};
