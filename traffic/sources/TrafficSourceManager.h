// Keeps the registered traffic sources and takes a source's messages out of the hub's store when
// the source goes. Sources are registered once each; the manager does not own them.
#pragma once

#include <vector>

class EngineStorage;
class TrafficInfoHub;
class TrafficSource;

class TrafficSourceManager {
 public:
  // storage: the traffic folder and section.
  TrafficSourceManager(TrafficInfoHub* hub, EngineStorage* storage) : hub_(hub), storage_(storage) {}
  virtual ~TrafficSourceManager() = default;
  TrafficSourceManager(const TrafficSourceManager&) = delete;
  TrafficSourceManager& operator=(const TrafficSourceManager&) = delete;

  // False for null or a source registered already.
  bool AddSource(TrafficSource* source);
  // Switches the source off, removes its messages from the store (the hub's listeners hear of it
  // when one went) and forgets it. False when it was not registered.
  bool RemoveSource(TrafficSource* source);
  // Forgets every source; nothing is switched off or removed.
  void RemoveAllSources() { sources_.clear(); }

  int GetSourceCount() const { return static_cast<int>(sources_.size()); }
  bool HasSource(const TrafficSource* source) const;
  TrafficInfoHub* GetHub() const { return hub_; }
  EngineStorage* GetStorage() const { return storage_; }

 private:
  TrafficInfoHub* hub_;
  EngineStorage* storage_;
  std::vector<TrafficSource*> sources_;
};
