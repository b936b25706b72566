// A shared pointer with a heap-allocated reference count changed by interlocked operations.
#pragma once

#include <atomic>

// Copies share one count kept beside the object, and the last Release deletes both. A pointer made
// from a raw object starts its own count at 1, so wrap an object once and copy from there. A null
// pointer has no count.
template <class T>
class UtSmartPtr {
 public:
  UtSmartPtr() = default;
  explicit UtSmartPtr(T* object) : object_(object), count_(object ? new std::atomic<long>(1) : nullptr) {}
  UtSmartPtr(const UtSmartPtr& other) : object_(other.object_), count_(other.count_) {
    if (count_) count_->fetch_add(1);
  }
  UtSmartPtr& operator=(const UtSmartPtr& other) {
    if (this != &other) {
      // The copy takes its reference first; after Swap it holds the old object and releases it at
      // the end of the block.
      UtSmartPtr copy(other);
      Swap(copy);
    }
    return *this;
  }
  ~UtSmartPtr() { Release(); }

  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  long UseCount() const { return count_ ? count_->load() : 0; }

 private:
  void Swap(UtSmartPtr& other) {
    T* object = object_;
    object_ = other.object_;
    other.object_ = object;
    std::atomic<long>* count = count_;
    count_ = other.count_;
    other.count_ = count;
  }
  void Release() {
    // fetch_sub returns the former value, so 1 marks the last owner.
    if (count_ && count_->fetch_sub(1) == 1) {
      delete object_;
      delete count_;
    }
    object_ = nullptr;
    count_ = nullptr;
  }

  T* object_ = nullptr;
  std::atomic<long>* count_ = nullptr;
};
