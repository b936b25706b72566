// Keeps the traffic messages' on-route marks in step with the followed route: the route follower
// asks it to clear the marks when a route is dropped and to test every message when a route
// becomes active, and it tells the traffic hub's listeners when the set of messages on the route
// changed. It listens to the guidance snapshot while it is attached.
//
// Locks: it takes the traffic store's lock (the snapshot's lock) and under it the follower's (which
// takes the route's); the follower calls it with none of its own locks held.
#pragma once

#include <cstdint>

#include "engine/Observer.h"
#include "engine/UiCallQueue.h"
#include "routing/follow/TrafficRouteWatcherApi.h"

class GuidanceInfo;
class RouteFollower;
class TrafficInfoHub;
class TrafficMessage;

class TrafficRouteWatcher : public TrafficRouteWatcherApi, public Observer, public UiCallTarget {
 public:
  static constexpr std::uint32_t kNotifyCall = 1;

  TrafficRouteWatcher(TrafficInfoHub* hub, RouteFollower* follower, UiCallQueue* uiCalls)
      : hub_(hub), follower_(follower), uiCalls_(uiCalls) {}
  ~TrafficRouteWatcher() override;

  // Becomes a listener of the snapshot. Answers 1.
  int Attach(GuidanceInfo* guidance);
  void Detach(GuidanceInfo* guidance);

  // TrafficRouteWatcherApi.
  void ClearAllMarks() override;
  bool ClearMarks(std::int32_t messageId) override;
  void EvaluateAll() override;
  // 0 tells the hub's listeners now; otherwise the call is posted to the user-interface thread
  // (and made now when there is no call queue).
  void Notify(int deferred) override;

  // Observer: nothing to do per snapshot update.
  void Update(GuidanceInfo*, GuidanceChangeSet*) override {}
  // UiCallTarget: the posted notification.
  void OnUiCall(std::uint32_t code, std::uintptr_t, std::uintptr_t, void*) override;

  int GetNotifyCount() const { return notifies_; }

 private:
  // Clears one message's marks; true when one was set.
  static bool ClearMessage(TrafficMessage* message);
  void NotifyNow();

  TrafficInfoHub* hub_;
  RouteFollower* follower_;
  UiCallQueue* uiCalls_;
  GuidanceInfo* guidance_ = nullptr;
  int notifies_ = 0;
};
