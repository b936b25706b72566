/*
 * Writes clipped runs of one colour into a device context's bitmap. The constructor captures the
 * drawable region and origin, taking the pixel lock first for a surface context; SetColour then
 * packs the colour that Span writes into each allowed rectangle. Without a bitmap these calls do
 * nothing, and Valid returns false.
 */
#include "platform/gdi/Painter.h"

#include <algorithm>

namespace ce::gdi {

Painter::Painter(const DeviceContext& dc) : keep_(dc.bitmap) {
  if (!keep_) return;
  bitmap_ = keep_.get();
  if (dc.surfaceDc) pixels_ = std::unique_lock<std::recursive_mutex>(keep_->PixelLock());
  drawable_ = dc.DrawableRegion();
  origin_ = dc.Origin();
  bounds_ = drawable_.Bounds();
  bounds_.left -= origin_.x;
  bounds_.right -= origin_.x;
  bounds_.top -= origin_.y;
  bounds_.bottom -= origin_.y;
}

void Painter::SetColour(COLORREF colour) {
  if (bitmap_) value_ = bitmap_->Format().Pack(colour);
}

void Painter::Span(int y, int x1, int x2) {
  if (!bitmap_ || x1 > x2) return;
  const long sy = static_cast<long>(y) + origin_.y;
  const long sx1 = static_cast<long>(x1) + origin_.x;
  const long sx2 = static_cast<long>(x2) + origin_.x;
  const int bpp = bitmap_->Format().BitsPerPixel();
  for (const RECT& r : drawable_.Rects()) {
    if (sy < r.top || sy >= r.bottom) continue;
    const long from = std::max<long>(sx1, r.left);
    // x2 is inclusive but a rectangle's right edge is not, hence the - 1.
    const long to = std::min<long>(sx2, r.right - 1);
    if (from > to) continue;
    std::uint8_t* row = bitmap_->Row(static_cast<int>(sy));
    for (long x = from; x <= to; ++x) WritePixel(row, static_cast<int>(x), bpp, value_);
  }
}

}  // namespace ce::gdi
