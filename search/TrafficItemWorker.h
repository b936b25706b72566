// The traffic messages under a tapped spot of the map: the messages of the traffic store whose
// position lies in the rectangle, those on the route first, each shown with the icon class of its
// first event type that has one for the message's direction. Searches within the call and reports
// before it returns; never busy.
#pragma once

#include <memory>

#include "search/MapItemProvider.h"

class GuidanceInfo;
class LockFactory;
class Lockable;
class TtiEventCatalog;

class TrafficItemWorker : public MapItemProvider {
 public:
  TrafficItemWorker(LockFactory* locks, GuidanceInfo* guidance, TtiEventCatalog* eventTypes);
  ~TrafficItemWorker() override;

  // False (no report) without a store or event types, or when no event type is shown at the scale.
  bool Search(const IntRect& rect, MapItemScale scale, MapItemListener* listener) override;
  void Cancel() override {}
  bool IsBusy() override { return false; }
  bool Init() override;
  void Shutdown() override;

  // Some event type's scale range holds the scale.
  bool IsScaleShown(std::uint16_t scale) const;

 private:
  // Fills the items under the worker's lock; false when the search cannot run.
  bool Collect(const IntRect& rect, MapItemScale scale);

  LockFactory* locks_;
  GuidanceInfo* guidance_;
  TtiEventCatalog* eventTypes_;
  std::unique_ptr<Lockable> lock_;
  bool initialised_ = false;
  DynMapItemArray items_;
};
