/*
 * Sets and clears the on-route marks of the stored traffic messages and tells the hub's listeners
 * when a mark changed. The marking methods share one pattern: change the marks under the store's
 * lock, remember whether anything differed, leave the locked block and only then call Notify(0),
 * which takes the lock again in NotifyNow. A deferred notification goes through the call queue and
 * comes back in OnUiCall. Without a hub nothing is marked or delivered; the follower is needed
 * only by EvaluateAll.
 */
#include "engine/nav/TrafficRouteWatcher.h"

#include "engine/ScopedLock.h"
#include "guidance/GuidanceInfo.h"
#include "routing/follow/RouteFollower.h"
#include "traffic/model/TrafficChangeSet.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/sources/TrafficInfoHub.h"

TrafficRouteWatcher::~TrafficRouteWatcher() {
  // A notification still waiting in the queue would otherwise reach a destroyed object.
  if (uiCalls_ != nullptr) uiCalls_->CancelCalls(this);
}

int TrafficRouteWatcher::Attach(GuidanceInfo* guidance) {
  if (guidance == nullptr) return 0;
  guidance_ = guidance;
  guidance->AddListener(this);
  return 1;
}

void TrafficRouteWatcher::Detach(GuidanceInfo* guidance) {
  if (guidance == nullptr) return;
  guidance->RemoveListener(this);
  if (guidance_ == guidance) guidance_ = nullptr;
}

bool TrafficRouteWatcher::ClearMessage(TrafficMessage* message) {
  if (message == nullptr || message->detail == nullptr) return false;
  TrafficMessageDetail& detail = *message->detail;
  // Compared before the reset below. A message with onRoute 0 but routeStart 3 still counts as
  // changed, since -1 is the cleared value of both route fields.
  const bool changed = detail.onRoute != 0 || detail.routeStart != -1 || detail.routeEnd != -1;
  detail.onRoute = 0;
  detail.routeStart = -1;
  detail.routeEnd = -1;
  return changed;
}

void TrafficRouteWatcher::ClearAllMarks() {
  if (hub_ == nullptr) return;
  bool changed = false;
  {
    ScopedLock hold(hub_->store.GetLockable());
    TrafficMessageMap& messages = hub_->store.messages;
    MapPosition position = messages.GetStartPosition();
    while (position != nullptr) {
      std::int32_t id = 0;
      TrafficMessage* message = nullptr;
      messages.GetNextAssoc(position, id, message);
      // ClearMessage stands first so that it runs for every message; with changed on the left, ||
      // would skip the call after the first hit.
      changed = ClearMessage(message) || changed;
    }
  }
  if (changed) Notify(0);
}

bool TrafficRouteWatcher::ClearMarks(std::int32_t messageId) {
  if (hub_ == nullptr) return false;
  bool changed = false;
  {
    ScopedLock hold(hub_->store.GetLockable());
    TrafficMessage* message = nullptr;
    // The result tells whether the message exists, not whether a mark was set: a known message
    // without marks gives true and no notification.
    if (!hub_->store.messages.Lookup(messageId, message)) return false;
    changed = ClearMessage(message);
  }
  if (changed) Notify(0);
  return true;
}

void TrafficRouteWatcher::EvaluateAll() {
  if (hub_ == nullptr || follower_ == nullptr) return;
  bool changed = false;
  {
    // Store (snapshot) lock first, then the follower's inside CheckTrafficOnRoute.
    ScopedLock hold(hub_->store.GetLockable());
    TrafficMessageMap& messages = hub_->store.messages;
    MapPosition position = messages.GetStartPosition();
    while (position != nullptr) {
      std::int32_t id = 0;
      TrafficMessage* message = nullptr;
      messages.GetNextAssoc(position, id, message);
      // Skipping here cannot stall the loop, because GetNextAssoc has already moved the position
      // on.
      if (message == nullptr || message->detail == nullptr) continue;
      const std::uint8_t onRoute = follower_->CheckTrafficOnRoute(message, 0) ? 1 : 0;
      if (message->detail->onRoute != onRoute) {
        message->detail->onRoute = onRoute;
        changed = true;
      }
    }
  }
  if (changed) Notify(0);
}

void TrafficRouteWatcher::Notify(int deferred) {
  // Without a call queue a deferred request falls through and is delivered at once on the caller's
  // thread.
  if (deferred != 0 && uiCalls_ != nullptr) {
    uiCalls_->Post(this, kNotifyCall, 0, 0, nullptr);
    return;
  }
  NotifyNow();
}

void TrafficRouteWatcher::OnUiCall(std::uint32_t code, std::uintptr_t, std::uintptr_t, void*) {
  if (code == kNotifyCall) NotifyNow();
}

void TrafficRouteWatcher::NotifyNow() {
  if (hub_ == nullptr) return;
  // The hub's listeners are called with the store's lock held, as every delivery of the hub.
  ScopedLock hold(hub_->store.GetLockable());
  ++notifies_;
  // The change set lives on the stack, so the pointer handed to the listeners is valid only during
  // the call.
  TrafficChangeSet changes;
  changes.changed = 1;
  changes.flagsChanged = 1;
  hub_->NotifyListeners(&changes);
}
