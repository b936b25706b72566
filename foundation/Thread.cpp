#include "foundation/Thread.h"

#include "foundation/Runnable.h"
#include "platform/Sync.h"
#include "platform/Threads.h"

Thread::Thread(Runnable* body) : body_(body) {}

Thread::~Thread() {
  Stop();
  if (stoppedEvent_ != nullptr) ce::CloseHandle(stoppedEvent_);
}

void Thread::Start() {
  if (stoppedEvent_ == nullptr) stoppedEvent_ = ce::CreateEvent(nullptr, ce::TRUE, ce::FALSE, nullptr);
  running_ = 1;
  resumeEvent_ = ce::CreateEvent(nullptr, ce::TRUE, ce::FALSE, nullptr);
  // Set: no pause is requested yet.
  pausedEvent_ = ce::CreateEvent(nullptr, ce::TRUE, ce::TRUE, nullptr);
  wakeEvent_ = ce::CreateEvent(nullptr, ce::TRUE, ce::FALSE, nullptr);
  idLock_ = new CriticalSection;
  ce::DWORD id = 0;
  thread_ = ce::CreateThread(nullptr, 0, &Thread::Run, this, 0, &id);
  SetPriority(priority_);
  SetThreadId(id);
}

ce::DWORD Thread::Run(void* self) {
  auto* thread = static_cast<Thread*>(self);
  Runnable* body = thread->body_;
  // Known before the first step, so that a step that pauses its own thread is recognised even
  // when Start has not yet stored the id.
  thread->SetThreadId(ce::GetCurrentThreadId());
  thread->workerId_ = ce::GetCurrentThreadId();
  // Likewise the priority, so that the body starts at the priority it was given.
  ce::SetThreadPriority(ce::GetCurrentThread(), thread->priority_);
  ce::ResetEvent(thread->wakeEvent_);
  body->OnThreadStart();
  while (thread->running_) {
    if (thread->pauseRequested_) {
      body->OnPaused();
      thread->Park();
    } else {
      thread->resumed_ = 0;
      body->Step(thread);
    }
  }
  body->OnThreadExit();
  return 0;
}

void Thread::Stop() {
  // On the worker itself (from its step) the thread cannot wait for its own end: it is asked to
  // stop and ends after the step; the next Stop from another thread, at the latest the
  // destructor's, joins it.
  if (ce::GetCurrentThreadId() == workerId_.load()) {
    RequestStop();
    return;
  }
  ce::HANDLE stopped = nullptr;
  {
    LockGuard guard(&stateLock_);
    if (thread_ == nullptr) {
      return;
    }
    if (stopping_) {
      // Another thread is joining the worker and closes the handles: this Stop returns with it.
      stopped = stoppedEvent_;
    } else {
      stopping_ = true;
      ce::ResetEvent(stoppedEvent_);
    }
  }
  if (stopped != nullptr) {
    ce::WaitForSingleObject(stopped, ce::INFINITE);
    return;
  }
  RequestStop();
  ce::WaitForSingleObject(thread_, ce::INFINITE);
  workerId_ = 0;
  ce::CloseHandle(thread_);
  for (ce::HANDLE* handle : {&resumeEvent_, &pausedEvent_, &wakeEvent_}) {
    ce::CloseHandle(*handle);
    *handle = nullptr;
  }
  delete idLock_;
  idLock_ = nullptr;
  LockGuard guard(&stateLock_);
  thread_ = nullptr;
  stopping_ = false;
  ce::SetEvent(stoppedEvent_);
}

void Thread::RequestStop() {
  {
    LockGuard guard(&stateLock_);
    if (!running_) {
      return;  // asked already (by the worker's own step)
    }
    pauseRequested_ = 0;
    resumed_ = 0;
    running_ = 0;
    // A Pause still waiting has nothing left to wait for.
    ce::SetEvent(pausedEvent_);
  }
  body_->OnStopRequest();
  ce::SetEvent(resumeEvent_);
  Wake();
}

void Thread::Park() {
  stateLock_.Enter();
  // A Pause that came after a Resume but before this worker left its wait has reset the resume
  // event again: the worker stays parked for it.
  while (pauseRequested_ && running_) {
    parked_ = true;
    ce::SetEvent(pausedEvent_);
    stateLock_.Leave();
    ce::WaitForSingleObject(resumeEvent_, ce::INFINITE);
    stateLock_.Enter();
  }
  parked_ = false;
  stateLock_.Leave();
}

void Thread::SetPauseRequest() {
  ce::ResetEvent(resumeEvent_);
  if (!parked_) ce::ResetEvent(pausedEvent_);
  pauseRequested_ = 1;
}

void Thread::ClearPauseRequest() {
  pauseRequested_ = 0;
  ce::SetEvent(pausedEvent_);
}

void Thread::Pause() {
  bool requested = false;
  {
    LockGuard guard(&stateLock_);
    if (!running_) {
      return;
    }
    if (!pauseRequested_) {
      SetPauseRequest();
      resumed_ = 0;
      requested = true;
    }
  }
  if (requested) {
    body_->OnPauseRequest();
  }
  if (ce::GetCurrentThreadId() == GetThreadId()) {
    return;  // the worker parks at its next loop turn
  }
  Wake();
  for (;;) {
    {
      LockGuard guard(&stateLock_);
      if (parked_ || !pauseRequested_ || !running_) {
        return;
      }
    }
    ce::WaitForSingleObject(pausedEvent_, ce::INFINITE);
  }
}

void Thread::Resume() {
  LockGuard guard(&stateLock_);
  ClearPauseRequest();
  resumed_ = 1;
  ce::SetEvent(resumeEvent_);
}

void Thread::RequestPause(bool pause) {
  LockGuard guard(&stateLock_);
  if (pause && !resumed_) {
    if (!pauseRequested_) SetPauseRequest();
  } else if (pauseRequested_) {
    ClearPauseRequest();
  }
}

void Thread::Wake() {
  body_->OnWake();
  ce::SetEvent(wakeEvent_);
}

void Thread::WaitForWake(ce::DWORD milliseconds) {
  if (running_ && !pauseRequested_) {
    ce::WaitForSingleObject(wakeEvent_, milliseconds);
  }
  ce::ResetEvent(wakeEvent_);
}

void Thread::SetPriority(int priority) {
  priority_ = priority;
  if (thread_ != nullptr) {
    ce::SetThreadPriority(thread_, priority);
  }
}

ce::DWORD Thread::GetThreadId() {
  if (idLock_ == nullptr) {
    return threadId_;
  }
  LockGuard guard(idLock_);
  return threadId_;
}

void Thread::SetThreadId(ce::DWORD id) {
  if (idLock_ == nullptr) {
    threadId_ = id;
    return;
  }
  LockGuard guard(idLock_);
  threadId_ = id;
}
