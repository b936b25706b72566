// A worker factory around the host's that knows when the engine has nothing left to do: each
// worker it makes records whether a step runs, whether a wake waits for the next step and whether
// the last step asked for another. A replay hands in one fix and waits until every worker is idle
// before the next, so that each fix meets the engine in the same state however fast the machine.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/WorkerFactory.h"

class IdleWatchWorkers : public WorkerFactory {
 public:
  explicit IdleWatchWorkers(WorkerFactory* inner) : inner_(inner) {}
  ~IdleWatchWorkers() override;
  IdleWatchWorkers(const IdleWatchWorkers&) = delete;
  IdleWatchWorkers& operator=(const IdleWatchWorkers&) = delete;

  WorkerHandle* CreateWorker(WorkerTask* task) override;

  // No worker steps, none has a wake waiting and none asked to step again; a worker that waits
  // for a wake inside its step, or paused itself until the next wake, counts as idle.
  bool IsIdle() const;
  // Waits in real time until IsIdle has held for a few polls in a row; false after timeoutMs.
  bool WaitIdle(std::uint32_t timeoutMs) const;
  // Workers made so far and alive.
  int Count() const;

  struct State {
    std::atomic<bool> running{false};
    std::atomic<bool> inStep{false};
    std::atomic<bool> waiting{false};
    std::atomic<bool> wakePending{false};
    std::atomic<bool> wantsMore{false};
    std::atomic<bool> paused{false};  // paused itself until the next wake
    std::atomic<bool> alive{true};
  };

 private:
  WorkerFactory* inner_;
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<State>> states_;
};
