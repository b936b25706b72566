// An object whose every user takes one lock that the owner hands it. The object never takes the
// lock itself; it only keeps it for its users.
#pragma once

class Lockable;

class LockableOwner {
 public:
  virtual ~LockableOwner() = default;
  // Null clears it.
  virtual void SetLockable(Lockable* lock) { lockable = lock; }
  virtual Lockable* GetLockable() const { return lockable; }

  Lockable* lockable = nullptr;  // not owned
};
