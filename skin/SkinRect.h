// A skin rectangle: x1, x2, y1, y2 with inclusive edges; -1 marks an unset rectangle or edge.
#pragma once

#include <iosfwd>

struct SkinRect {
  int x1 = -1;
  int x2 = -1;
  int y1 = -1;
  int y2 = -1;

  int Width() const { return x2 - x1 + 1; }
  int Height() const { return y2 - y1 + 1; }
  bool operator==(const SkinRect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SkinRect& rect);
