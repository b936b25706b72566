// An integer rectangle in map units; y grows northwards, so top >= bottom in a proper rectangle.
// Every containment test includes the edges.
#pragma once

#include <cstdint>
#include <iosfwd>

class IntRect {
 public:
  IntRect() = default;
  IntRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

  void SetEdges(int l, int t, int r, int b);
  // All four zero, or inverted (right < left or top < bottom).
  bool IsEmpty() const;
  bool ContainsPoint(int x, int y) const;
  bool ContainsPointWithMargin(int x, int y, int margin) const;
  bool ContainsRect(const IntRect& other) const;
  // The rectangles overlap or touch.
  bool Intersects(const IntRect& other) const;
  // The common part (touching edges give a width or height of 0); all zero when there is none.
  void Intersection(const IntRect& other, IntRect& out) const;
  // Grows to include other; an empty rectangle becomes a copy of it.
  void Union(const IntRect& other);
  // The smallest rectangle holding four points; returns 1.
  int SetBoundsOf4(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  double CenterX() const;
  double CenterY() const;
  // |right - left| + 1 and |top - bottom| + 1.
  int Width() const;
  int Height() const;
  // Squared distance from the point to the rectangle, 0 inside.
  std::uint64_t SquaredDistanceTo(int x, int y) const;
  // 1 above top, 2 below bottom; plus 4 right of right, 8 left of left.
  int OutCode(int x, int y) const;
  // Clips the segment to the rectangle in place (Cohen-Sutherland); false when nothing is visible.
  bool ClipLine(int& x1, int& y1, int& x2, int& y2) const;
  // Whether a part of the segment is visible.
  bool ClipLineVarArgs(int x1, int y1, int x2, int y2) const;

  bool operator==(const IntRect&) const = default;

  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

std::ostream& operator<<(std::ostream& os, const IntRect& r);
