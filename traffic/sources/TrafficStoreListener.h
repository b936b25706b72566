// Receives the traffic message store after every change, with the change set of that batch. The
// store is null when the hub delivers without it (delivery disabled).
#pragma once

class TrafficChangeSet;
class TrafficMessageStore;

class TrafficStoreListener {
 public:
  virtual ~TrafficStoreListener() = default;
  virtual void OnTrafficChanged(TrafficMessageStore* store, TrafficChangeSet* changes) = 0;
};
