// The segment source's items on their way into the store and while their messages are there:
// pending (resolved, not yet delivered), delivered (message in the store), by message id, and the
// ids the expiry handed back. `lock` guards the set; the manager part of a commit runs under the
// store's lock after `lock` was released, so the two are never held together by the set.
//
// The set is the one owner of every item it holds, pending, being delivered by a commit or
// delivered: an item is deleted when it leaves the last of these, once, whichever of a commit, a
// clear or a drop takes it out last. `delivered` keeps the id each item was delivered under, so a
// stale id (the item was delivered again under a new one) never drops the item. One thread at a
// time hands items in; a clear (a source registering elsewhere removes this one) may come at any
// time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/HashMap.h"

class LockFactory;
class Lockable;
class SegmentItem;
class TrafficSource;

class SegmentItemSet {
 public:
  using ItemMap = HashMap<const void*, void*, PtrKeyTraits>;              // item -> item
  using ItemIds = HashMap<const void*, std::int32_t, PtrKeyTraits>;       // item -> message id
  using ItemsById = HashMap<std::int32_t, SegmentItem*, IntKeyTraits>;  // message id -> item

  // lock from the factory's create operation; none without a factory.
  explicit SegmentItemSet(LockFactory* lockFactory);
  // Deletes the items still held (a source removed from the manager holds none).
  virtual ~SegmentItemSet();
  SegmentItemSet(const SegmentItemSet&) = delete;
  SegmentItemSet& operator=(const SegmentItemSet&) = delete;

  // Takes the item of the caller's entry into pending. An item pending already (the same object
  // handed in twice) stays pending once: the caller's second entry becomes null.
  void Insert(SegmentItem*& entry);
  // Drops the items whose messages the expiry removed, then delivers the pending items through
  // the source's manager: an item delivered before is withdrawn under its old id and delivered
  // again under a new one.
  void Commit(TrafficSource* source);
  // Forgets the delivered item of that message id: its message loses the id, and the item goes
  // unless it is pending again. False when no delivered item had that id.
  bool DropById(std::int32_t id);
  // Deletes the pending items and withdraws every delivered message (one full notification even
  // when there is none).
  void ClearAll(TrafficSource* source);
  // Remembers an id that the expiry removed from the store.
  void HandBack(std::int32_t id);

  Lockable* GetLock() const { return lock.get(); }
  int PendingCount() const;
  int DeliveredCount() const;

  ItemMap pending;
  ItemMap inFlight;   // taken out of pending by a commit that has not finished
  ItemIds delivered;  // with the id each was delivered under
  ItemsById byMessageId;
  std::unique_ptr<Lockable> lock;
  IntMap handedBack;  // key = value = id

 private:
  // The pending items in the order they were handed in (pending is keyed by their addresses, which
  // differ from run to run): a commit delivers them in this order.
  std::vector<SegmentItem*> pendingOrder_;

  // Under the store's lock: register the source when it is not, withdraw the ids, add the new
  // items' messages (those the store took go to accepted) and deliver in full. The messages of
  // `again` (delivered before) are superseded while their old ids are withdrawn.
  void Apply(TrafficSource* source, const std::vector<SegmentItem*>& items, const std::vector<std::int32_t>& ids,
             const std::vector<SegmentItem*>& again, std::vector<SegmentItem*>* accepted);
  // Deletes the item when neither pending nor delivered holds it any more. Under lock.
  void DeleteIfUnheld(SegmentItem* item);
  bool DropByIdLocked(std::int32_t id);
};
