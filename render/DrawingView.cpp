/*
 * Scales map differences to view-relative fixed point, truncating towards zero and saturating.
 */
#include "render/DrawingView.h"

#include "render/FixedPoint.h"

std::int32_t DrawingView::ToView26_6(std::int64_t delta) const {
  return SaturateToInt32((delta * 64) / (scale == 0 ? 1 : scale));
}

std::int32_t DrawingView::ToView24_8(std::int64_t delta) const {
  // Keeps only 26.6 precision: delta 10 at scale 3 gives 213, then 852, not 853.
  return SaturateToInt32(std::int64_t{ToView26_6(delta)} * 4);
}
