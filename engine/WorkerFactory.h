// Worker threads of the host. A background component of the engine implements WorkerTask; the
// host's worker calls Step over and over and sleeps whenever Step answers false, until Wake.
#pragma once

class WorkerTask {
 public:
  virtual ~WorkerTask() = default;
  // One step of the component's work. False: nothing more to do until someone calls Wake.
  virtual bool Step() = 0;
};

class WorkerHandle {
 public:
  virtual ~WorkerHandle() = default;
  // Starts the thread; false when the thread object could not be made.
  virtual bool Start() = 0;
  // Stops the thread and waits for its end. Must not be called on the worker itself.
  virtual bool Stop() = 0;
  // Lets the worker sleep after its current step (the worker also does this itself whenever
  // Step answers false). A Wake that arrives during the step wins over this request.
  virtual void Pause() = 0;
  // Resumes a sleeping worker. A Wake is never lost: one that arrives while a step runs makes the
  // worker step again even when that step answers false.
  virtual void Wake() = 0;
  // Sleeps on the calling worker for at most the given time or until Wake.
  virtual void WaitForWake(unsigned int milliseconds) = 0;
  // The engine's priority level (0 to 15; a handle starts at 8), mapped onto the thread scale.
  virtual void SetPriority(int level) = 0;
};

class WorkerFactory {
 public:
  virtual ~WorkerFactory() = default;
  // A new handle owning a thread (not started) that runs the task; owned by the caller.
  virtual WorkerHandle* CreateWorker(WorkerTask* task) = 0;
};

// The host's thread priority (0 highest to 7 lowest, 3 normal) for an engine priority level:
// 0 -> 0, 1 and 2 -> 1, 3 -> 2, 8 -> 4, 9 to 11 -> 5, 15 -> 7, every other level -> 3.
constexpr int WorkerThreadPriority(int level) {
  switch (level) {
    case 0: return 0;
    case 1:
    case 2: return 1;
    case 3: return 2;
    case 8: return 4;
    case 9:
    case 10:
    case 11: return 5;
    case 15: return 7;
    default: return 3;
  }
}
