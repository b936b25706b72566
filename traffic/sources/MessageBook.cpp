/*
 * Keeps traffic records from arrival to removal and brings the manager's store in line with them.
 * AddRecord files a record as pending, TakePending hands the batch out for decoding and locating,
 * and Merge takes the finished batch back, compares it with the active records and swaps messages
 * in the store. The maps hold bare pointers: pending and active own their records, while the id
 * index only refers to them. Removal runs in two steps, first the messages leave the store, then
 * RemoveById deletes the records, because the store works with messages that the records own.
 */
#include "traffic/sources/MessageBook.h"

#include <algorithm>

#include "engine/LockFactory.h"
#include "engine/ScopedLock.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/online/TrafficAreaRequest.h"
#include "traffic/sources/TrafficSource.h"
#include "traffic/sources/TrafficSourceManager.h"
#include "traffic/tmc/TmcMessageRecord.h"

namespace {

std::int32_t KeyOf(const TmcMessageRecord& record) { return static_cast<std::int32_t>(record.GetKey()); }

// A message without events ranks as 255, the mildest value, since a lower category counts as worse
// in CarryOverMessageState.
std::uint8_t FirstCategory(const TrafficMessage& message) {
  return message.events.GetSize() > 0 ? message.events[0].category : 255;
}

bool HasEventCode(const TmcMessageRecord& record, std::int32_t code) {
  for (int i = 0; i < record.events.GetSize(); ++i) {
    if (record.events[i].ec == code) return true;
  }
  return false;
}

// Appends every event of from whose code to lacks.
void JoinEvents(TmcMessageRecord& to, const TmcMessageRecord& from) {
  for (int i = 0; i < from.events.GetSize(); ++i) {
    if (!HasEventCode(to, from.events[i].ec)) to.events.Add(from.events[i]);
  }
}

// The store's lock for a scope.
class ManagerHold {
 public:
  explicit ManagerHold(TrafficSourceManager* manager) : manager_(manager) {
    if (manager_ != nullptr) manager_->Lock();
  }
  ~ManagerHold() {
    if (manager_ != nullptr) manager_->Unlock();
  }
  // A copy would unlock the store a second time.
  ManagerHold(const ManagerHold&) = delete;
  ManagerHold& operator=(const ManagerHold&) = delete;

 private:
  TrafficSourceManager* manager_;
};

}  // namespace

void CarryOverMessageState(const TrafficMessage& from, TrafficMessage& to) {
  const bool rerouted = from.IsRouteRelevant() && from.detail->rerouteRequested != 0;
  const bool toRelevant = to.IsRouteRelevant();
  if (toRelevant) to.detail->rerouteRequested = rerouted ? 1 : 0;
  const bool bothDetails = from.detail != nullptr && to.detail != nullptr;
  if (bothDetails) to.detail->avoid = from.detail->avoid;
  if (rerouted && toRelevant) {
    const bool changed = FirstCategory(from) != FirstCategory(to) ||
                         (bothDetails && from.detail->maxLength != to.detail->maxLength);
    to.detail->changedSinceReroute = changed ? 1 : 0;
  }
  const bool longer = bothDetails && to.detail->maxLength > from.detail->maxLength;
  // A lower category number is worse. From 3 to 2, or with a greater maxLength, shown and
  // announced restart at 0; from 2 to 3 with no greater length they are kept. Unless both messages
  // have details, the length has no say.
  if (FirstCategory(to) >= FirstCategory(from) && !longer) {
    to.shown = from.shown;
    to.announced = from.announced;
  } else {
    to.shown = 0;
    to.announced = 0;
  }
}

MessageBook::MessageBook(LockFactory* lockFactory, const Buckets& buckets) {
  if (lockFactory != nullptr) lock_.reset(lockFactory->CreateLock());
  byId_.InitHashTable(buckets.byId, false);
  active_.InitHashTable(buckets.active, false);
  pending_.InitHashTable(buckets.pending, false);
  handedBack_.InitHashTable(buckets.handedBack, false);
  // The record keys are the sender's (an online service's message ids, a station's location
  // codes): ids chosen for one bucket must not make every record walk all the others. The bucket
  // counts stay, since the batches and the stored reply follow the maps' walk order. The message
  // ids are the manager's own, handed out in turn.
  active_.IndexLongChains(true);
  pending_.IndexLongChains(true);
}

MessageBook::~MessageBook() {
  // The id index is not walked: it points to records that active_ owns, and walking both would
  // delete them twice.
  for (RecordMap* map : {&pending_, &active_}) {
    MapPosition position = map->GetStartPosition();
    while (position != nullptr) {
      std::int32_t key = 0;
      TmcMessageRecord* record = nullptr;
      map->GetNextAssoc(position, key, record);
      delete record;
    }
    map->RemoveAll();
  }
}

void MessageBook::AddRecord(std::unique_ptr<TmcMessageRecord> record) {
  if (record == nullptr) return;
  ScopedLock hold(lock_.get());
  const std::int32_t key = KeyOf(*record);
  TmcMessageRecord* pending = nullptr;
  if (pending_.Lookup(key, pending)) {
    // An update only lends its missing events to the pending record and is then deleted with the
    // unique_ptr; a withdrawal falls through and takes the pending record's place.
    if (record->withdrawn == 0) {
      // A pending withdrawal that receives further events stays a withdrawal.
      JoinEvents(*pending, *record);
      return;
    }
    pending_.RemoveKey(key);
    delete pending;
  }
  pending_[key] = record.release();
}

std::vector<TmcMessageRecord*> MessageBook::TakePending() {
  ScopedLock hold(lock_.get());
  std::vector<TmcMessageRecord*> list;
  list.reserve(static_cast<std::size_t>(pending_.GetCount()));
  MapPosition position = pending_.GetStartPosition();
  while (position != nullptr) {
    std::int32_t key = 0;
    TmcMessageRecord* record = nullptr;
    pending_.GetNextAssoc(position, key, record);
    list.push_back(record);
  }
  // Only the pointers go; the records now belong to the caller, who must bring them back through
  // Merge or ReturnPending or delete them.
  pending_.RemoveAll();
  return list;
}

void MessageBook::ReturnPending(std::vector<TmcMessageRecord*>& list) {
  ScopedLock hold(lock_.get());
  for (TmcMessageRecord*& old : list) {
    if (old == nullptr) continue;
    const std::int32_t key = KeyOf(*old);
    TmcMessageRecord* newer = nullptr;
    if (pending_.Lookup(key, newer)) {
      // As if the old record had been filed first and the newer one after it.
      if (newer->withdrawn != 0) {
        delete old;
        old = nullptr;
        continue;
      }
      JoinEvents(*old, *newer);
      pending_.RemoveKey(key);
      delete newer;
    }
    pending_[key] = old;
    // The cleared entry tells the caller that the book owns the record again, so it must not be
    // deleted through the list.
    old = nullptr;
  }
}

void MessageBook::HandBack(std::int32_t id) {
  ScopedLock hold(lock_.get());
  handedBack_[id] = id;
}

// A record of both directions can be registered under two ids and goes with the last of them. With
// ids 7 and 9, removing 7 zeroes that message's id and leaves the record active; removing 9 then
// finds no id left and deletes it. An unknown id answers false, so repeating a removal does no
// harm.
bool MessageBook::RemoveById(std::int32_t id) {
  TmcMessageRecord* record = nullptr;
  if (!byId_.Lookup(id, record)) return false;
  byId_.RemoveKey(id);
  bool found = false;
  for (TrafficMessage* message : {record->message.get(), record->secondMessage.get()}) {
    if (message != nullptr && message->id == id && id != 0) {
      message->id = 0;
      found = true;
    }
  }
  if (record->bothDirections != 0) {
    const bool firstLeft = record->message != nullptr && record->message->id != 0;
    const bool secondLeft = record->secondMessage != nullptr && record->secondMessage->id != 0;
    if (firstLeft || secondLeft) return found;
  }
  // Another record may have taken the key meanwhile; only this one leaves active.
  TmcMessageRecord* current = nullptr;
  if (active_.Lookup(KeyOf(*record), current) && current == record) active_.RemoveKey(KeyOf(*record));
  // The record's other message may still be indexed (a record of one direction that has two).
  for (TrafficMessage* message : {record->message.get(), record->secondMessage.get()}) {
    // An entry left in the index would outlive the record and point to freed memory.
    TmcMessageRecord* owner = nullptr;
    if (message != nullptr && message->id != 0 && byId_.Lookup(message->id, owner) && owner == record) {
      byId_.RemoveKey(message->id);
    }
  }
  delete record;
  return found;
}

void MessageBook::ApplyToManager(const std::vector<TmcMessageRecord*>* kept, const std::vector<std::int32_t>* removed,
                                 TrafficSource* source) {
  if (kept == nullptr && removed == nullptr) return;
  TrafficSourceManager* manager = source->manager;
  if (manager == nullptr) return;
  ManagerHold hold(manager);
  // All changes from here to Notify happen under one hold of the store's lock, so other threads
  // that lock the store see the batch whole.
  manager->BeginChanges();
  if (source->active == 0) manager->AddSource(source);
  if (removed != nullptr) {
    for (const std::int32_t id : *removed) manager->RemoveMessage(id, source);
  }
  if (kept != nullptr) {
    for (TmcMessageRecord* record : *kept) {
      manager->AddMessage(record->message.get(), source);
      if (record->bothDirections != 0 && record->secondMessage != nullptr) {
        manager->AddMessage(record->secondMessage.get(), source);
      }
    }
  }
  manager->Notify(true);
}

// Works in three phases. Under both locks it drops handed-back records, sorts the batch into kept
// and removed and carries state over. Then ApplyToManager changes the store with the book's lock
// released. Last, the book's lock is taken again to delete the replaced records and make the new
// ones active: the store must have let go of the old messages by then, and the new ones are
// indexed by the ids they carry after being added.
bool MessageBook::Merge(std::vector<TmcMessageRecord*>& list, TrafficSource* source) {
  std::vector<TmcMessageRecord*> kept;
  std::vector<std::int32_t> removed;
  {
    // The replaced messages are in the store, whose readers and route checks use their state under
    // the store's lock: their state is carried over and they are marked superseded under it (taken
    // before the book's, as the order allows).
    ManagerHold store(source != nullptr ? source->manager : nullptr);
    ScopedLock hold(lock_.get());
    // Handed-back records go first; otherwise a message the manager has already removed would be
    // found as old below and pass its state on to the new one.
    MapPosition position = handedBack_.GetStartPosition();
    while (position != nullptr) {
      std::int32_t id = 0;
      std::int32_t value = 0;
      handedBack_.GetNextAssoc(position, id, value);
      RemoveById(id);
    }
    handedBack_.RemoveAll();

    for (TmcMessageRecord*& record : list) {
      if (record == nullptr) continue;
      TmcMessageRecord* old = nullptr;
      active_.Lookup(KeyOf(*record), old);
      // A level 4 record yields only to level 4 or to a withdrawal. An update at level 2 is passed
      // over and stays in the list for the caller to free.
      if (old != nullptr) {
        // The premium service's message is not replaced by another service's.
        if (old->serviceLevel == 4 && record->serviceLevel != 4 && record->withdrawn == 0) continue;
        // Ids are gathered for a withdrawal too: it removes the old messages and puts nothing in
        // their place, since it fails the test for kept below.
        for (TrafficMessage* message : {old->message.get(), old->secondMessage.get()}) {
          if (message != nullptr && message->id != 0) removed.push_back(message->id);
        }
        if (record->withdrawn == 0) {
          if (old->message != nullptr && record->message != nullptr) {
            CarryOverMessageState(*old->message, *record->message);
          }
          if (old->secondMessage != nullptr && record->secondMessage != nullptr) {
            CarryOverMessageState(*old->secondMessage, *record->secondMessage);
          }
          if (record->message != nullptr && old->message != nullptr) old->message->superseded = 1;
        }
      }
      if (record->withdrawn == 0 && record->message != nullptr && record->message->events.GetSize() > 0) {
        kept.push_back(record);
        record = nullptr;
      }
    }
  }
  ApplyToManager(&kept, &removed, source);
  std::vector<std::int32_t> displaced;
  {
    ScopedLock hold(lock_.get());
    // Replaced records leave active_ before the new ones enter; in the other order the check below
    // would take them for records of another batch and remove their messages twice.
    for (const std::int32_t id : removed) RemoveById(id);
    for (TmcMessageRecord* record : kept) {
      const std::int32_t key = KeyOf(*record);
      TmcMessageRecord* previous = nullptr;
      // A record of the key that another batch of this book made active meanwhile: the later one
      // stands, the earlier one's messages leave the manager below.
      if (active_.Lookup(key, previous) && previous != record) {
        for (TrafficMessage* message : {previous->message.get(), previous->secondMessage.get()}) {
          if (message != nullptr && message->id != 0) displaced.push_back(message->id);
        }
      }
      active_[key] = record;
      if (record->message != nullptr && record->message->id != 0) byId_[record->message->id] = record;
      if (record->bothDirections != 0 && record->secondMessage != nullptr && record->secondMessage->id != 0) {
        byId_[record->secondMessage->id] = record;
      }
    }
  }
  if (!displaced.empty()) RemoveFromManager(displaced, source);
  return true;
}

void MessageBook::CollectIdsLocked(std::int32_t mask, std::vector<std::int32_t>& ids) {
  MapPosition position = active_.GetStartPosition();
  while (position != nullptr) {
    std::int32_t key = 0;
    TmcMessageRecord* record = nullptr;
    active_.GetNextAssoc(position, key, record);
    // The level is tested as bits: mask 6 takes levels 2 and 4 but not 1.
    if ((record->serviceLevel & mask) == 0) continue;
    if (record->message != nullptr && record->message->id != 0) ids.push_back(record->message->id);
    if (record->bothDirections != 0 && record->secondMessage != nullptr && record->secondMessage->id != 0) {
      ids.push_back(record->secondMessage->id);
    }
  }
}

void MessageBook::CollectIds(std::int32_t mask, std::vector<std::int32_t>& ids) {
  ScopedLock hold(lock_.get());
  CollectIdsLocked(mask, ids);
}

void MessageBook::RemoveFromManager(const std::vector<std::int32_t>& ids, TrafficSource* source) {
  // Store first, records second: RemoveById deletes the messages, which the store must no longer
  // hold by then.
  ApplyToManager(nullptr, &ids, source);
  ScopedLock hold(lock_.get());
  for (const std::int32_t id : ids) RemoveById(id);
}

void MessageBook::Clear(TrafficSource* source) {
  std::vector<std::int32_t> ids;
  {
    ScopedLock hold(lock_.get());
    MapPosition position = pending_.GetStartPosition();
    while (position != nullptr) {
      std::int32_t key = 0;
      TmcMessageRecord* record = nullptr;
      pending_.GetNextAssoc(position, key, record);
      // Pending records were never registered with the manager, so they can be deleted directly.
      delete record;
    }
    pending_.RemoveAll();
    position = handedBack_.GetStartPosition();
    while (position != nullptr) {
      std::int32_t id = 0;
      std::int32_t value = 0;
      handedBack_.GetNextAssoc(position, id, value);
      // The manager has removed these messages itself, so they are dropped now and their ids stay
      // out of the list collected for it below.
      RemoveById(id);
    }
    handedBack_.RemoveAll();
    CollectIdsLocked(~0, ids);
  }
  RemoveFromManager(ids, source);
}

int MessageBook::GetPendingCount() {
  ScopedLock hold(lock_.get());
  return pending_.GetCount();
}

int MessageBook::GetActiveCount() {
  ScopedLock hold(lock_.get());
  return active_.GetCount();
}

std::vector<TmcMessageRecord*> MessageBook::GetActiveRecords() {
  ScopedLock hold(lock_.get());
  std::vector<TmcMessageRecord*> records;
  MapPosition position = active_.GetStartPosition();
  while (position != nullptr) {
    std::int32_t key = 0;
    TmcMessageRecord* record = nullptr;
    active_.GetNextAssoc(position, key, record);
    records.push_back(record);
  }
  return records;
}

int MessageBook::GetWorstLookup() {
  ScopedLock hold(lock_.get());
  return std::max({byId_.GetWorstLookup(), active_.GetWorstLookup(), pending_.GetWorstLookup(),
                   handedBack_.GetWorstLookup()});
}

TmcMessageRecord* MessageBook::FindById(std::int32_t id) {
  ScopedLock hold(lock_.get());
  TmcMessageRecord* record = nullptr;
  byId_.Lookup(id, record);
  return record;
}

void MessageBook::ForEachActive(const std::function<void(const TmcMessageRecord&)>& visit) {
  ScopedLock hold(lock_.get());
  MapPosition position = active_.GetStartPosition();
  while (position != nullptr) {
    std::int32_t key = 0;
    TmcMessageRecord* record = nullptr;
    active_.GetNextAssoc(position, key, record);
    // The visitor runs inside the walk and must not add or remove active records, as the walk
    // still holds its position in the map.
    visit(*record);
  }
}

bool MessageBook::IsHandedBack(std::int32_t id) const {
  std::int32_t value = 0;
  return id != 0 && handedBack_.Lookup(id, value);
}

void OnlineMessageBook::CollectKnownMessages(std::vector<KnownMessage>& known) {
  known.clear();
  ForEachActive([&](const TmcMessageRecord& record) {
    // A handed-back record remains active until the next Merge or Clear and is filtered out here.
    // One handed-back message is enough to leave the whole record out. IsHandedBack takes no lock
    // itself and relies on ForEachActive holding the book's.
    if (record.message != nullptr && IsHandedBack(record.message->id)) return;
    if (record.secondMessage != nullptr && IsHandedBack(record.secondMessage->id)) return;
    // The cast is unchecked: every record filed in this book has to be an OnlineMessageRecord.
    const auto& online = static_cast<const OnlineMessageRecord&>(record);
    known.push_back(KnownMessage{online.mId, online.v});
  });
}
