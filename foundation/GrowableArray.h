// The growable arrays of the container family (pointers, 4-byte values, 16-bit values, bytes). All
// grow by the same rule: by the array's grow step, or without one by an eighth of the elements in
// use, at least 4 and at most 1024, and never to less than the requested size. Shrinking keeps the
// storage, except a resize to 0, which frees it. New elements are zero unless the instance says
// otherwise (Init).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <type_traits>

#include "foundation/ContainerBase.h"

// New elements are all-zero bytes (null pointers, 0 values).
template <typename T>
struct ZeroInit {
  static void Construct(T* first, int count) { std::memset(static_cast<void*>(first), 0, sizeof(T) * static_cast<std::size_t>(count)); }
};

template <typename T, typename Init = ZeroInit<T>>
class GrowableArray : public ContainerBase {
  static_assert(std::is_trivially_copyable_v<T>, "elements are moved byte-wise");

 public:
  explicit GrowableArray(std::uintptr_t context = 0) : ContainerBase(context) {}
  GrowableArray(const GrowableArray& other) : ContainerBase(other.context_) { Assign(other); }
  GrowableArray& operator=(const GrowableArray& other) {
    Assign(other);
    return *this;
  }
  ~GrowableArray() override { std::free(data_); }

  // Resizes to newSize; growBy other than -1 becomes the array's grow step first.
  void SetSize(int newSize, int growBy = -1) {
    if (growBy != -1) growBy_ = growBy;
    newSize = std::max(newSize, 0);
    int wanted;
    if (newSize == 0) {
      wanted = 0;
    } else if (data_ == nullptr) {
      wanted = newSize;
    } else if (newSize <= capacity_) {
      wanted = capacity_;
    } else {
      const int step = growBy_ != 0 ? growBy_ : std::clamp(size_ / 8, 4, 1024);
      wanted = std::max(capacity_ + step, newSize);
    }
    Reallocate(newSize, -1, wanted);
  }

  // Size newSize (-1 keeps the size) in storage of max(capacity, newSize) elements; the storage is
  // replaced only when that capacity differs from the current one.
  void Reallocate(int newSize, int growBy, int capacity) {
    if (growBy != -1) growBy_ = growBy;
    if (newSize < 0) newSize = size_;
    const int newCapacity = std::max(capacity, newSize);
    if (newCapacity != capacity_) {
      T* storage = nullptr;
      if (newCapacity > 0) {
        storage = static_cast<T*>(std::malloc(sizeof(T) * static_cast<std::size_t>(newCapacity)));
        const int kept = std::min(size_, newSize);
        if (kept > 0) std::memcpy(static_cast<void*>(storage), data_, sizeof(T) * static_cast<std::size_t>(kept));
      }
      std::free(data_);
      data_ = storage;
      capacity_ = newCapacity;
    }
    if (newSize > size_) Init::Construct(data_ + size_, newSize - size_);
    size_ = newSize;
  }

  // The value may be an element of this array: it is copied before growing can free the storage.
  void SetAtGrow(int index, const T& value) {
    const T copy = value;
    if (index >= size_) SetSize(index + 1, -1);
    data_[index] = copy;
  }
  int Add(const T& value) {
    const int index = size_;
    SetAtGrow(index, value);
    return index;
  }
  // Appends every element of another array.
  void Append(const GrowableArray& other) {
    const int start = size_;
    const int count = other.size_;
    if (count == 0) return;
    SetSize(start + count, -1);
    std::memmove(static_cast<void*>(data_ + start), other.data_, sizeof(T) * static_cast<std::size_t>(count));
  }
  // Makes this array a copy of another: its size and its elements.
  void Assign(const GrowableArray& other) {
    if (&other == this) return;
    SetSize(other.size_, -1);
    if (size_ > 0) std::memcpy(static_cast<void*>(data_), other.data_, sizeof(T) * static_cast<std::size_t>(size_));
  }
  // The value may be an element of this array, even one that the insertion moves.
  void InsertAt(int index, const T& value) {
    const T copy = value;
    if (index >= size_) {
      SetAtGrow(index, copy);
      return;
    }
    SetSize(size_ + 1, -1);
    std::memmove(static_cast<void*>(data_ + index + 1), data_ + index, sizeof(T) * static_cast<std::size_t>(size_ - 1 - index));
    data_[index] = copy;
  }
  void RemoveAt(int index, int count = 1) {
    if (index < 0 || count <= 0 || index >= size_) return;
    count = std::min(count, size_ - index);
    std::memmove(static_cast<void*>(data_ + index), data_ + index + count,
                 sizeof(T) * static_cast<std::size_t>(size_ - index - count));
    size_ -= count;
  }
  void RemoveAll() { SetSize(0, -1); }

  // Index of value at or after start, -1 when absent (also when start is not below the size).
  int Find(const T& value, int start = 0) const {
    for (int i = std::max(start, 0); i < size_; ++i) {
      if (data_[i] == value) return i;
    }
    return -1;
  }
  // Sorts ascending and removes adjacent duplicates.
  void SortUnique() {
    std::sort(data_, data_ + size_);
    size_ = static_cast<int>(std::unique(data_, data_ + size_) - data_);
  }

  // No bounds checks: the caller keeps 0 <= index < size.
  T* ElementAt(int index) { return data_ + index; }
  const T* ElementAt(int index) const { return data_ + index; }
  T GetAt(int index) const { return data_[index]; }
  void SetAt(int index, const T& value) { data_[index] = value; }
  T& operator[](int index) { return data_[index]; }
  const T& operator[](int index) const { return data_[index]; }

  int GetSize() const { return size_; }
  int GetCapacity() const { return capacity_; }
  int GetGrowBy() const { return growBy_; }
  T* GetData() { return data_; }
  const T* GetData() const { return data_; }

 private:
  T* data_ = nullptr;
  int size_ = 0;
  int capacity_ = 0;
  int growBy_ = 0;
};

template <typename T>
bool operator==(const GrowableArray<T>& a, const GrowableArray<T>& b) {
  if (a.GetSize() != b.GetSize()) return false;
  for (int i = 0; i < a.GetSize(); ++i) {
    if (!(a[i] == b[i])) return false;
  }
  return true;
}

template <typename T>
std::ostream& operator<<(std::ostream& os, const GrowableArray<T>& array) {
  os << '{';
  for (int i = 0; i < array.GetSize(); ++i) os << (i ? ", " : "") << +array[i];
  return os << '}';
}

using PtrArray = GrowableArray<void*>;
using IntArray = GrowableArray<std::int32_t>;
using UIntArray = GrowableArray<std::uint32_t>;
using IdList = UIntArray;  // 32-bit ids (link ids use the top bits)
using WordArray = GrowableArray<std::uint16_t>;
using ByteArray = GrowableArray<std::uint8_t>;
using SmallByteArray = ByteArray;

extern template class GrowableArray<void*>;
extern template class GrowableArray<std::int32_t>;
extern template class GrowableArray<std::uint32_t>;
extern template class GrowableArray<std::uint16_t>;
extern template class GrowableArray<std::uint8_t>;
