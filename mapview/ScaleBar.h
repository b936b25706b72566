// The map's scale as a round distance: from the metres per pixel of the picture on screen and the
// shortest bar the skin wants, the label ("200 m", "1,5 km", "0,75 mls", "100 y") and the bar's
// length in pixels that shows that distance.
#pragma once

#include <cstdint>
#include <string>

class UnitManager;

struct ScaleBar {
  std::string label;
  int pixels = 0;

  // Metres per pixel (0 gives an empty bar), the bar length the distance is taken from, and the
  // program's units (null: metric with the built-in symbols).
  static ScaleBar Compute(std::uint32_t metresPerPixel, int minPixels, UnitManager* units);
};
