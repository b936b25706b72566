#include "traffic/sources/TrafficSourceManager.h"

#include <algorithm>

#include "engine/ScopedLock.h"
#include "traffic/model/TrafficChangeSet.h"
#include "traffic/sources/TrafficInfoHub.h"
#include "traffic/sources/TrafficSource.h"

bool TrafficSourceManager::HasSource(const TrafficSource* source) const {
  return std::find(sources_.begin(), sources_.end(), source) != sources_.end();
}

bool TrafficSourceManager::AddSource(TrafficSource* source) {
  if (source == nullptr || HasSource(source)) return false;
  sources_.push_back(source);
  return true;
}

bool TrafficSourceManager::RemoveSource(TrafficSource* source) {
  const auto found = std::find(sources_.begin(), sources_.end(), source);
  if (found == sources_.end()) return false;
  source->Deactivate();
  if (hub_ != nullptr) {
    // The store's readers and the hub's listeners run under the store's lock; the listeners
    // expect to be called with it held.
    ScopedLock hold(hub_->store.GetLockable());
    TrafficChangeSet changes;
    hub_->store.RemoveMessagesOfSource(source, changes);
    if (changes.changed != 0) hub_->NotifyListeners(&changes);
  }
  sources_.erase(found);
  return true;
}
