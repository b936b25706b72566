/*
 * Drives a message source's batches from received records to messages in the store. RunBatch takes
 * the book's pending records, decodes their events and submits them to the resolver, which reports
 * back through OnProgress and ends with OnCompleted or OnAborted. Finish then merges the batch and
 * announces the result. The state moves from idle through locating and merging back to idle and
 * sets the range of the reported progress. SetBook has to come before the first batch, and a
 * reservation of the resolver precedes every submission.
 */
#include "traffic/sources/MessageSource.h"

#include <cstring>

#include "engine/EngineStorage.h"
#include "engine/LockFactory.h"
#include "engine/ScopedLock.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/sources/MessageBook.h"
#include "traffic/sources/TmcLocationResolver.h"
#include "traffic/sources/TrafficSourceManager.h"
#include "traffic/tmc/MessageXmlHandler.h"
#include "traffic/tmc/TmcEventDecoder.h"
#include "traffic/tmc/TmcLocationRequest.h"
#include "traffic/tmc/TmcMessageRecord.h"

MessageSource::MessageSource(std::int32_t sourceId, std::int32_t compatibleMask, TrafficSourceManager* manager,
                             TmcLocationResolver* resolver, TtiEventCatalog* eventTypes, LockFactory* lockFactory,
                             EngineStorage* storage, bool online)
    : TrafficSource(sourceId, compatibleMask, manager),
      messageKind_(online ? TrafficMessage::kKindOnline : TrafficMessage::kKindTmc),
      resolver_(resolver),
      storage_(storage),
      eventTypes_(eventTypes),
      online_(online) {
  if (lockFactory != nullptr) lock_.reset(lockFactory->CreateLock());
  if (eventTypes != nullptr && storage != nullptr) decoder_ = std::make_unique<TmcEventDecoder>(eventTypes, storage);
}

MessageSource::~MessageSource() {
  // Clear reaches the manager through this source, so it must run while the source still exists;
  // the book has to outlive the source.
  if (book_ != nullptr) book_->Clear(this);
}

void MessageSource::SetBook(MessageBook* book) {
  book_ = book;
  xmlHandler_ = book != nullptr ? std::make_unique<MessageXmlHandler>(book, online_) : nullptr;
}

void MessageSource::DetachResolver() {
  ScopedLock hold(lock_.get());
  resolver_ = nullptr;
}

void MessageSource::SendStatus(std::int32_t code, std::int32_t value, std::int32_t extra) {
  if (statusListener == nullptr) return;
  TrafficSourceStatus status;
  status.value = value;
  status.extra = extra;
  status.code = code;
  statusListener->OnStatus(status);
}

int MessageSource::Start(TrafficArea*) {
  ScopedLock hold(lock_.get());
  stopped_ = 0;
  return 1;
}

void MessageSource::Stop() {
  ScopedLock hold(lock_.get());
  stopped_ = 1;
  if (resolver_ != nullptr) {
    // Only this source's own batch is aborted: the other source's records would be lost with it.
    resolver_->GetScheduler().AbortActiveIf(
        [](const QueuedRequest& request, const void* source) {
          // Both sides are compared as bare addresses, so the source is passed below as its
          // TmcLocationClient base; with several bases the address of the whole object could
          // differ.
          return static_cast<const TmcLocationRequest&>(request).client == source;
        },
        static_cast<const TmcLocationClient*>(this));
  }
  SetState(kIdle);
}

void MessageSource::ClearMessages() {
  if (book_ != nullptr) book_->Clear(this);
}

void MessageSource::HandBackMessage(std::int32_t id) {
  if (book_ != nullptr) book_->HandBack(id);
}

void MessageSource::SetState(std::int32_t state) {
  if (state == state_) return;
  if (state == kLocating) SendStatus(kStatusLocating);
  state_ = state;
}

void MessageSource::ReportProgress(std::int32_t percent) {
  if (statusListener == nullptr) return;
  std::int32_t lo = 0;
  std::int32_t hi = 0;
  // Locating fills 0 to 90 and merging 90 to 100: 50 percent is reported as 45 in the first and 95
  // in the second. Any other state reports 0.
  if (state_ == kLocating) hi = 90;
  if (state_ == kMerging) {
    lo = 90;
    hi = 100;
  }
  const std::int32_t cut = percent & 0xFF;
  statusListener->OnProgress((lo + (hi - lo) * cut / 100) & 0xFF);
}

bool MessageSource::IsReady(bool reportBusy) {
  if (resolver_ == nullptr) return false;
  // Success leaves the resolver reserved for this source; the batch must then be submitted or the
  // reservation given back through ReleaseResolver.
  if (!resolver_->GetScheduler().Reserve(this)) {
    if (reportBusy) SendStatus(kStatusResolverBusy);
    return false;
  }
  return true;
}

void MessageSource::ReleaseResolver() {
  if (resolver_ != nullptr) resolver_->GetScheduler().Unreserve(this);
}

MessageSource::BatchResult MessageSource::RunBatch(bool reportBusy) {
  ScopedLock hold(lock_.get());
  if (stopped_ != 0 || book_ == nullptr) {
    ReleaseResolver();
    return BatchResult::kStopped;
  }
  if (!IsReady(reportBusy)) return BatchResult::kBusy;
  SetState(kLocating);
  decoded_ = 0;
  located_ = 0;
  std::vector<TmcMessageRecord*> list = book_->TakePending();
  // The records that decoding withdrew: a batch that cannot be submitted goes back as it came.
  std::vector<TmcMessageRecord*> refused;
  for (TmcMessageRecord* record : list) {
    if (record->withdrawn != 0) continue;
    if (record->message == nullptr) {
      record->message = std::make_unique<TrafficMessage>();
      record->message->kind = messageKind_;
    }
    if (record->message->detail == nullptr) record->message->detail = std::make_unique<TrafficMessageDetail>();
    // Without an event configuration nothing can be decoded: the source stays inert.
    if (decoder_ != nullptr && decoder_->Decode(*record, *record->message)) {
      ++decoded_;
    } else {
      // From here the record counts as a withdrawal, so Merge also takes out an active message of
      // the same key.
      record->withdrawn = 1;
      refused.push_back(record);
    }
  }
  // An empty batch still goes through Finish, so handed-back messages are cleared away and the
  // finished status is sent.
  if (list.empty()) {
    ReleaseResolver();
    Finish(list);
    return BatchResult::kStarted;
  }
  // On the heap because request and list outlive this call; once submitted, both are freed in
  // DeleteRequest.
  auto* records = new std::vector<TmcMessageRecord*>(std::move(list));
  auto* request = new TmcLocationRequest(records, this);
  if (!resolver_->GetScheduler().Submit(request, this)) {
    // Not expected while the reservation holds; should it happen, nothing is lost: the batch waits
    // for the next one, before the records that arrived meanwhile.
    for (TmcMessageRecord* record : refused) record->withdrawn = 0;
    for (TmcMessageRecord* record : *records) {
      if (record->withdrawn != 0 || record->message == nullptr) continue;
      // Decoding may have filled this message, so the next batch has to start from a blank one;
      // only the kind is kept.
      auto fresh = std::make_unique<TrafficMessage>();
      fresh->kind = record->message->kind;
      record->message = std::move(fresh);
      record->secondMessage.reset();
    }
    book_->ReturnPending(*records);
    delete records;
    delete request;
    SetState(kIdle);
    if (reportBusy) SendStatus(kStatusResolverBusy);
    return BatchResult::kBusy;
  }
  return BatchResult::kStarted;
}

void MessageSource::Finish(std::vector<TmcMessageRecord*>& list) {
  SetState(kMerging);
  if (book_ != nullptr) book_->Merge(list, this);
  ReportProgress(50);
  AfterMerge();
  ReportProgress(100);
  SetState(kIdle);
  if (storage_ != nullptr) {
    char text[16] = {};
    storage_->FormatTimestamp(text);
    text[15] = 0;
    DateTime now;
    if (now.Parse(text, true) && now.IsValid()) {
      // The time is written under the store's lock, so readers on other threads need the same
      // lock. A timestamp that does not parse leaves the former value.
      if (manager != nullptr) manager->Lock();
      lastUpdate = now;
      if (manager != nullptr) manager->Unlock();
    }
  }
  SendStatus(kStatusFinished);
}

void MessageSource::OnProgress(std::int32_t status, TmcLocationRequest* request) {
  // Status 0 and 6 leave the record as it is; any other marks it withdrawn, which keeps it out of
  // the store in Merge.
  if (status != 0 && status != 6) {
    TmcMessageRecord* record = request->CurrentRecord();
    if (record != nullptr) record->withdrawn = 1;
  }
  ++located_;
  // The counters are read once: a new batch may reset them on another thread meanwhile, and a
  // second read of the decoded count could divide by a zero the first read did not see.
  const std::int32_t decoded = decoded_.load();
  const std::int32_t located = located_.load();
  // With 3 of 4 located this passes 75, reported as 67 while locating.
  ReportProgress(decoded > 0 ? located * 100 / decoded : 100);
}

void MessageSource::DeleteRequest(TmcLocationRequest* request) {
  if (request->records != nullptr) {
    // Merge left null where the book took a record over, so only the rest is freed here.
    for (TmcMessageRecord* record : *request->records) delete record;
    delete request->records;
  }
  delete request;
}

void MessageSource::OnCompleted(TmcLocationRequest* request) {
  if (request->records != nullptr) Finish(*request->records);
  DeleteRequest(request);
}

// An aborted batch is dropped, not returned to pending.
void MessageSource::OnAborted(TmcLocationRequest* request) { DeleteRequest(request); }
