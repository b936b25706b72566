// The engine's worker threads: each EngineWorker owns a Thread whose body steps the engine task
// and requests a pause of its own thread whenever the step answers false. A Wake (Thread::Resume)
// that arrives during a step wins over that pause request, so no wake is lost.
#pragma once

#include "engine/WorkerFactory.h"
#include "foundation/Runnable.h"
#include "foundation/Thread.h"

class EngineWorker : public WorkerHandle, public Runnable {
 public:
  explicit EngineWorker(WorkerTask* task);
  ~EngineWorker() override;
  EngineWorker(const EngineWorker&) = delete;
  EngineWorker& operator=(const EngineWorker&) = delete;

  // WorkerHandle
  bool Start() override;
  bool Stop() override;
  void Pause() override;
  void Wake() override;
  void WaitForWake(unsigned int milliseconds) override;
  void SetPriority(int level) override;

  // Runnable
  void Step(Thread* thread) override;

  int GetLevel() const { return level_; }
  Thread* GetThread() const { return thread_; }

 private:
  WorkerTask* task_;
  Thread* thread_;
  int level_ = 8;
};

class WorkerFactoryAdapter : public WorkerFactory {
 public:
  WorkerHandle* CreateWorker(WorkerTask* task) override;
};
