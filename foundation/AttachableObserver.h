// The listener of an Observable: it learns that the data changed through Update and reads what
// changed from the observable it is attached to.
#pragma once

class Observable;

class AttachableObserver {
 public:
  virtual ~AttachableObserver() = default;
  // Called inside the observable's lock, on the thread that notifies; no drawing here: copy what
  // is needed or post an event to oneself.
  virtual void Update() = 0;

  // The observable this observer is attached to; null while detached.
  Observable* GetSource() const { return source_; }

 private:
  friend class Observable;  // Attach and Detach write the source, nobody else
  Observable* source_ = nullptr;
};
