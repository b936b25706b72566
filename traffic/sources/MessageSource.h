// The pipeline the radio source and the online source share. Records collect in the source's book
// as pending; a batch takes them all, decodes each record's events into its message and hands the
// list to the TMC location resolver as one request; on completion the located records are merged
// into the book, which applies them to the source manager. Progress and state go to the source's
// statusListener.
//
// Both sources share one resolver. A source that finds it free reserves it until it submits (or
// finds nothing to submit), so the other source cannot slip a request in between and have this
// batch refused.
//
// Locks: source lock → scheduler lock (the reservation and Submit inside ProcessPending); source
// lock → book lock (TakePending). The resolver's worker merges without the source lock: book lock,
// released, then the store's lock (the manager's), released, then the book lock again. The merge
// may also run on a thread that submits (the scheduler makes its owed calls on it), under that
// thread's locks: the online source holds the store's lock there (store → book is allowed).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "traffic/sources/TrafficSource.h"
#include "traffic/tmc/TmcLocationClient.h"

class EngineStorage;
class LockFactory;
class Lockable;
class MessageBook;
class MessageXmlHandler;
class TmcEventDecoder;
class TmcLocationResolver;
class TmcMessageRecord;
class TtiEventCatalog;

class MessageSource : public TrafficSource, public TmcLocationClient {
 public:
  // Processing states.
  static constexpr std::int32_t kIdle = 0;
  static constexpr std::int32_t kLocating = 2;
  static constexpr std::int32_t kMerging = 3;
  // Status codes this pipeline sends.
  static constexpr std::int32_t kStatusFinished = 0;
  static constexpr std::int32_t kStatusLocating = 2;
  static constexpr std::int32_t kStatusResolverBusy = 10;

  // online: the records of the XML reader are online records; messageKind: the kind of the
  // messages the records get.
  MessageSource(std::int32_t sourceId, std::int32_t compatibleMask, TrafficSourceManager* manager,
                TmcLocationResolver* resolver, TtiEventCatalog* eventTypes, LockFactory* lockFactory,
                EngineStorage* storage, bool online);
  // Every message of the book leaves the manager (when a book is set).
  ~MessageSource() override;

  // TrafficSource.
  int Start(TrafficArea* area) override;
  void Stop() override;
  void ClearMessages() override;
  void HandBackMessage(std::int32_t id) override;

  virtual void SetState(std::int32_t state);
  virtual void ReportProgress(std::int32_t percent);
  // Called between the two progress reports of a merge.
  virtual int AfterMerge() { return 0; }

  // What one batch came to: nothing while stopped, the resolver busy (the records stay pending), or
  // a batch submitted or finished at once.
  enum class BatchResult : std::uint8_t { kStopped, kBusy, kStarted };

  // Runs one batch over the pending records; false while the source is stopped.
  bool ProcessPending() { return RunBatch(true) != BatchResult::kStopped; }
  // The same; reportBusy false leaves out code 10 (a caller that retries reports once itself).
  BatchResult RunBatch(bool reportBusy);
  // Whether the resolver can take this source's next request: it is reserved for this source until
  // the source submits (or runs an empty batch). Sends code 10 when it is busy (and reportBusy).
  bool IsReady(bool reportBusy = true);
  // Merges a finished batch.
  void Finish(std::vector<TmcMessageRecord*>& list);

  // TmcLocationClient.
  void OnProgress(std::int32_t status, TmcLocationRequest* request) override;
  void OnCompleted(TmcLocationRequest* request) override;
  void OnAborted(TmcLocationRequest* request) override;

  // The reader of the traffic message XML that files records with this source's book.
  MessageXmlHandler* GetXmlHandler() const { return xmlHandler_.get(); }
  MessageBook* GetBook() const { return book_; }
  std::int32_t GetState() const { return state_.load(); }
  bool IsStopped() const { return stopped_ != 0; }
  Lockable* GetLock() const { return lock_.get(); }
  TmcLocationResolver* GetResolver() const { return resolver_; }
  // Drops the resolver (teardown): the source is never ready again.
  void DetachResolver();

 protected:
  // The derived source's own book; its XML reader files there.
  void SetBook(MessageBook* book);
  void SendStatus(std::int32_t code, std::int32_t value = 0, std::int32_t extra = 0);
  // Ends a reservation that IsReady made and no Submit used.
  void ReleaseResolver();

  std::int32_t messageKind_;

 private:
  static void DeleteRequest(TmcLocationRequest* request);

  // Set by a batch under the source lock and by its merge on the resolver's worker.
  std::atomic<std::int32_t> state_{kIdle};
  // Read without the lock by a caller that retries a batch (the online source's worker).
  std::atomic<std::uint8_t> stopped_{0};
  std::unique_ptr<Lockable> lock_;
  TmcLocationResolver* resolver_;
  EngineStorage* storage_;
  TtiEventCatalog* eventTypes_;
  bool online_;
  std::unique_ptr<MessageXmlHandler> xmlHandler_;
  // Counted by a batch under the source lock and by the resolver's worker: a batch may start while
  // the worker still reports on this source's aborted one.
  std::atomic<std::int32_t> decoded_{0};
  std::atomic<std::int32_t> located_{0};
  MessageBook* book_ = nullptr;
  std::unique_ptr<TmcEventDecoder> decoder_;
};

// The radio source's pipeline.
class TmcMessageSource : public MessageSource {
 public:
  TmcMessageSource(std::int32_t sourceId, std::int32_t compatibleMask, TrafficSourceManager* manager,
                   TmcLocationResolver* resolver, TtiEventCatalog* eventTypes, LockFactory* lockFactory,
                   EngineStorage* storage)
      : MessageSource(sourceId, compatibleMask, manager, resolver, eventTypes, lockFactory, storage, false) {}
};

// The online source's pipeline (and the stored reply's).
class OnlineMessageSource : public MessageSource {
 public:
  OnlineMessageSource(std::int32_t sourceId, std::int32_t compatibleMask, TrafficSourceManager* manager,
                      TmcLocationResolver* resolver, TtiEventCatalog* eventTypes, LockFactory* lockFactory,
                      EngineStorage* storage)
      : MessageSource(sourceId, compatibleMask, manager, resolver, eventTypes, lockFactory, storage, true) {}
};
