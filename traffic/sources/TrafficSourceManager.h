// Keeps the registered (active) traffic sources, decides which of them may be registered together,
// gives every message its id and carries the messages of all sources into the hub's one store.
// After each batch it hands the batch's change set to the hub, which passes store and changes on
// to its listeners.
//
// A source delivers a batch as: Lock; BeginChanges; AddSource (itself) when it is not active;
// RemoveMessage for each message it withdraws; AddMessage for each new one; Notify (true); Unlock.
// Every operation on messages and on the registered set runs under the store's (recursive) lock;
// AddSource and RemoveSource take it themselves. The manager owns no source.
#pragma once

#include <cstdint>

#include "foundation/HashMap.h"
#include "traffic/model/TrafficChangeSet.h"

class EngineStorage;
class TrafficInfoHub;
class TrafficMessage;
class TrafficSource;

class TrafficSourceManager {
 public:
  // clock: the traffic folder's storage, whose timestamp stamps a full update.
  TrafficSourceManager(TrafficInfoHub* hub, EngineStorage* clock);
  virtual ~TrafficSourceManager() = default;
  TrafficSourceManager(const TrafficSourceManager&) = delete;
  TrafficSourceManager& operator=(const TrafficSourceManager&) = delete;

  bool IsReady() const { return true; }
  // The store's lock (through the hub); nothing without a hub or lock.
  void Lock();
  void Unlock();

  // Starts a batch: the change set is reset.
  void BeginChanges() { changes.Reset(); }
  // Registers the source, first removing every registered source whose id is not in its mask.
  // Nothing for null or a source registered already.
  void AddSource(TrafficSource* source);
  // Deactivates the source (which drops its messages), removes what is left of its messages from
  // the store with one full notification and forgets it. Nothing when it is not registered.
  void RemoveSource(TrafficSource* source);
  // Forgets every source without touching them.
  void RemoveAllSources();

  // Gives the message the next id and the source and enters it into the store. False (the
  // message untouched) for a null message or a source that is not registered.
  bool AddMessage(TrafficMessage* message, TrafficSource* source);
  // The store drops the message of that id when the source is registered.
  void RemoveMessage(std::int32_t id, TrafficSource* source);
  void RemoveMessageBySourceKey(std::int32_t id, TrafficSource* source) { RemoveMessage(id, source); }
  void UpdateMessageValidity(TrafficSource* source, std::int32_t id, std::uint32_t seconds);
  // Hands the id back to the source when it is registered (its HandBackMessage). Call it without
  // the store's lock: the source takes its own locks.
  void ForwardToSource(std::int32_t id, TrafficSource* source);
  // full: stamps the store's lastUpdate with the clock's local time (a text that does not parse
  // leaves it) and delivers; otherwise delivers only when the batch changed the store.
  void Notify(bool full);

  bool HasSource(const TrafficSource* source) const;
  int GetSourceCount() const { return sources.GetCount(); }

  // The next id after current: 1, 2, ..., 2147483647, -2147483648, ..., -1, then 1 again (0 is
  // never given).
  static std::int32_t NextId(std::int32_t current);

  std::int32_t lastId = 0;
  PtrMap sources;              // key = value = the source
  TrafficChangeSet changes;    // the current batch
  TrafficInfoHub* hub;         // not owned
  EngineStorage* clock;        // not owned
};
