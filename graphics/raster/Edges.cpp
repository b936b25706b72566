/*
 * Orders vertices and edges through one three-way template and prints edges as text. Fixed8 values
 * are compared by their raw integers, which sort the same way as the numbers they stand for.
 */
#include "graphics/raster/Edges.h"

#include <ostream>

namespace {
// A NaN on either side gives 1 in both orders, so x must be a number before edges are sorted.
template <class T>
int ThreeWay(T a, T b) {
  if (a == b) return 0;
  return a < b ? -1 : 1;
}
}  // namespace

int CompareVertexY(std::int32_t a, std::int32_t b) { return ThreeWay(a, b); }
int CompareVertexY(float a, float b) { return ThreeWay(a, b); }
int CompareVertexY(Fixed8 a, Fixed8 b) { return ThreeWay(a.Raw(), b.Raw()); }
int CompareEdgeX(const FloatEdge& a, const FloatEdge& b) { return ThreeWay(a.x, b.x); }
int CompareEdgeX(const FixedEdge& a, const FixedEdge& b) { return ThreeWay(a.x.Raw(), b.x.Raw()); }
int CompareEdgeX(const IntEdge& a, const IntEdge& b) { return ThreeWay(a.x, b.x); }

std::ostream& operator<<(std::ostream& out, const FloatEdge& edge) {
  return out << "FloatEdge{id " << edge.id << " x " << edge.x << " step " << edge.step << "}";
}

std::ostream& operator<<(std::ostream& out, const FixedEdge& edge) {
  return out << "FixedEdge{id " << edge.id << " x " << edge.x << " step " << edge.step << "}";
}

std::ostream& operator<<(std::ostream& out, const IntEdge& edge) {
  // The direction is widened to int because a stream would print an int8_t as a character.
  return out << "IntEdge{id " << edge.id << " x " << edge.x << " step " << edge.step << " dir "
             << int{edge.direction} << " fraction " << edge.fraction << "}";
}
