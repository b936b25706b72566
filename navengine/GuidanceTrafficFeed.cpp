/*
 * Forwards each store notification to the guidance snapshot, flagged 1 for changes or a missing
 * change set and 0 otherwise.
 */
#include "navengine/GuidanceTrafficFeed.h"

#include "guidance/GuidanceInfo.h"
#include "traffic/model/TrafficChangeSet.h"

void GuidanceTrafficFeed::OnTrafficChanged(TrafficMessageStore* store, TrafficChangeSet* changes) {
  if (guidance_ == nullptr) return;
  const bool changed = changes == nullptr || changes->changed != 0 || changes->flagsChanged != 0;
  guidance_->SetTrafficStore(store, changed ? 1 : 0, changes);
}
