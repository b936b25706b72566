// Places RDS-TMC locations on the map for the traffic sources. It runs on a worker of its own; the
// location matching itself comes with the TMC decoding, so the worker has nothing to do yet and
// sleeps until woken.
#pragma once

#include <memory>

#include "engine/WorkerFactory.h"

class BlockCache;
class LockFactory;
class Lockable;
class MapFilesInfo;

class TmcLocationResolver : public WorkerTask {
 public:
  TmcLocationResolver(const MapFilesInfo* mapFiles, LockFactory* lockFactory, BlockCache* cache)
      : mapFiles_(mapFiles), lockFactory_(lockFactory), cache_(cache) {}
  ~TmcLocationResolver() override;
  TmcLocationResolver(const TmcLocationResolver&) = delete;
  TmcLocationResolver& operator=(const TmcLocationResolver&) = delete;

  // The worker that runs this task; owned from here on.
  void SetWorker(WorkerHandle* worker) { worker_.reset(worker); }
  WorkerHandle* GetWorker() const { return worker_.get(); }
  // Takes the two locks, binds the map data and starts the worker. False when a service is missing.
  bool Start();
  // Stops and deletes the worker and lets go of the map data. Safe to call more than once.
  void Stop();
  bool IsStarted() const { return started_; }

  bool Step() override { return false; }

 private:
  const MapFilesInfo* mapFiles_;
  LockFactory* lockFactory_;
  BlockCache* cache_;
  std::unique_ptr<WorkerHandle> worker_;
  std::unique_ptr<Lockable> requestLock_;
  std::unique_ptr<Lockable> matchLock_;
  const MapFilesInfo* boundFiles_ = nullptr;
  BlockCache* boundCache_ = nullptr;
  bool started_ = false;
};
