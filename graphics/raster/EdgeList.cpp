/*
 * Sets up polygon edges for the row being filled. An insert appends a blank edge, orders its two
 * vertices by y, works out the x change per row and then x at the given row, with separate
 * arithmetic for float, fixed-point and integer edges. The ring variants decode the coordinates
 * first. Every list starts at the first byte of its EdgeBuffer, so lists sharing a buffer cannot
 * hold edges at the same time.
 */
#include "graphics/raster/EdgeList.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "graphics/raster/RingCoord.h"

namespace {

// 64-bit intermediates: coordinates far outside the screen must not overflow; the results are the
// 32-bit ones for every coordinate the screen can show, and wrap beyond.
std::int32_t Wrap32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }
// A 32-bit step times a row distance can pass the signed 64-bit range, which would be undefined;
// the unsigned product wraps instead.
std::int64_t MulWrap64(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

struct Ends {
  std::int64_t topX, topY, bottomX, bottomY;
};

// The top is the end with the smaller y; the second end when both have the same y.
Ends OrderEnds(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by) {
  if (ay < by) return Ends{ax, ay, bx, by};
  return Ends{bx, by, ax, ay};
}

// Jumps straight to the state that IntEdge::Step would reach row by row from the top. From (10, 0)
// to (20, 3) the step is 2560 / 4 = 640, or 2.5 pixels; at row 1 that gives x 12 and fraction 128,
// and one Step later x 15 and fraction 0.
void SetUpInt(IntEdge& edge, const Ends& ends, std::int64_t row) {
  const std::int64_t dx = ends.bottomX - ends.topX;
  const std::int64_t dy = ends.bottomY - ends.topY;
  edge.direction = dx >= 0 ? 1 : -1;
  const std::uint64_t adx = static_cast<std::uint64_t>(dx >= 0 ? dx : -dx);
  // The change is spread over the row count plus one.
  const std::uint64_t step = (adx * 256) / (static_cast<std::uint64_t>(dy) + 1);
  // The step is capped before it is used below, so the starting x and the later steps work with
  // the same value.
  edge.step = step > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                                  : static_cast<std::uint32_t>(step);
  const std::uint64_t rows = row > ends.topY ? static_cast<std::uint64_t>(row - ends.topY) : 0;
  const std::uint64_t a = rows * edge.step;
  edge.x = Wrap32(ends.topX + edge.direction * static_cast<std::int64_t>(a >> 8));
  edge.fraction = static_cast<std::uint32_t>(a & 0xFF);
}

std::int32_t FixedStep(const Ends& ends) {
  const std::int64_t dy = ends.bottomY - ends.topY;
  // A level edge has no x change per row, and the division below needs a divisor other than 0.
  if (dy < 1) return 0;
  return Wrap32(((ends.bottomX - ends.topX) * 256) / dy);
}

// top.x + ((step x (F + 128 - top.y)) >> 8).
std::int32_t FixedAtRowCentre(const Ends& ends, std::int32_t step, std::int64_t rowF) {
  // With top.x 0, top.y 64, step 128 and rowF 256, the distance to the row centre is 320, so x is
  // 128 * 320 >> 8 = 160, which is 0.625 pixel.
  return Wrap32(ends.topX + (MulWrap64(step, rowF + 128 - ends.topY) >> 8));
}

}  // namespace

template <class Edge>
void EdgeList<Edge>::Remove(std::int32_t id) {
  Edge* edges = Edges();
  for (unsigned i = 0; i < count_; ++i) {
    if (edges[i].id != id) continue;
    --count_;
    if (i < count_) std::memmove(edges + i, edges + i + 1, (count_ - i) * sizeof(Edge));
    return;
  }
}

template <class Edge>
Edge* EdgeList<Edge>::Append() {
  if (!Reserve(static_cast<std::size_t>(count_) + 1)) return nullptr;
  // Edges is called after Reserve because growing may move the block. For the same reason the
  // returned pointer holds only until the buffer next grows.
  Edge* edge = Edges() + count_;
  ++count_;
  *edge = Edge{};
  return edge;
}

template <class Edge>
bool EdgeList<Edge>::InsertFloat(std::int32_t e, std::int32_t next, float row, const FloatPoint* points)
  requires std::same_as<Edge, FloatEdge>
{
  FloatEdge* edge = Append();
  if (edge == nullptr) return false;
  const FloatPoint& a = points[e];
  const FloatPoint& b = points[next];
  const FloatPoint& top = a.y < b.y ? a : b;
  const FloatPoint& bottom = a.y < b.y ? b : a;
  const float dy = bottom.y - top.y;
  const float dx = bottom.x - top.x;
  // Ends less than 1/256 apart in y count as level, which avoids dividing by zero or by a tiny
  // height.
  edge->step = std::fabs(dy) < 0.00390625f ? 0.0f : dx / dy;
  // Only ends near the float limits give inf / inf; an edge must keep a number for the x sort.
  if (std::isnan(edge->step)) edge->step = 0.0f;
  edge->x = top.x;
  // An edge that began above the row is moved to the row's centre: top (2, 0.25) with step 2 gives
  // x 4.5 at row 1. Otherwise x stays at the top end.
  if (top.y < row) edge->x = ((row + 0.5f) - top.y) * edge->step + top.x;
  edge->left = std::fmin(top.x, bottom.x);
  edge->right = std::fmax(top.x, bottom.x);
  edge->Bound();
  edge->id = e;
  return true;
}

template <class Edge>
bool EdgeList<Edge>::InsertFixed(std::int32_t e, std::int32_t next, std::int32_t rowF, const Fixed8Point* points)
  requires std::same_as<Edge, FixedEdge>
{
  FixedEdge* edge = Append();
  if (edge == nullptr) return false;
  const Ends ends = OrderEnds(points[e].x.Raw(), points[e].y.Raw(), points[next].x.Raw(), points[next].y.Raw());
  const std::int32_t step = FixedStep(ends);
  edge->step = Fixed8::FromRaw(step);
  edge->x = Fixed8::FromRaw(Wrap32(ends.topX));
  if (ends.topY < rowF) edge->x = Fixed8::FromRaw(FixedAtRowCentre(ends, step, rowF));
  edge->id = e;
  return true;
}

template <class Edge>
bool EdgeList<Edge>::InsertFixedRing(std::int32_t e, std::int32_t next, std::int32_t rowF,
                                     const Fixed8Point* points)
  requires std::same_as<Edge, FixedEdge>
{
  FixedEdge* edge = Append();
  if (edge == nullptr) return false;
  const Ends ends = OrderEnds(RingCoord::Decode(points[e].x.Raw()), RingCoord::Decode(points[e].y.Raw()),
                              RingCoord::Decode(points[next].x.Raw()), RingCoord::Decode(points[next].y.Raw()));
  const std::int32_t step = FixedStep(ends);
  edge->step = Fixed8::FromRaw(step);
  // Unlike InsertFixed there is no test of the top: when it lies below the centre line the
  // distance is negative and x is extended backwards along the edge.
  edge->x = Fixed8::FromRaw(FixedAtRowCentre(ends, step, rowF));
  edge->id = e;
  return true;
}

template <class Edge>
bool EdgeList<Edge>::InsertInt(std::int32_t e, std::int32_t next, std::int32_t row, const Point* points)
  requires std::same_as<Edge, IntEdge>
{
  IntEdge* edge = Append();
  if (edge == nullptr) return false;
  SetUpInt(*edge, OrderEnds(points[e].x, points[e].y, points[next].x, points[next].y), row);
  edge->id = e;
  return true;
}

template <class Edge>
bool EdgeList<Edge>::InsertIntRing(std::int32_t e, std::int32_t next, std::int32_t row, const Point* points)
  requires std::same_as<Edge, IntEdge>
{
  IntEdge* edge = Append();
  if (edge == nullptr) return false;
  SetUpInt(*edge,
           OrderEnds(RingCoord::Decode(points[e].x), RingCoord::Decode(points[e].y), RingCoord::Decode(points[next].x),
                     RingCoord::Decode(points[next].y)),
           row);
  edge->id = e;
  return true;
}

// Member by member: an instantiation of the whole class would, with some compilers, also
// instantiate the inserts of the other edge kinds despite their constraints.
template void EdgeList<FloatEdge>::Remove(std::int32_t);
template void EdgeList<FixedEdge>::Remove(std::int32_t);
template void EdgeList<IntEdge>::Remove(std::int32_t);
// Each insert is instantiated just for the edge kind its constraint names. The bodies are visible
// in this file alone, so a new insert needs its own line here.
template bool EdgeList<FloatEdge>::InsertFloat(std::int32_t, std::int32_t, float, const FloatPoint*);
template bool EdgeList<FixedEdge>::InsertFixed(std::int32_t, std::int32_t, std::int32_t, const Fixed8Point*);
template bool EdgeList<FixedEdge>::InsertFixedRing(std::int32_t, std::int32_t, std::int32_t, const Fixed8Point*);
template bool EdgeList<IntEdge>::InsertInt(std::int32_t, std::int32_t, std::int32_t, const Point*);
template bool EdgeList<IntEdge>::InsertIntRing(std::int32_t, std::int32_t, std::int32_t, const Point*);
