/*
 * Keeps the set of registered sources and routes their message changes into the hub's store. A
 * source joins through AddSource, then its batches collect in one shared change set that Notify
 * passes to the listeners. Because that set is shared, a batch must hold the store's lock from
 * BeginChanges to Notify. Calls that reach into a source's own locks are made with the store's
 * lock released.
 */
#include "traffic/sources/TrafficSourceManager.h"

#include <vector>

#include "engine/DateTime.h"
#include "engine/EngineStorage.h"
#include "engine/ScopedLock.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/sources/TrafficInfoHub.h"
#include "traffic/sources/TrafficSource.h"

namespace {

// Holds the manager's (the store's) lock for a scope.
class ManagerHold {
 public:
  explicit ManagerHold(TrafficSourceManager* manager) : manager_(manager) { manager_->Lock(); }
  ~ManagerHold() { manager_->Unlock(); }
  ManagerHold(const ManagerHold&) = delete;
  ManagerHold& operator=(const ManagerHold&) = delete;

 private:
  TrafficSourceManager* manager_;
};

}  // namespace

TrafficSourceManager::TrafficSourceManager(TrafficInfoHub* hub, EngineStorage* clock)
    : sources(0, 10), hub(hub), clock(clock) {}

void TrafficSourceManager::Lock() {
  Lockable* lock = hub != nullptr ? hub->store.GetLockable() : nullptr;
  if (lock != nullptr) lock->Lock();
}

void TrafficSourceManager::Unlock() {
  Lockable* lock = hub != nullptr ? hub->store.GetLockable() : nullptr;
  if (lock != nullptr) lock->Unlock();
}

std::int32_t TrafficSourceManager::NextId(std::int32_t current) {
  // The successor of -1 would be 0, which is skipped; the first message after lastId 0 gets 1.
  if (current == -1) return 1;
  // Unsigned arithmetic: 2147483647 wraps to -2147483648 without overflow.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(current) + 1u);
}

bool TrafficSourceManager::HasSource(const TrafficSource* source) const {
  return source != nullptr && sources.GetAssocAt(source, nullptr) != nullptr;
}

void TrafficSourceManager::AddSource(TrafficSource* source) {
  if (source == nullptr) return;
  // The incompatible sources are collected first: removing one changes the registered set.
  std::vector<TrafficSource*> incompatible;
  {
    ManagerHold hold(this);
    if (HasSource(source)) return;
    MapPosition position = sources.GetStartPosition();
    while (position != nullptr) {
      const void* key = nullptr;
      void* value = nullptr;
      sources.GetNextAssoc(position, key, value);
      auto* registered = static_cast<TrafficSource*>(value);
      // With a new mask of 96, a registered id 32 stays (32 & 96 is 32) while id 1 goes (1 & 96 is
      // 0).
      if ((registered->sourceId & source->compatibleMask) == 0) incompatible.push_back(registered);
    }
  }
  // Runs without the store's lock, since RemoveSource deactivates the source and that takes the
  // source's own locks first.
  for (TrafficSource* registered : incompatible) RemoveSource(registered);
  ManagerHold hold(this);
  if (HasSource(source)) return;  // registered meanwhile by another thread
  sources[source] = source;
  source->active = 1;
  source->Activate();
}

void TrafficSourceManager::RemoveSource(TrafficSource* source) {
  {
    ManagerHold hold(this);
    if (!HasSource(source)) return;
  }
  // The source drops its messages through the manager; its own locks come before the store's.
  source->Deactivate();
  // The source is still registered during Deactivate, because RemoveMessage ignores an
  // unregistered source; the entry goes last, after the store has been swept for leftovers.
  ManagerHold hold(this);
  if (hub != nullptr) {
    BeginChanges();
    hub->store.RemoveMessagesOfSource(source, changes);
    Notify(true);
  }
  sources.RemoveKey(source);
  source->active = 0;
}

void TrafficSourceManager::RemoveAllSources() {
  ManagerHold hold(this);
  sources.RemoveAll();
}

bool TrafficSourceManager::AddMessage(TrafficMessage* message, TrafficSource* source) {
  // Takes no lock itself: the caller's batch holds it, which also keeps lastId and the change set
  // consistent.
  if (message == nullptr || !HasSource(source)) return false;
  lastId = NextId(lastId);
  message->source = source;
  message->id = lastId;
  // Without a hub the message still gets its id and source, and the answer is true.
  if (hub != nullptr) hub->store.AddMessage(message, changes);
  return true;
}

void TrafficSourceManager::RemoveMessage(std::int32_t id, TrafficSource* source) {
  if (hub != nullptr && HasSource(source)) hub->store.RemoveMessage(id, changes);
}

void TrafficSourceManager::UpdateMessageValidity(TrafficSource* source, std::int32_t id, std::uint32_t seconds) {
  if (hub != nullptr && HasSource(source)) hub->store.UpdateValidity(id, seconds, changes);
}

void TrafficSourceManager::ForwardToSource(std::int32_t id, TrafficSource* source) {
  bool registered = false;
  {
    ManagerHold hold(this);
    registered = HasSource(source);
  }
  // The lock is released first because HandBackMessage takes the source's locks, which come before
  // the store's.
  if (registered) source->HandBackMessage(id);
}

void TrafficSourceManager::Notify(bool full) {
  if (hub == nullptr) return;
  if (full && clock != nullptr) {
    char text[16] = {};
    clock->FormatTimestamp(text);
    // Ends the text whatever the clock wrote; a stamp such as 20261212_093015 fills exactly the 15
    // characters before it.
    text[15] = 0;
    DateTime stamp;
    if (stamp.Parse(text, true) && stamp.IsValid()) {
      hub->store.lastUpdate = stamp;
      changes.timeUpdated = 1;
    }
  }
  // A full notification goes out even when nothing changed, so listeners also learn of the new
  // time.
  if (changes.changed != 0 || full) hub->NotifyListeners(&changes);
}
