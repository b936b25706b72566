// What the route follower asks of the traffic route watcher, which keeps the traffic messages'
// on-route marks in step with the followed route. The follower calls it with none of its own locks
// held: the watcher takes the traffic store's lock and may call back into the follower.
#pragma once

#include <cstdint>

class TrafficRouteWatcherApi {
 public:
  virtual ~TrafficRouteWatcherApi() = default;
  // Every message loses its on-route mark (the followed route was dropped).
  virtual void ClearAllMarks() = 0;
  // The same for one message; false when the id is unknown.
  virtual bool ClearMarks(std::int32_t messageId) = 0;
  // Tests every stored message against the route (a route became active).
  virtual void EvaluateAll() = 0;
  // Tells the traffic listeners of the changed on-route set; deferred posts it to the UI thread.
  virtual void Notify(int deferred) = 0;
};
