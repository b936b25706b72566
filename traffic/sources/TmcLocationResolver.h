// Places the records of TMC batches on the map for the traffic sources. A sender submits a
// TmcLocationRequest; the resolver's worker steps the location matcher record by record, tells the
// sender's client of every record dealt with and completes (or, on a fatal status, aborts) the
// request. While the matcher waits for map data the worker sleeps; the matcher's callback
// (OnDataReady) wakes it.
//
// Locks: the scheduler's lock guards the three request slots and is held while nothing else is
// taken. The matcher lock guards the matcher and the worker handle; a step holds it while the
// matcher reads map data (the map-data locks come after it). The two are never nested: the
// client's progress calls and the abort of a fatal status are made once the step has left the
// matcher lock, and the scheduler calls its listeners (whose abort cancels the matcher) with its
// own lock left.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/RequestQueueBase.h"
#include "engine/RequestWorker.h"
#include "engine/WorkerFactory.h"
#include "traffic/tmc/DataReadyListener.h"

class BlockCache;
class LockFactory;
class Lockable;
class MapFilesInfo;
class TmcLocationMatcher;
class TmcLocationRequest;

class TmcLocationResolver : public RequestQueueBase, public RequestWorker, public DataReadyListener {
 public:
  TmcLocationResolver(const MapFilesInfo* mapFiles, LockFactory* lockFactory, BlockCache* cache);
  ~TmcLocationResolver() override;
  TmcLocationResolver(const TmcLocationResolver&) = delete;
  TmcLocationResolver& operator=(const TmcLocationResolver&) = delete;

  // The worker that runs this task; owned from here on.
  void SetWorker(WorkerHandle* worker) { worker_.reset(worker); }
  WorkerHandle* GetWorker() const { return worker_.get(); }
  // Makes the two locks, starts the matcher and the worker. False when a service is missing.
  bool Start();
  // Stops and deletes the worker, hands every request still held back to its sender once (the
  // active and the aborted one as aborted, a pending one as dropped), stops the matcher and
  // deletes the locks. Safe to call more than once.
  void Stop();
  bool IsStarted() const { return started_; }
  Lockable* GetMatcherLock() const { return matcherLock_.get(); }

  // One step of work on the active request; true when the worker should step again at once.
  bool Handle(QueuedRequest* request) override;
  // Map data the matcher waited for has arrived: wakes the worker.
  void OnDataReady() override;

  // The scheduler's listeners.
  void OnActivated(QueuedRequest* request) override;
  void OnCompleted(QueuedRequest* request) override;
  void OnAborted(QueuedRequest* request) override;
  void OnDropped(QueuedRequest* request) override;

 protected:
  // One matcher step on the request (TmcLocationMatcher's answers); called with the matcher lock
  // held.
  virtual int MatchStep(TmcLocationRequest* request);

 private:
  // Tells the client of a record dealt with (status 0 located, 1 to 5 failed) and moves on to the
  // next record, or aborts the request for a status of 6 or more. True when there is more to do.
  bool Report(TmcLocationRequest* request, std::int32_t status);
  // The cursor to the next record, or the request done at the end of the list.
  static bool NextRecord(TmcLocationRequest* request);

  LockFactory* lockFactory_;
  std::unique_ptr<TmcLocationMatcher> matcher_;
  std::unique_ptr<WorkerHandle> worker_;
  std::unique_ptr<Lockable> matcherLock_;
  std::unique_ptr<Lockable> schedulerLock_;
  bool started_ = false;
};
