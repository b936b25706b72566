// Writes pixels of one colour into a device context's bitmap, limited to what the device context
// may draw (bitmap, surface area, visible region and clip region).
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/gdi/GdiObjects.h"

namespace ce::gdi {

class Painter {
 public:
  explicit Painter(const DeviceContext& dc);

  bool Valid() const { return bitmap_ != nullptr; }
  Bitmap& Target() { return *bitmap_; }
  // The drawable part in surface coordinates, and its bounds in the device context's coordinates
  // (rasterisers stop at these bounds, whatever the coordinates they are given).
  const Region& Drawable() const { return drawable_; }
  RECT Bounds() const { return bounds_; }
  POINT Origin() const { return origin_; }

  void SetColour(COLORREF colour);
  void Span(int y, int x1, int x2);  // device context coordinates, x1..x2 inclusive
  void Pixel(int x, int y) { Span(y, x, x); }
  bool Contains(int x, int y) const { return drawable_.Contains(x + origin_.x, y + origin_.y); }

 private:
  Bitmap* bitmap_ = nullptr;
  std::shared_ptr<Bitmap> keep_;
  // A surface device context draws into the screen's surface, which the display thread reads:
  // its pixels are written under the bitmap's pixel lock for as long as the painter lives.
  std::unique_lock<std::recursive_mutex> pixels_;
  Region drawable_;
  RECT bounds_{0, 0, 0, 0};
  POINT origin_{0, 0};
  std::uint32_t value_ = 0;
};

}  // namespace ce::gdi
