/*
 * A mutex guards the worker's flags and wake count, and one condition variable serves both the
 * stepping thread and those waiting on it, so signals go to all. Start launches the loop in Run,
 * which steps the task until paused or stopped; Stop ends it after the current step. The tick
 * source reads the steady clock.
 */
#include "TestHost.h"

#include <chrono>

bool TestWorker::Start() {
  std::lock_guard<std::mutex> hold(mutex_);
  if (running_) return false;
  running_ = true;
  stopping_ = false;
  paused_ = false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

bool TestWorker::Stop() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (!running_) return false;
    stopping_ = true;
  }
  cv_.notify_all();
  // Joined with the mutex released, because Run must take it to see stopping_ and leave.
  thread_.join();
  std::lock_guard<std::mutex> hold(mutex_);
  running_ = false;
  return true;
}

void TestWorker::Pause() {
  std::lock_guard<std::mutex> hold(mutex_);
  paused_ = true;
}

void TestWorker::Wake() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    ++wakes_;
    paused_ = false;
  }
  cv_.notify_all();
}

void TestWorker::WaitForWake(unsigned int milliseconds) {
  std::unique_lock<std::mutex> hold(mutex_);
  // Only wakes after this point end the wait early; earlier ones are already in the count.
  const std::uint64_t seen = wakes_;
  cv_.wait_for(hold, std::chrono::milliseconds(milliseconds), [&] { return stopping_ || wakes_ != seen; });
}

bool TestWorker::WaitUntilIdle(unsigned int milliseconds) {
  std::unique_lock<std::mutex> hold(mutex_);
  return cv_.wait_for(hold, std::chrono::milliseconds(milliseconds), [&] { return paused_ && !inStep_; });
}

void TestWorker::Run() {
  std::unique_lock<std::mutex> hold(mutex_);
  for (;;) {
    cv_.wait(hold, [&] { return stopping_ || !paused_; });
    if (stopping_) break;
    const std::uint64_t seen = wakes_;
    inStep_ = true;
    // The step runs unlocked so that the task can call Pause or Wake, which take this
    // non-recursive mutex.
    hold.unlock();
    const bool more = task_->Step();
    ++steps;
    hold.lock();
    inStep_ = false;
    if (!more) paused_ = true;
    // A wake that arrived during the step wins over the pause.
    if (wakes_ != seen) paused_ = false;
    cv_.notify_all();
  }
}

std::uint32_t TestTickSource::GetTickCount() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
