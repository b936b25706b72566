/*
 * Forwards the engine's worker calls to an owned Thread, which calls Step on this object to run
 * the task. If the Thread could not be allocated, Start and Stop answer false and the other calls
 * do nothing beyond storing the level.
 */
#include "app/EngineWorker.h"

#include <new>

EngineWorker::EngineWorker(WorkerTask* task) : task_(task), thread_(new (std::nothrow) Thread(this)) {
  // level_ already holds its default of 8 here, since members are initialized before the body
  // runs.
  if (thread_ != nullptr) thread_->SetPriority(WorkerThreadPriority(level_));
}

EngineWorker::~EngineWorker() { delete thread_; }

bool EngineWorker::Start() {
  if (thread_ == nullptr) return false;
  thread_->Start();
  return true;
}

bool EngineWorker::Stop() {
  if (thread_ == nullptr) return false;
  thread_->Stop();
  return true;
}

void EngineWorker::Pause() {
  if (thread_ != nullptr) thread_->RequestPause(true);
}

void EngineWorker::Wake() {
  if (thread_ != nullptr) thread_->Resume();
}

void EngineWorker::WaitForWake(unsigned int milliseconds) {
  if (thread_ != nullptr) thread_->WaitForWake(milliseconds);
}

void EngineWorker::SetPriority(int level) {
  level_ = level;
  if (thread_ != nullptr) thread_->SetPriority(WorkerThreadPriority(level));
}

void EngineWorker::Step(Thread* thread) {
  // A missing task counts as no more work, so the thread pauses instead of spinning.
  const bool more = task_ != nullptr && task_->Step();
  if (!more) thread->RequestPause(true);
}

WorkerHandle* WorkerFactoryAdapter::CreateWorker(WorkerTask* task) { return new (std::nothrow) EngineWorker(task); }
