// The manoeuvre status model: a listener of the guidance snapshot that copies what the manoeuvre
// icons and the lane display draw into its status observable, and tells the attached elements
// when anything changed.
//
// Updates run on the engine's thread with the snapshot's lock held, then take the observable's
// lock (snapshot lock first); a change of snapshot keeps to that order (GuidanceListenerBinding).
#pragma once

#include "engine/Observer.h"
#include "mapview/GpsStatusObservable.h"
#include "mapview/GuidanceListenerBinding.h"

class GuidanceInfo;

class GpsStatusModel : public Observer {
 public:
  GpsStatusModel() = default;
  // Leaves the snapshot.
  ~GpsStatusModel() override;
  GpsStatusModel(const GpsStatusModel&) = delete;
  GpsStatusModel& operator=(const GpsStatusModel&) = delete;

  // Leaves the old snapshot's listeners and joins the new one's (null: none). The same snapshot
  // again changes nothing. User-interface thread.
  void SetSource(GuidanceInfo* info);
  GuidanceInfo* GetSource();

  // The snapshot's notification; with both arguments null the snapshot is going and is forgotten.
  void Update(GuidanceInfo* info, GuidanceChangeSet* changes) override;

  GpsStatusObservable& GetObservable() { return observable_; }

 private:
  GpsStatusObservable observable_;
  GuidanceListenerBinding source_{*this, observable_};
};
