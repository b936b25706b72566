// The listener interface of the guidance snapshot. It lives with the engine core because listeners
// sit in every engine folder (map layers, route requests, traffic checks) and in the screens; the
// snapshot itself is only named here.
#pragma once

class GuidanceInfo;
class GuidanceChangeSet;

class Observer {
 public:
  virtual ~Observer() = default;
  // Called at the end of every outermost update with the snapshot and the flags of everything that
  // changed, on the writer's thread and with the snapshot's lock held. A call with both arguments
  // null says that the snapshot is being destroyed.
  virtual void Update(GuidanceInfo* source, GuidanceChangeSet* changes) = 0;
};
