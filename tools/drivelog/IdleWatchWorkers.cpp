#include "tools/drivelog/IdleWatchWorkers.h"

#include <chrono>
#include <thread>

namespace {

using State = IdleWatchWorkers::State;

// Steps the engine's task and records that it does.
class WatchedTask : public WorkerTask {
 public:
  WatchedTask(WorkerTask* task, std::shared_ptr<State> state) : task_(task), state_(std::move(state)) {}
  bool Step() override {
    // The step shows first: a watcher that saw the wake taken before the step began would find
    // the worker idle, and a worker held up there (a busy machine takes the processor away for
    // milliseconds) would then run its step after the replay had gone on to the next fix.
    state_->inStep.store(true);
    state_->wakePending.store(false);
    // Only a pause asked for during this step sends the worker to sleep after it.
    state_->paused.store(false);
    const bool more = task_->Step();
    state_->wantsMore.store(more);
    state_->inStep.store(false);
    return more;
  }

 private:
  WorkerTask* task_;
  std::shared_ptr<State> state_;
};

class WatchedWorker : public WorkerHandle {
 public:
  WatchedWorker(WorkerTask* task, std::shared_ptr<State> state, WorkerFactory* inner)
      : task_(task, state), state_(std::move(state)), inner_(inner->CreateWorker(&task_)) {}
  ~WatchedWorker() override {
    delete inner_;
    state_->running.store(false);
    state_->alive.store(false);
  }
  bool Valid() const { return inner_ != nullptr; }
  bool Start() override {
    state_->running.store(true);
    const bool started = inner_->Start();
    if (!started) state_->running.store(false);
    return started;
  }
  bool Stop() override {
    const bool stopped = inner_->Stop();
    state_->running.store(false);
    return stopped;
  }
  void Pause() override {
    state_->paused.store(true);
    inner_->Pause();
  }
  void Wake() override {
    state_->wakePending.store(true);
    state_->paused.store(false);
    inner_->Wake();
  }
  void WaitForWake(unsigned int milliseconds) override {
    state_->waiting.store(true);
    inner_->WaitForWake(milliseconds);
    state_->waiting.store(false);
  }
  void SetPriority(int level) override { inner_->SetPriority(level); }

 private:
  WatchedTask task_;
  std::shared_ptr<State> state_;
  WorkerHandle* inner_;
};

bool Idle(const State& s) {
  if (!s.alive.load() || !s.running.load()) return true;
  if (s.inStep.load()) return s.waiting.load() && !s.wakePending.load();
  // A worker that paused itself (the map render engine between requests) asks to step again but
  // sleeps until it is woken.
  return !s.wakePending.load() && (!s.wantsMore.load() || s.paused.load());
}

}  // namespace

IdleWatchWorkers::~IdleWatchWorkers() = default;

WorkerHandle* IdleWatchWorkers::CreateWorker(WorkerTask* task) {
  auto state = std::make_shared<State>();
  auto* worker = new WatchedWorker(task, state, inner_);
  if (!worker->Valid()) {
    delete worker;
    return nullptr;
  }
  std::lock_guard<std::mutex> hold(mutex_);
  states_.push_back(std::move(state));
  return worker;
}

bool IdleWatchWorkers::IsIdle() const {
  std::lock_guard<std::mutex> hold(mutex_);
  for (const auto& state : states_) {
    if (!Idle(*state)) return false;
  }
  return true;
}

bool IdleWatchWorkers::WaitIdle(std::uint32_t timeoutMs) const {
  // A hand-over from one worker to the next wakes the next before the first ends its step, so a
  // few idle polls in a row mean that the chain has ended.
  constexpr int kQuietPolls = 3;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int quiet = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    quiet = IsIdle() ? quiet + 1 : 0;
    if (quiet >= kQuietPolls) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return false;
}

int IdleWatchWorkers::Count() const {
  std::lock_guard<std::mutex> hold(mutex_);
  int count = 0;
  for (const auto& state : states_) count += state->alive.load() ? 1 : 0;
  return count;
}
