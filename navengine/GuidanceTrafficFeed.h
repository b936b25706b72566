// Hands the traffic hub's store to the guidance snapshot: the snapshot publishes it to its own
// listeners (the traffic map layer, the traffic notices) with the change of every batch.
#pragma once

#include "traffic/sources/TrafficStoreListener.h"

class GuidanceInfo;

class GuidanceTrafficFeed : public TrafficStoreListener {
 public:
  explicit GuidanceTrafficFeed(GuidanceInfo* guidance) : guidance_(guidance) {}

  // The hub calls with the store's lock (the snapshot's lock) held.
  void OnTrafficChanged(TrafficMessageStore* store, TrafficChangeSet* changes) override;

 private:
  GuidanceInfo* guidance_;
};
