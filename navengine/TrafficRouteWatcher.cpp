/*
 * Marks change in two ways, by clearing them here or by the follower's route test, and both lead
 * to NotifyHub, the single place that refreshes the store's choice and tells the hub's listeners.
 * Calls from the follower deliver at once, unless Notify is asked to defer; guidance updates go
 * through the user-interface queue. The flag changed_ carries the result of a clearing or test to
 * the delivery, which consumes it.
 */
#include "navengine/TrafficRouteWatcher.h"

#include "engine/ScopedLock.h"
#include "guidance/GuidanceChangeSet.h"
#include "guidance/GuidanceInfo.h"
#include "routing/follow/RouteFollower.h"
#include "traffic/model/TrafficChangeSet.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/sources/TrafficInfoHub.h"

TrafficRouteWatcher::~TrafficRouteWatcher() {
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
  // A message already off the route answers false, so clearing it again causes no delivery.
  if (message == nullptr || message->detail == nullptr || message->detail->onRoute == 0) return false;
  TrafficMessageDetail& detail = *message->detail;
  detail.onRoute = 0;
  detail.routeStart = -1;
  detail.routeEnd = -1;
  return true;
}

// There is no early exit at the first true, because step does the actual marking or clearing:
// stopping there would leave the remaining messages unprocessed.
bool TrafficRouteWatcher::AnyOfStored(const std::function<bool(TrafficMessage*)>& step) {
  bool any = false;
  TrafficMessageMap& messages = hub_->store.messages;
  MapPosition position = messages.GetStartPosition();
  while (position != nullptr) {
    std::int32_t id = 0;
    TrafficMessage* message = nullptr;
    messages.GetNextAssoc(position, id, message);
    if (message != nullptr && step(message)) any = true;
  }
  return any;
}

void TrafficRouteWatcher::ClearAllMarks() {
  if (hub_ == nullptr) return;
  // NotifyHub takes this same lock again further down, so the lock has to allow nested holds by
  // one thread. Holding it throughout keeps the marks and changed_ consistent until the delivery.
  ScopedLock hold(hub_->store.GetLockable());
  if (AnyOfStored([](TrafficMessage* message) { return ClearMessage(message); })) {
    changed_ = true;
    NotifyHub();
  }
}

bool TrafficRouteWatcher::ClearMarks(std::int32_t messageId) {
  if (hub_ == nullptr) return false;
  ScopedLock hold(hub_->store.GetLockable());
  TrafficMessage* message = hub_->store.FindMessage(messageId);
  if (message == nullptr) return false;
  if (ClearMessage(message)) {
    changed_ = true;
    NotifyHub();
  }
  // The answer tells whether the id is known, not whether a mark was cleared: a stored message
  // that was off the route also gives true, without a delivery.
  return true;
}

void TrafficRouteWatcher::EvaluateAll() {
  if (hub_ == nullptr || follower_ == nullptr) return;
  // The store's (snapshot's) lock first, then the follower's inside CheckTrafficOnRoute.
  ScopedLock hold(hub_->store.GetLockable());
  changed_ = AnyOfStored([this](TrafficMessage* message) { return follower_->CheckTrafficOnRoute(message, 0); });
  if (changed_) NotifyHub();
}

void TrafficRouteWatcher::Notify(int deferred) {
  // The immediate path runs the hub's listeners inside the caller's own call, before Notify
  // returns.
  if (deferred == 0) {
    NotifyHub();
    return;
  }
  // Never inside the guidance update that asked for it: without a queue nothing is delivered.
  if (uiCalls_ != nullptr) uiCalls_->Post(this, kNotifyCall, 0, 0, nullptr);
}

void TrafficRouteWatcher::Update(GuidanceInfo* guidance, GuidanceChangeSet* changes) {
  if (guidance == nullptr || changes == nullptr || follower_ == nullptr) return;
  // The snapshot calls with its lock held; it is the store's lock.
  ScopedLock hold(guidance->lock);
  TrafficMessageStore* store = guidance->trafficStore;
  const TrafficChangeSet* traffic = changes->trafficChanges.get();
  if (guidance->guidanceRunning == 0 || store == nullptr || traffic == nullptr) return;
  changed_ = false;
  for (int i = 0; i < traffic->ids.GetSize(); ++i) {
    // An id in the batch may belong to a message that has left the store; it is not found and is
    // skipped. Removals that matter are seen through the two removal flags below.
    TrafficMessage* message = store->FindMessage(static_cast<std::int32_t>(traffic->ids[i]));
    if (message != nullptr && follower_->CheckTrafficOnRoute(message, 0)) changed_ = true;
  }
  // A removed next message calls for a delivery even when no mark changed, since the store has to
  // choose a successor.
  if (changed_ || traffic->nextOnRouteRemoved != 0 || traffic->nextRelevantRemoved != 0) Notify(1);
}

void TrafficRouteWatcher::OnUiCall(std::uint32_t code, std::uintptr_t, std::uintptr_t, void*) {
  if (code == kNotifyCall) NotifyHub();
}

void TrafficRouteWatcher::NotifyHub() {
  if (hub_ == nullptr) return;
  // The hub's listeners are called with the store's lock held, as every delivery of the hub. The
  // change set carries no ids and no removals, so the watcher's own delivery posts nothing.
  ScopedLock hold(hub_->store.GetLockable());
  ++notifies_;
  TrafficChangeSet changes;
  changes.changed = 1;
  // The flag is copied and reset before the listeners run, so a change they cause counts for the
  // next delivery. After ClearAllMarks cleared a mark this is 1; a further NotifyHub with nothing
  // new sends 0.
  changes.flagsChanged = changed_ ? 1 : 0;
  changed_ = false;
  // The store chooses first, so that listeners already find the new next messages.
  hub_->store.UpdateRouteMessages(changes);
  hub_->NotifyListeners(&changes);
}
