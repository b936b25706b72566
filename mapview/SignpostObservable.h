// The two records the signpost elements draw: the sign record (on a route the road after the next
// manoeuvre, off a route the road being driven) and the current-road record (on a route the road
// being driven, off a route empty with the current country). Its change state is that of the
// records: it has changed when either record has.
#pragma once

#include "foundation/Observable.h"
#include "mapview/SignpostRecord.h"

class SignpostObservable : public Observable {
 public:
  SignpostObservable() = default;

  bool HasChanged() override;
  void SetChanged(bool changed) override;
  // Under the lock.
  void Attach(AttachableObserver* observer) override;
  void Detach(AttachableObserver* observer) override;

  // With the lock held.
  SignpostRecord& GetSignRecord() { return sign_; }
  SignpostRecord& GetCurrentRoadRecord() { return currentRoad_; }

 private:
  SignpostRecord sign_;
  SignpostRecord currentRoad_;
};
