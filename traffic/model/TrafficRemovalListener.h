// Told by the traffic message store when it removes a message for which an automatic reroute had
// been requested (route-relevant, rerouteRequested set, not superseded by an update of itself):
// the route must be recalculated even though nothing new arrived. The on-route check implements it.
#pragma once

class TrafficRemovalListener {
 public:
  virtual ~TrafficRemovalListener() = default;
  virtual void SetReroutePending() = 0;
};
