// The snapshot a guidance listener of the element data sources listens to, one at a time. The
// snapshot calls its listeners with its own lock held, and they then take their observable's
// lock; switching snapshots therefore leaves and joins the snapshots' listeners without holding
// the observable's lock (the reverse order could deadlock), and only the stored pointer changes
// under it.
#pragma once

class GuidanceInfo;
class Observable;
class Observer;

class GuidanceListenerBinding {
 public:
  GuidanceListenerBinding(Observer& listener, Observable& guard) : listener_(listener), guard_(guard) {}
  GuidanceListenerBinding(const GuidanceListenerBinding&) = delete;
  GuidanceListenerBinding& operator=(const GuidanceListenerBinding&) = delete;

  // Leaves the old snapshot and joins the new one (null: none); the same one again changes
  // nothing. User-interface thread.
  void Bind(GuidanceInfo* info);
  GuidanceInfo* Get();
  // The snapshot is being destroyed (its own notification): forgotten without leaving it.
  void Forget();

 private:
  Observer& listener_;
  Observable& guard_;
  GuidanceInfo* source_ = nullptr;
};
