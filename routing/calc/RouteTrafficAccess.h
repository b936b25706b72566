// How route calculation reaches the traffic messages: an object of the routing manager that knows
// the engine's message store (none until the engine made its traffic part, and none in a
// calculation without traffic). The calculator copies what it needs through it before it takes
// its own lock: the store's lock (the snapshot's) comes before the calculator's in the engine's
// lock order, so a calculation never asks for it while it holds its own.
#pragma once

#include <atomic>

class TrafficMessageStoreBase;

class RouteTrafficAccess {
 public:
  RouteTrafficAccess() = default;
  RouteTrafficAccess(const RouteTrafficAccess&) = delete;
  RouteTrafficAccess& operator=(const RouteTrafficAccess&) = delete;

  void SetStore(TrafficMessageStoreBase* store) { store_.store(store); }
  TrafficMessageStoreBase* GetStore() const { return store_.load(); }

 private:
  std::atomic<TrafficMessageStoreBase*> store_{nullptr};
};
