// A skin rectangle: x1, x2, y1, y2 with inclusive edges; -1 marks an unset rectangle or edge.
#pragma once

#include <algorithm>
#include <iosfwd>

struct SkinRect {
  int x1 = -1;
  int x2 = -1;
  int y1 = -1;
  int y2 = -1;

  int Width() const { return x2 - x1 + 1; }
  int Height() const { return y2 - y1 + 1; }
  bool operator==(const SkinRect&) const = default;

  // A single point counts as empty: repaints skip it.
  bool IsEmpty() const { return x1 == x2 && y1 == y2; }
  bool HasNegativeEdge() const { return x1 < 0 || x2 < 0 || y1 < 0 || y2 < 0; }
  // The same rectangle with x1 <= x2 and y1 <= y2.
  SkinRect Normalised() const {
    return {std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2)};
  }
  SkinRect Shifted(int dx, int dy) const { return {x1 + dx, x2 + dx, y1 + dy, y2 + dy}; }
  bool Overlaps(const SkinRect& other) const {
    return x1 <= other.x2 && other.x1 <= x2 && y1 <= other.y2 && other.y1 <= y2;
  }
  // The common part; only meaningful when the two overlap.
  SkinRect Intersection(const SkinRect& other) const {
    return {std::max(x1, other.x1), std::min(x2, other.x2), std::max(y1, other.y1), std::min(y2, other.y2)};
  }
  // The smallest rectangle holding both.
  SkinRect Union(const SkinRect& other) const {
    return {std::min(x1, other.x1), std::max(x2, other.x2), std::min(y1, other.y1), std::max(y2, other.y2)};
  }
  bool Contains(int x, int y) const { return x1 <= x && x <= x2 && y1 <= y && y <= y2; }
};

std::ostream& operator<<(std::ostream& out, const SkinRect& rect);
