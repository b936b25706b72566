/*
 * Drives a request queue from a worker thread that Start creates on first use and later restarts
 * or resumes. Step moves the connection through its states and sleeps on the wake event between
 * requests. A stop request sets roundEnding_ and the event, so Step leaves its loop, shuts the
 * connection down and clears the flag for the next round.
 */
#include "app/OnlineServiceClient.h"

#include "foundation/Thread.h"
#include "platform/Sync.h"
#include "platform/Threads.h"

OnlineServiceClient::OnlineServiceClient(StreamReader* source)
    : HttpRequestQueue(source), wake_(ce::CreateEvent(nullptr, ce::FALSE, ce::FALSE, nullptr)) {}

OnlineServiceClient::~OnlineServiceClient() {
  // The worker waits on the event, so it has to be gone before the handle is closed.
  Stop();
  ce::CloseHandle(wake_);
}

void OnlineServiceClient::Pause() {
  Thread* thread = nullptr;
  {
    LockGuard guard(&queueLock_);
    thread = thread_;
  }
  // Called outside the queue lock, because the worker needs that lock in IsStopping to reach the
  // end of its round.
  if (thread != nullptr) thread->Pause();
}

void OnlineServiceClient::Stop() {
  Thread* thread = nullptr;
  {
    LockGuard guard(&queueLock_);
    thread = thread_;
  }
  if (thread == nullptr) return;
  thread->Stop();
  {
    LockGuard guard(&queueLock_);
    thread_ = nullptr;
  }
  delete thread;
}

void OnlineServiceClient::Wake() { ce::SetEvent(wake_); }

void OnlineServiceClient::OnWake() { ce::SetEvent(wake_); }

bool OnlineServiceClient::IsStopping() {
  LockGuard guard(&queueLock_);
  return thread_ == nullptr || !thread_->IsRunning() || thread_->IsPaused() || roundEnding_;
}

void OnlineServiceClient::Start() {
  LockGuard guard(&queueLock_);
  if (thread_ == nullptr) {
    thread_ = new Thread(this);
    thread_->Start();
  } else if (!thread_->IsRunning()) {
    thread_->Start();
  } else {
    thread_->Resume();
  }
}

void OnlineServiceClient::OnStopRequest() {
  // Set before the event, so that a woken worker already finds its round ending.
  roundEnding_ = true;
  Thread* thread = nullptr;
  {
    LockGuard guard(&queueLock_);
    thread = thread_;
    // Asked from a callback on the worker, nothing blocks: the steps see the request and stop.
    const bool onWorker = thread != nullptr && thread->GetThreadId() == ce::GetCurrentThreadId();
    if (onWorker) {
      ce::SetEvent(wake_);
      return;
    }
    socket_.SetTimeout(0);
  }
  // Ends a blocked connect or read at once.
  socket_.Close();
  ce::SetEvent(wake_);
}

void OnlineServiceClient::Step(Thread* thread) {
  while (thread->IsRunning() && !IsStopping()) {
    const int state = GetState();
    if (state == kClosed || state == kCancelled) SetState(kResolving);
    if (IsStopping()) break;
    // Requests queued behind one that failed go out at once rather than at some later wake.
    if (!(GetState() == kClosed && HasQueued())) ce::WaitForSingleObject(wake_, ce::INFINITE);
    if (GetState() == kIdle) SetState(kSending);
  }
  // The flag is cleared after Shutdown, so IsStopping stays true while the connection is being
  // closed.
  Shutdown();
  roundEnding_ = false;
}
