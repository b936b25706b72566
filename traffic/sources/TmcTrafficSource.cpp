/*
 * Turns receiver deliveries into one batch and service-level events into store changes. A delivery
 * runs under the source lock: each record is normalised, given a message and passed to the book,
 * then ProcessPending takes over what was filed. The two events start from the ids the book lists
 * for a service mask and act on those messages through the manager.
 */
#include "traffic/sources/TmcTrafficSource.h"

#include <memory>
#include <vector>

#include "engine/ScopedLock.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/sources/TrafficSourceManager.h"
#include "traffic/tmc/TmcMessageRecord.h"

TmcTrafficSource::TmcTrafficSource(std::int32_t sourceId, std::int32_t compatibleMask, TrafficSourceManager* manager,
                                   TmcLocationResolver* resolver, TtiEventCatalog* eventTypes,
                                   LockFactory* lockFactory, EngineStorage* storage)
    : TmcMessageSource(sourceId, compatibleMask, manager, resolver, eventTypes, lockFactory, storage),
      book_(lockFactory) {
  // The base is constructed before book_, so it can be handed the address only here; the
  // destructor withdraws it while book_ still exists.
  SetBook(&book_);
}

TmcTrafficSource::~TmcTrafficSource() { SetBook(nullptr); }

void TmcTrafficSource::OnData(TmcRecordList* records) {
  if (records == nullptr) return;
  ScopedLock hold(GetLock());
  if (!IsReady()) {
    // Broadcasts repeat: a delivery that finds the resolver busy is dropped.
    for (TmcMessageRecord* record : *records) delete record;
    return;
  }
  for (TmcMessageRecord* record : *records) {
    if (record == nullptr) continue;
    // Tables 1 to 8 of country 1 are one table set, known by the country key 13.
    if (record->ltc == 1 && record->ltn >= 1 && record->ltn <= 8) record->ltc = 13;
    if (record->message == nullptr) {
      record->message = std::make_unique<TrafficMessage>();
      record->message->kind = TrafficMessage::kKindTmc;
    }
    // The book owns the record from here on, so the caller must not delete the pointers left in
    // the list.
    GetBook()->AddRecord(std::unique_ptr<TmcMessageRecord>(record));
  }
  ProcessPending();
}

void TmcTrafficSource::OnEvent(std::uint32_t serviceMask) {
  std::vector<std::int32_t> ids;
  book_.CollectIds(static_cast<std::int32_t>(serviceMask), ids);
  if (!ids.empty()) book_.RemoveFromManager(ids, this);
}

void TmcTrafficSource::OnEventWithParam(std::uint32_t serviceMask, std::uint32_t seconds) {
  std::vector<std::int32_t> ids;
  book_.CollectIds(static_cast<std::int32_t>(serviceMask), ids);
  if (ids.empty() || manager == nullptr) return;
  manager->Lock();
  // active is guarded by the store's lock, so it is tested after Lock.
  if (active != 0) {
    manager->BeginChanges();
    for (const std::int32_t id : ids) manager->UpdateMessageValidity(this, id, seconds);
    manager->Notify(false);
  }
  manager->Unlock();
}
