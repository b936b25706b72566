// The signpost data source: a listener of the guidance snapshot that turns each update into the
// two records of its signpost observable, to which the signposts, the road number icon and the
// distance box attach. Observers hear of an update only when a record changed.
//
// Updates run on the engine's thread with the snapshot's lock held, then take the observable's
// lock (snapshot lock first); Attach keeps to that order (GuidanceListenerBinding).
#pragma once

#include "engine/Observer.h"
#include "mapview/GuidanceListenerBinding.h"
#include "mapview/SignpostObservable.h"

class GuidanceInfo;

class SignpostDataSource : public Observer {
 public:
  SignpostDataSource() = default;
  // Leaves the snapshot.
  ~SignpostDataSource() override;
  SignpostDataSource(const SignpostDataSource&) = delete;
  SignpostDataSource& operator=(const SignpostDataSource&) = delete;

  // Leaves the old snapshot's listeners and joins the new one's (null: none). The same snapshot
  // again changes nothing. User-interface thread.
  void Attach(GuidanceInfo* info);
  GuidanceInfo* GetSource();

  // The snapshot's notification; with both arguments null the snapshot is going and is forgotten.
  void Update(GuidanceInfo* info, GuidanceChangeSet* changes) override;

  SignpostObservable& GetObservable() { return observable_; }

  // The name without a leading road number (compared without regard to case) and the one
  // character after it; null when nothing is left.
  static const char* StripRoadNumber(const char* name, const char* number);

 private:
  SignpostObservable observable_;
  GuidanceListenerBinding source_{*this, observable_};
};
