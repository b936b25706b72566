// An image the map canvas draws (an icon of the program's icon registry, or the sky): the
// renderer reads its size and where it lands when drawn at a point.
#pragma once

struct GfxRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

class MapIcon {
 public:
  virtual ~MapIcon() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // The rectangle the image covers when drawn at (x, y) (the image places itself by its offsets).
  virtual GfxRect ImageRectAt(int x, int y) const = 0;
};
