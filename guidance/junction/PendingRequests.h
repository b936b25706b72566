// The map-data requests of one guidance layer that answered "pending". A pending request writes
// into records the layer owns when it ends, so a layer withdraws what is still out before it drops
// those records (reset, destruction, a junction it gives up); and an answer that arrives for a
// request the layer no longer waits for (the controller queues answers as commands) is ignored.
#pragma once

#include <vector>

class MapDataServer;

class PendingRequests {
 public:
  void Add(int requestId) { ids_.push_back(requestId); }
  // True when the request was out; it no longer is.
  bool Take(int requestId);
  bool IsEmpty() const { return ids_.empty(); }
  int Count() const { return static_cast<int>(ids_.size()); }
  // Finishes every request at the server (no answer follows) and forgets them all.
  void Withdraw(MapDataServer* server);

 private:
  std::vector<int> ids_;
};
