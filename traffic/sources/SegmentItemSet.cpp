#include "traffic/sources/SegmentItemSet.h"

#include <algorithm>

#include "engine/LockFactory.h"
#include "engine/ScopedLock.h"
#include "traffic/sources/SegmentItem.h"
#include "traffic/sources/TrafficSource.h"
#include "traffic/sources/TrafficSourceManager.h"

namespace {

template <typename Value>
std::vector<SegmentItem*> ItemsOf(const HashMap<const void*, Value, PtrKeyTraits>& map) {
  std::vector<SegmentItem*> items;
  MapPosition position = map.GetStartPosition();
  while (position != nullptr) {
    const void* key = nullptr;
    Value value{};
    map.GetNextAssoc(position, key, value);
    items.push_back(static_cast<SegmentItem*>(const_cast<void*>(key)));
  }
  return items;
}

bool Contains(const std::vector<SegmentItem*>& items, const SegmentItem* item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

}  // namespace

SegmentItemSet::SegmentItemSet(LockFactory* lockFactory)
    : pending(0, 10), inFlight(0, 10), delivered(0, 10), byMessageId(0, 10), handedBack(0, 10) {
  if (lockFactory != nullptr) lock.reset(lockFactory->CreateLock());
}

SegmentItemSet::~SegmentItemSet() {
  // Nothing else can reach the set any more: every item still held goes once.
  std::vector<SegmentItem*> items = ItemsOf(pending);
  for (SegmentItem* item : ItemsOf(delivered)) {
    if (!Contains(items, item)) items.push_back(item);
  }
  pending.RemoveAll();
  pendingOrder_.clear();
  delivered.RemoveAll();
  byMessageId.RemoveAll();
  for (SegmentItem* item : items) delete item;
}

int SegmentItemSet::PendingCount() const {
  ScopedLock hold(lock.get());
  return pending.GetCount();
}

int SegmentItemSet::DeliveredCount() const {
  ScopedLock hold(lock.get());
  return delivered.GetCount();
}

void SegmentItemSet::Insert(SegmentItem*& entry) {
  if (entry == nullptr) return;
  ScopedLock hold(lock.get());
  if (pending.GetAssocAt(entry, nullptr) != nullptr) {
    // The same object twice in one hand-over: it stays pending once and is not freed.
    entry = nullptr;
    return;
  }
  pending[entry] = entry;
  pendingOrder_.push_back(entry);
}

void SegmentItemSet::HandBack(std::int32_t id) {
  ScopedLock hold(lock.get());
  handedBack[id] = id;
}

void SegmentItemSet::DeleteIfUnheld(SegmentItem* item) {
  if (item == nullptr || pending.GetAssocAt(item, nullptr) != nullptr ||
      inFlight.GetAssocAt(item, nullptr) != nullptr || delivered.GetAssocAt(item, nullptr) != nullptr) {
    return;
  }
  delete item;
}

bool SegmentItemSet::DropById(std::int32_t id) {
  ScopedLock hold(lock.get());
  return DropByIdLocked(id);
}

bool SegmentItemSet::DropByIdLocked(std::int32_t id) {
  SegmentItem* item = nullptr;
  if (!byMessageId.Lookup(id, item)) return false;
  byMessageId.RemoveKey(id);
  std::int32_t deliveredAs = 0;
  if (item == nullptr || !delivered.Lookup(item, deliveredAs) || deliveredAs != id) {
    // A stale id: the item was delivered again under another one and stays.
    return false;
  }
  delivered.RemoveKey(item);
  const bool hadMessage = item->message != nullptr;
  // A commit that is delivering the item again gives its message the new id itself.
  if (hadMessage && inFlight.GetAssocAt(item, nullptr) == nullptr) item->message->id = 0;
  DeleteIfUnheld(item);
  return hadMessage;
}

void SegmentItemSet::Apply(TrafficSource* source, const std::vector<SegmentItem*>& items,
                           const std::vector<std::int32_t>& ids, const std::vector<SegmentItem*>& again,
                           std::vector<SegmentItem*>* accepted) {
  TrafficSourceManager* manager = source != nullptr ? source->manager : nullptr;
  if (manager == nullptr) return;
  manager->Lock();
  // A message delivered again is replaced by itself: its withdrawal must not ask for a reroute.
  for (SegmentItem* item : again) item->message->superseded = 1;
  manager->BeginChanges();
  if (source->active == 0) manager->AddSource(source);
  for (std::int32_t id : ids) manager->RemoveMessage(id, source);
  for (SegmentItem* item : items) {
    if (manager->AddMessage(item->message.get(), source) && accepted != nullptr) accepted->push_back(item);
  }
  // Once in the store under its new id, a later removal of it is a removal again.
  for (SegmentItem* item : again) item->message->superseded = 0;
  manager->Notify(true);
  manager->Unlock();
}

void SegmentItemSet::Commit(TrafficSource* source) {
  std::vector<SegmentItem*> items;
  std::vector<std::int32_t> ids;
  std::vector<SegmentItem*> again;
  {
    ScopedLock hold(lock.get());
    MapPosition position = handedBack.GetStartPosition();
    while (position != nullptr) {
      std::int32_t id = 0;
      std::int32_t value = 0;
      handedBack.GetNextAssoc(position, id, value);
      DropByIdLocked(id);
    }
    handedBack.RemoveAll();
    // In the order they were handed in: the manager numbers the messages as they come.
    std::vector<SegmentItem*> taken;
    taken.swap(pendingOrder_);
    pending.RemoveAll();
    for (SegmentItem* item : taken) {
      std::int32_t deliveredAs = 0;
      const bool hasEvents = item->message != nullptr && item->message->events.GetSize() > 0;
      if (delivered.Lookup(item, deliveredAs)) {
        ids.push_back(deliveredAs);
        if (hasEvents) again.push_back(item);
      }
      if (hasEvents) {
        items.push_back(item);
        inFlight[item] = item;
      }
    }
    // A pending item that will not be delivered and is not delivered either has no holder left.
    for (SegmentItem* item : taken) DeleteIfUnheld(item);
  }
  std::vector<SegmentItem*> accepted;
  if (!items.empty() || !ids.empty()) Apply(source, items, ids, again, &accepted);
  ScopedLock hold(lock.get());
  for (SegmentItem* item : items) {
    inFlight.RemoveKey(item);
    if (Contains(accepted, item)) {
      delivered[item] = item->message->id;
      byMessageId[item->message->id] = item;
    }
  }
  // A new item the store refused goes now; one delivered before goes with its old id below.
  for (SegmentItem* item : items) {
    if (!Contains(accepted, item)) DeleteIfUnheld(item);
  }
  // The old ids: an item delivered again only loses its old key.
  for (std::int32_t id : ids) DropByIdLocked(id);
}

void SegmentItemSet::ClearAll(TrafficSource* source) {
  std::vector<std::int32_t> ids;
  {
    ScopedLock hold(lock.get());
    std::vector<SegmentItem*> items;
    items.swap(pendingOrder_);
    pending.RemoveAll();
    for (SegmentItem* item : items) DeleteIfUnheld(item);
    MapPosition position = handedBack.GetStartPosition();
    while (position != nullptr) {
      std::int32_t id = 0;
      std::int32_t value = 0;
      handedBack.GetNextAssoc(position, id, value);
      DropByIdLocked(id);
    }
    handedBack.RemoveAll();
    position = byMessageId.GetStartPosition();
    while (position != nullptr) {
      std::int32_t id = 0;
      SegmentItem* item = nullptr;
      byMessageId.GetNextAssoc(position, id, item);
      ids.push_back(id);
    }
  }
  // A full notification even when nothing was delivered.
  Apply(source, {}, ids, {}, nullptr);
  ScopedLock hold(lock.get());
  for (std::int32_t id : ids) DropByIdLocked(id);
}
