// What a drawing pass projects map points with: the canvas's view geometry, whether the view is
// tilted, and the view centre and scale (map units per pixel) of the frame's settings.
#pragma once

#include <cstdint>

class PerspectiveView;

struct DrawingView {
  PerspectiveView* view = nullptr;
  bool threeD = false;
  std::int32_t centreX = 0;
  std::int32_t centreY = 0;
  int scale = 1;  // never 0 where it divides

  // A map coordinate difference in view-relative 26.6 and 24.8 fixed point.
  std::int32_t ToView26_6(std::int64_t delta) const;
  std::int32_t ToView24_8(std::int64_t delta) const;
};
