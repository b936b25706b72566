/*
 * Gathers the effects of one or more batches of changes into a single summary. Flags, a removal
 * count and ids accumulate until Reset, while AddRect keeps one joined rectangle whose validity is
 * held in rectValid. Merge folds a later set into this one and uses AddRect for its rectangle.
 */
#include "traffic/model/TrafficChangeSet.h"

#include <ostream>

void TrafficChangeSet::Reset() {
  changed = 0;
  timeUpdated = 0;
  detailMessages = 0;
  plainMessages = 0;
  flagsChanged = 0;
  nextOnRouteChanged = 0;
  nextRelevantChanged = 0;
  nextOnRouteRemoved = 0;
  nextRelevantRemoved = 0;
  removedCount = 0;
  rectValid = 0;
  storeUnavailable = 0;
  ids.SetSize(0, -1);
}

void TrafficChangeSet::AddRect(const IntRect& rect) {
  if (rectValid != 0) {
    dirtyRect.Union(rect);
  } else {
    // Overwrites instead of joining, because dirtyRect may still hold the area from before a
    // Reset.
    dirtyRect = rect;
    rectValid = 1;
  }
}

void TrafficChangeSet::Merge(const TrafficChangeSet& later) {
  changed |= later.changed;
  timeUpdated |= later.timeUpdated;
  detailMessages |= later.detailMessages;
  plainMessages |= later.plainMessages;
  flagsChanged |= later.flagsChanged;
  nextOnRouteChanged |= later.nextOnRouteChanged;
  nextRelevantChanged |= later.nextRelevantChanged;
  nextOnRouteRemoved |= later.nextOnRouteRemoved;
  nextRelevantRemoved |= later.nextRelevantRemoved;
  storeUnavailable |= later.storeUnavailable;
  removedCount += later.removedCount;
  // Without the check, a leftover or default rectangle of the later set would enlarge this one.
  if (later.rectValid != 0) AddRect(later.dirtyRect);
  ids.Append(later.ids);
}

std::ostream& operator<<(std::ostream& os, const TrafficChangeSet& c) {
  // A std::uint8_t streams as a character, so int{} is needed to print a flag as 0 or 1.
  os << "TrafficChangeSet(changed=" << int{c.changed} << " timeUpdated=" << int{c.timeUpdated}
     << " detail=" << int{c.detailMessages} << " plain=" << int{c.plainMessages} << " flags=" << int{c.flagsChanged}
     << " nextOnRouteChanged=" << int{c.nextOnRouteChanged} << " nextRelevantChanged=" << int{c.nextRelevantChanged}
     << " nextOnRouteRemoved=" << int{c.nextOnRouteRemoved} << " nextRelevantRemoved=" << int{c.nextRelevantRemoved}
     << " removed=" << c.removedCount << " storeUnavailable=" << int{c.storeUnavailable} << " ids=" << c.ids;
  if (c.rectValid != 0) os << " dirty=" << c.dirtyRect;
  return os << ")";
}
