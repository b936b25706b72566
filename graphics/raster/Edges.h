// The three kinds of active polygon edge, one per coordinate kind of the polygon fill, and the
// comparators with which the fill sorts vertices by y and edges by x. An edge's id is the index of
// its first vertex in the point list.
#pragma once

#include <cmath>
#include <cstdint>
#include <iosfwd>

#include "graphics/raster/Fixed8.h"

struct FloatEdge {
  float x = 0;     // where the edge meets the current row
  float step = 0;  // x change per row (dx / dy)
  std::int32_t id = 0;
  // The x range between the edge's two ends. A row's sample line can lie beyond the edge's end
  // (the truncating fill keeps an edge for the whole row its bottom falls in); x stays within the
  // range so that a short, nearly level edge does not throw a span far beyond the polygon.
  float left = 0;
  float right = 0;

  // x bounded by the edge's ends; a NaN from extreme coordinates becomes an end.
  void Bound() { x = std::fmax(left, std::fmin(x, right)); }
};

struct FixedEdge {
  Fixed8 x;
  Fixed8 step;
  std::int32_t id = 0;
};

// An integer line stepper with an 8-bit fraction: no division per row.
struct IntEdge {
  std::int32_t x = 0;           // the current column
  std::uint32_t step = 0;       // size of the x change per row, in 1/256 pixel
  std::int8_t direction = 1;    // sign of the x change
  std::uint32_t fraction = 0;   // accumulated change below one pixel, 0 to 255
  std::int32_t id = 0;

  // Advances one row.
  void Step() {
    const std::uint64_t t = std::uint64_t{fraction} + step;
    fraction = static_cast<std::uint32_t>(t & 0xFF);
    const std::int64_t move = static_cast<std::int64_t>(t >> 8) * direction;
    x = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(x) + move));
  }
};

// Three-way: 0 equal, -1 when a is smaller, otherwise 1. The float variants test equality first.
int CompareVertexY(std::int32_t a, std::int32_t b);
int CompareVertexY(float a, float b);
int CompareVertexY(Fixed8 a, Fixed8 b);
int CompareEdgeX(const FloatEdge& a, const FloatEdge& b);
int CompareEdgeX(const FixedEdge& a, const FixedEdge& b);
int CompareEdgeX(const IntEdge& a, const IntEdge& b);

std::ostream& operator<<(std::ostream& out, const FloatEdge& edge);
std::ostream& operator<<(std::ostream& out, const FixedEdge& edge);
std::ostream& operator<<(std::ostream& out, const IntEdge& edge);
