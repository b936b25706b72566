// Keeps the traffic messages' on-route marks in step with the followed route. As a listener of the
// guidance snapshot it tests the messages of each traffic batch against the route (through the
// route follower) and, when one became on-route or the next message ahead was removed, posts to
// the user-interface thread a delivery that makes the store choose its next messages and tells the
// hub's listeners. The route follower asks it to test every message when a route becomes active,
// to clear the marks when the route is dropped or passed, and to deliver at once.
//
// Locks: it takes the traffic store's lock (the snapshot's lock) and under it the follower's (which
// takes the route's); the follower calls it with none of its own locks held. `changed` is guarded
// by the store's lock.
#pragma once

#include <cstdint>
#include <functional>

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
  // Withdraws its queued calls.
  ~TrafficRouteWatcher() override;

  // Becomes a listener of the snapshot. Answers 1 (0 for null).
  int Attach(GuidanceInfo* guidance);
  void Detach(GuidanceInfo* guidance);

  // TrafficRouteWatcherApi.
  // Every message on the route loses its mark and route distances; delivers at once when any had one.
  void ClearAllMarks() override;
  // The same for one message; false when the id is unknown.
  bool ClearMarks(std::int32_t messageId) override;
  // Tests every stored message against the route; delivers at once when one became on-route.
  void EvaluateAll() override;
  // deferred: posts the delivery to the user-interface thread (nothing without a queue);
  // otherwise delivers now.
  void Notify(int deferred) override;

  // Observer (the snapshot's change of each guidance update): tests the messages of the update's
  // traffic batches while a route is driven and posts the delivery when needed.
  void Update(GuidanceInfo* guidance, GuidanceChangeSet* changes) override;
  // UiCallTarget: the posted delivery.
  void OnUiCall(std::uint32_t code, std::uintptr_t, std::uintptr_t, void*) override;

  // Under the store's lock: the store chooses its next on-route messages from the current marks,
  // and the hub's listeners get a change set with flagsChanged = whether a mark changed since the
  // last delivery.
  void NotifyHub();

  int GetNotifyCount() const { return notifies_; }

 private:
  // Clears one message's marks; true when it was on the route.
  static bool ClearMessage(TrafficMessage* message);
  // Runs step on every stored message (every one, under the store's lock held by the caller);
  // true when it answered true for any.
  bool AnyOfStored(const std::function<bool(TrafficMessage*)>& step);

  TrafficInfoHub* hub_;
  RouteFollower* follower_;
  UiCallQueue* uiCalls_;
  GuidanceInfo* guidance_ = nullptr;
  bool changed_ = false;  // a message became on-route or lost its mark (under the store's lock)
  int notifies_ = 0;      // under the store's lock
};
