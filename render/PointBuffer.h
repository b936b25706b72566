// A heap array of points that only ever grows; the renderer keeps two and reuses them from frame
// to frame.
#pragma once

#include <algorithm>
#include <memory>
#include <new>

template <typename Point>
class PointBuffer {
 public:
  explicit PointBuffer(int capacity = 0) { EnsureCapacity(capacity); }

  // Makes room for n entries: a new zeroed array holding the old entries when the capacity is
  // smaller. False when memory is short (the old buffer stays).
  bool EnsureCapacity(int n) {
    if (n <= capacity_) return true;
    std::unique_ptr<Point[]> grown(new (std::nothrow) Point[static_cast<std::size_t>(n)]());
    if (!grown) return false;
    std::copy(data_.get(), data_.get() + capacity_, grown.get());
    data_ = std::move(grown);
    capacity_ = n;
    return true;
  }

  Point* Data() { return data_.get(); }
  const Point* Data() const { return data_.get(); }
  Point& operator[](int i) { return data_[static_cast<std::size_t>(i)]; }
  const Point& operator[](int i) const { return data_[static_cast<std::size_t>(i)]; }
  int Capacity() const { return capacity_; }

 private:
  std::unique_ptr<Point[]> data_;
  int capacity_ = 0;
};
