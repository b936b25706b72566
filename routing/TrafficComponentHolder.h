// The owner of the route components that traffic stretches add to a calculation (the traffic
// speed limiter). When the search seeds are released, it destroys those components and forgets
// its traffic records.
#pragma once

class TrafficComponentHolder {
 public:
  virtual ~TrafficComponentHolder() = default;
  virtual void ReleaseComponents() = 0;
};
