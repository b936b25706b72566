// The engine's lock interfaces. The engine never creates an operating-system lock itself: every
// lock comes from the host's LockFactory and is only reached through these interfaces.
#pragma once

// A mutual-exclusion lock of the host. The host's locks are recursive for the holding thread;
// every Lock is paired with one Unlock. The results are ignored by the engine.
class Lockable {
 public:
  virtual ~Lockable() = default;
  virtual int Lock() = 0;
  virtual int Unlock() = 0;
};

// A reader/writer lock of the host: many shared holders or one exclusive holder. Shared holds
// nest on one thread, and a thread that holds it exclusively may also take it shared.
class RwLock {
 public:
  virtual ~RwLock() = default;
  virtual int LockShared() = 0;
  virtual int LockExclusive() = 0;
  virtual int UnlockShared() = 0;
  virtual int UnlockExclusive() = 0;
};
