/*
 * Turns a vertex list into horizontal pixel spans and writes or blends them in one pixel format.
 * Sweep holds the whole algorithm: a rule type supplies the coordinate kind, its rounding to rows
 * and columns and the edge insertion, and an output functor draws each span. Fill and Blend check
 * the renderer and pair the functor with a rule, so a public method only picks that pair. Vertex
 * order, ring links and active edges live in the caller's PolygonScratch and are overwritten by
 * the next polygon, so a scratch serves one sweep at a time.
 */
#include "graphics/raster/PolygonFill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "graphics/raster/PolygonScratch.h"
#include "graphics/raster/RingCoord.h"
#include "graphics/render/DirectRenderer.h"
#include "graphics/render/PixelKernels.h"

namespace {

// Float to integer without undefined behaviour for values beyond the int range: they saturate
// just outside it, which the clamping to the clip then handles.
std::int64_t Saturate(float v) {
  // The limits are tested at the power of two because a float holds 2^31 exactly but not 2^31 - 1.
  constexpr float kLimit = 2147483648.0f;  // 2^31
  if (std::isnan(v)) return 0;
  if (v >= kLimit) return std::int64_t{1} << 31;
  if (v <= -kLimit) return -(std::int64_t{1} << 31) - 1;
  return static_cast<std::int64_t>(v);  // toward zero
}

// Integer and Fixed8 points cannot hold a non-finite value, so the general version accepts every
// list.
template <class PointT>
bool AllFinite(const PointT*, unsigned) {
  return true;
}

// A NaN sort key would break the strict ordering that std::sort relies on, so Sweep asks this
// before it sorts.
template <>
bool AllFinite<FloatPoint>(const FloatPoint* points, unsigned count) {
  for (unsigned i = 0; i < count; ++i) {
    if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return false;
  }
  return true;
}

// Integer coordinates: rows and columns are the coordinates themselves.
template <bool kRingList>
struct IntRule {
  using PointT = Point;
  using EdgeT = IntEdge;
  static constexpr bool kRings = kRingList;
  static std::int32_t RawY(const Point& p) { return p.y; }
  static std::int32_t YOf(const Point& p) { return kRings ? RingCoord::Decode(p.y) : p.y; }
  static void SetKey(VertexOrderEntry& entry, const Point& p) { entry.intKey = YOf(p); }
  static std::int32_t Key(const VertexOrderEntry& entry) { return entry.intKey; }
  static bool KeyLess(const VertexOrderEntry& a, const VertexOrderEntry& b) {
    return CompareVertexY(a.intKey, b.intKey) < 0;
  }
  static std::int64_t FirstRow(std::int32_t y) { return y; }
  static std::int64_t LastRow(std::int32_t y) { return y; }
  // A vertex on the row itself is reached but neither passed nor ahead; through that gap Sweep
  // leaves horizontal edges out of the list.
  static bool Reached(std::int32_t y, int row) { return y <= row; }
  static bool Passed(std::int32_t y, int row) { return y < row; }
  static bool Ahead(std::int32_t y, int row) { return y > row; }
  static EdgeList<IntEdge>* Prepare(PolygonScratch& scratch, unsigned n) { return scratch.PrepareIntEdges(n); }
  static void Insert(EdgeList<IntEdge>& list, std::int32_t e, std::int32_t next, int row, const Point* points) {
    if constexpr (kRings) {
      list.InsertIntRing(e, next, row, points);
    } else {
      list.InsertInt(e, next, row, points);
    }
  }
  // Both sides take x as it is, so edges at 3 and 7 give columns 3 to 7, five pixels.
  static std::int64_t Left(const IntEdge& edge) { return edge.x; }
  static std::int64_t Right(const IntEdge& edge) { return edge.x; }
  static void Step(IntEdge& edge) { edge.Step(); }
};

// Float coordinates, truncated: a vertex belongs to the row that its y reaches.
struct TruncatingFloatRule {
  using PointT = FloatPoint;
  using EdgeT = FloatEdge;
  static constexpr bool kRings = false;
  static std::int32_t RawY(const FloatPoint&) { return 0; }
  static float YOf(const FloatPoint& p) { return p.y; }
  static void SetKey(VertexOrderEntry& entry, const FloatPoint& p) { entry.floatKey = p.y; }
  static float Key(const VertexOrderEntry& entry) { return entry.floatKey; }
  static bool KeyLess(const VertexOrderEntry& a, const VertexOrderEntry& b) {
    return CompareVertexY(a.floatKey, b.floatKey) < 0;
  }
  // A vertex at y 2.7 gives first row 2, but Reached first holds for it at row 3, so row 2 passes
  // without its edges.
  static std::int64_t FirstRow(float y) { return Saturate(y); }
  static std::int64_t LastRow(float y) { return Saturate(y); }
  static bool Reached(float y, int row) { return y <= static_cast<float>(row); }
  static bool Passed(float y, int row) { return y < static_cast<float>(row); }
  static bool Ahead(float y, int row) { return y > static_cast<float>(row); }
  static EdgeList<FloatEdge>* Prepare(PolygonScratch& scratch, unsigned n) { return scratch.PrepareFloatEdges(n); }
  static void Insert(EdgeList<FloatEdge>& list, std::int32_t e, std::int32_t next, int row,
                     const FloatPoint* points) {
    list.InsertFloat(e, next, static_cast<float>(row), points);
  }
  static std::int64_t Left(const FloatEdge& edge) { return Saturate(edge.x); }
  static std::int64_t Right(const FloatEdge& edge) { return Saturate(edge.x); }
  static void Step(FloatEdge& edge) {
    edge.x = edge.x + edge.step;
    edge.Bound();
  }
};

// Float coordinates sampled at pixel centres (half units).
struct CentredFloatRule : TruncatingFloatRule {
  // Row r is sampled at r + 0.5: a top vertex at y 2.5 starts on row 2, one at 2.6 on row 3.
  static std::int64_t FirstRow(float y) { return Saturate(std::ceil(y - 0.5f)); }
  static std::int64_t LastRow(float y) { return Saturate(std::floor(y - 0.5f)); }
  static bool Reached(float y, int row) { return y - 0.5f <= static_cast<float>(row); }
  // Half is added here but subtracted in Reached, so a vertex above row - 0.5 and up to row + 0.5
  // is first reached on this row and counts as neither passed nor ahead.
  static bool Passed(float y, int row) { return y + 0.5f <= static_cast<float>(row); }
  static bool Ahead(float y, int row) { return y - 0.5f > static_cast<float>(row); }
  // Edges at 2.5 and 5.4 give columns 2 to 4, whose centres lie between them. Edges at 2.6 and 3.4
  // enclose no centre and give left 3, right 2, an empty span.
  static std::int64_t Left(const FloatEdge& edge) { return Saturate(std::ceil(edge.x - 0.5f)); }
  static std::int64_t Right(const FloatEdge& edge) { return Saturate(std::floor(edge.x - 0.5f)); }
};

// Fixed8 coordinates: rows sampled at half units; spans at half units (one ring) or, for the
// ring-flagged lists, at whole units with x set up on the row's centre line.
template <bool kRingList>
struct FixedRule {
  using PointT = Fixed8Point;
  using EdgeT = FixedEdge;
  static constexpr bool kRings = kRingList;
  static std::int32_t RawY(const Fixed8Point& p) { return p.y.Raw(); }
  static std::int32_t YOf(const Fixed8Point& p) { return kRings ? RingCoord::Decode(p.y.Raw()) : p.y.Raw(); }
  static void SetKey(VertexOrderEntry& entry, const Fixed8Point& p) { entry.intKey = YOf(p); }
  static std::int32_t Key(const VertexOrderEntry& entry) { return entry.intKey; }
  static bool KeyLess(const VertexOrderEntry& a, const VertexOrderEntry& b) {
    return CompareVertexY(Fixed8::FromRaw(a.intKey), Fixed8::FromRaw(b.intKey)) < 0;
  }
  // Ceil(v) >> 8 and Floor(v) >> 8, in 64 bits so that nothing wraps.
  static std::int64_t CeilWhole(std::int64_t v) { return (v + 255) >> 8; }
  // The shift rounds down for negative values too: -1 >> 8 is -1, where -1 / 256 would be 0.
  static std::int64_t FloorWhole(std::int64_t v) { return v >> 8; }
  static std::int64_t FirstRow(std::int32_t y) { return CeilWhole(std::int64_t{y} - 128); }
  static std::int64_t LastRow(std::int32_t y) { return FloorWhole(std::int64_t{y} - 128); }
  static bool Reached(std::int32_t y, int row) { return std::int64_t{y} - 128 <= std::int64_t{row} * 256; }
  static bool Passed(std::int32_t y, int row) { return std::int64_t{y} + 128 <= std::int64_t{row} * 256; }
  static bool Ahead(std::int32_t y, int row) { return std::int64_t{y} - 128 > std::int64_t{row} * 256; }
  static EdgeList<FixedEdge>* Prepare(PolygonScratch& scratch, unsigned n) { return scratch.PrepareFixedEdges(n); }
  static void Insert(EdgeList<FixedEdge>& list, std::int32_t e, std::int32_t next, int row,
                     const Fixed8Point* points) {
    if constexpr (kRings) {
      list.InsertFixedRing(e, next, row * 256, points);
    } else {
      list.InsertFixed(e, next, row * 256, points);
    }
  }
  static std::int64_t Left(const FixedEdge& edge) {
    // An edge at 2.5 has raw x 640. With rings the left column is (640 + 255) >> 8 = 3; with one
    // ring 128 comes off first and (512 + 255) >> 8 gives 2.
    return kRings ? CeilWhole(edge.x.Raw()) : CeilWhole(std::int64_t{edge.x.Raw()} - 128);
  }
  static std::int64_t Right(const FixedEdge& edge) {
    return kRings ? FloorWhole(edge.x.Raw()) : FloorWhole(std::int64_t{edge.x.Raw()} - 128);
  }
  static void Step(FixedEdge& edge) { edge.x = edge.x + edge.step; }
};

// Walks the rows downwards and keeps the active list equal to the edges that cross the current
// row, each edge known by the index of its start vertex. All false returns come before the first
// output call. An empty list or a polygon that misses the clip's rows is a success that draws
// nothing. The renderer's clip must exist, as it is read without a null check.
template <class Rule, class Output>
bool Sweep(PolygonScratch& scratch, const typename Rule::PointT* points, unsigned n, Output& output) {
  if (n == 0) return true;
  // Vertex indices are 32-bit signed.
  if (n > static_cast<unsigned>(std::numeric_limits<std::int32_t>::max())) return false;
  if (!AllFinite(points, n)) return false;
  if (!scratch.ReserveVertices(n)) return false;
  EdgeList<typename Rule::EdgeT>* list = Rule::Prepare(scratch, n);
  if (list == nullptr) return false;

  VertexOrderEntry* order = scratch.Order();
  RingLink* links = scratch.Links();
  const std::int32_t count = static_cast<std::int32_t>(n);
  // First index of the ring being read. With five points and flags on 2 and 4, the rings are 0-1-2
  // and 3-4, and ringStart ends at 5, leaving no final ring to close.
  std::int32_t ringStart = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    order[i].index = i;
    Rule::SetKey(order[i], points[i]);
    // Plain neighbours for now; the ends of a ring point outside it until the closing step below
    // joins them.
    links[i] = RingLink{i + 1, i - 1};
    if constexpr (Rule::kRings) {
      if (RingCoord::IsFlagged(Rule::RawY(points[i]))) {
        links[i].next = ringStart;
        links[ringStart].prev = i;
        ringStart = i + 1;
      }
    }
  }
  if constexpr (Rule::kRings) {
    // Points after the last flag form a final ring.
    if (ringStart != count) {
      links[count - 1].next = ringStart;
      links[ringStart].prev = count - 1;
    }
  } else {
    links[count - 1].next = 0;
    links[0].prev = count - 1;
  }

  // Sorted by y so that the cursor below only moves forward and visits each vertex at most once.
  std::sort(order, order + n, Rule::KeyLess);

  const DirectRenderer& renderer = scratch.Owner();
  const std::int64_t firstRow = std::max<std::int64_t>(Rule::FirstRow(Rule::Key(order[0])), renderer.GetClip()->top);
  const std::int64_t lastRow =
      std::min<std::int64_t>(Rule::LastRow(Rule::Key(order[n - 1])), renderer.GetClip()->bottom);
  // Past this test both rows lie between the clip's top and bottom, so the casts to int lose
  // nothing even where a key was saturated.
  if (firstRow > lastRow) return true;

  std::int32_t cursor = 0;
  for (int row = static_cast<int>(firstRow); row <= static_cast<int>(lastRow); ++row) {
    // On the first row this loop also catches up with every vertex above the clip. An edge from y
    // 0 to y 20 under a clip that starts at row 10 is inserted at row 10.
    while (cursor < count && Rule::Reached(Rule::Key(order[cursor]), row)) {
      const std::int32_t v = order[cursor].index;
      // The edge that ends at v.
      const std::int32_t p = links[v].prev;
      const auto yp = Rule::YOf(points[p]);
      if (Rule::Passed(yp, row)) {
        // The neighbour was already behind, so the edge ends here and leaves before this row is
        // drawn. The edge may never have been inserted, when the clip skipped all its rows.
        list->Remove(p);
      } else if (Rule::Ahead(yp, row)) {
        // The far end is still to come, so the edge becomes active; the row goes along because the
        // start may lie above it.
        Rule::Insert(*list, p, v, row, points);
      }
      // The edge that starts at v.
      const std::int32_t w = links[v].next;
      const auto yw = Rule::YOf(points[w]);
      if (Rule::Passed(yw, row)) {
        list->Remove(v);
      } else if (Rule::Ahead(yw, row)) {
        Rule::Insert(*list, v, w, row, points);
      }
      ++cursor;
    }

    auto* edges = list->Edges();
    const unsigned active = list->Count();
    // Repeated on each row, since edges come and go and may cross; the pairing below is only right
    // for edges in x order.
    std::sort(edges, edges + active, [](const auto& a, const auto& b) { return CompareEdgeX(a, b) < 0; });

    // Pairs of edges; a last edge without partner is neither drawn nor stepped.
    for (unsigned i = 0; i + 1 < active; i += 2) {
      const GfxRect& clip = *renderer.GetClip();
      const std::int64_t left = std::max<std::int64_t>(Rule::Left(edges[i]), clip.left);
      const std::int64_t right = std::min<std::int64_t>(Rule::Right(edges[i + 1]), clip.right);
      if (left <= right) output(static_cast<int>(left), static_cast<int>(right), row);
      // Both edges move on even when the clip left nothing of the span, or their x would be wrong
      // on the next row.
      Rule::Step(edges[i]);
      Rule::Step(edges[i + 1]);
    }
  }
  return true;
}

template <class Fmt>
struct OpaqueSpans {
  DirectRenderer& renderer;
  void operator()(int left, int right, int row) { PixelKernels<Fmt>::FillSpan(renderer, left, right, row); }
};

// Holds its own copy of the colour and blends pixel by pixel, both ends included.
template <class Fmt>
struct BlendedSpans {
  DirectRenderer& renderer;
  Color4 colour;
  void operator()(int left, int right, int row) {
    for (int x = left; x <= right; ++x) PixelKernels<Fmt>::BlendPixel(renderer, x, row, colour);
  }
};

template <class Fmt, class Rule>
bool Fill(PolygonScratch& scratch, const typename Rule::PointT* points, unsigned count) {
  DirectRenderer& renderer = scratch.Owner();
  // Tested before the count, so even an empty list answers false without pixels or a brush row.
  // Blend needs no brush row, as it takes the brush colour itself.
  if (renderer.bits == nullptr || !renderer.brushRow) return false;
  OpaqueSpans<Fmt> output{renderer};
  return Sweep<Rule>(scratch, points, count, output);
}

template <class Fmt, class Rule>
bool Blend(PolygonScratch& scratch, const typename Rule::PointT* points, unsigned count) {
  DirectRenderer& renderer = scratch.Owner();
  if (renderer.bits == nullptr) return false;
  BlendedSpans<Fmt> output{renderer, renderer.brush.colour};
  return Sweep<Rule>(scratch, points, count, output);
}

}  // namespace

// The ring kinds pass true to their rule, which switches on flag decoding and the closing of
// several rings in Sweep.
template <class Fmt>
bool PolygonFill<Fmt>::FillPolygonFixedRings(PolygonScratch& s, const Fixed8Point* p, unsigned n) {
  return Fill<Fmt, FixedRule<true>>(s, p, n);
}
template <class Fmt>
bool PolygonFill<Fmt>::BlendPolygonFixedRings(PolygonScratch& s, const Fixed8Point* p, unsigned n) {
  return Blend<Fmt, FixedRule<true>>(s, p, n);
}
template <class Fmt>
bool PolygonFill<Fmt>::FillPolygonFloat(PolygonScratch& s, const FloatPoint* p, unsigned n) {
  return Fill<Fmt, TruncatingFloatRule>(s, p, n);
}
template <class Fmt>
bool PolygonFill<Fmt>::BlendPolygonFloat(PolygonScratch& s, const FloatPoint* p, unsigned n) {
  return Blend<Fmt, TruncatingFloatRule>(s, p, n);
}
template <class Fmt>
bool PolygonFill<Fmt>::FillPolygonIntRings(PolygonScratch& s, const Point* p, unsigned n) {
  return Fill<Fmt, IntRule<true>>(s, p, n);
}
template <class Fmt>
bool PolygonFill<Fmt>::BlendPolygonIntRings(PolygonScratch& s, const Point* p, unsigned n) {
  return Blend<Fmt, IntRule<true>>(s, p, n);
}
template <class Fmt>
bool PolygonFill<Fmt>::FillPolygonFixed(PolygonScratch& s, const Fixed8Point* p, unsigned n) {
  return Fill<Fmt, FixedRule<false>>(s, p, n);
}
template <class Fmt>
bool PolygonFill<Fmt>::BlendPolygonFixed(PolygonScratch& s, const Fixed8Point* p, unsigned n) {
  return Blend<Fmt, FixedRule<false>>(s, p, n);
}
// Takes the same points as FillPolygonFloat but another rule: a top vertex at y 2.5 brings its
// edges in on row 2 here and on row 3 there.
template <class Fmt>
bool PolygonFill<Fmt>::FillPolygonFloatCentred(PolygonScratch& s, const FloatPoint* p, unsigned n) {
  return Fill<Fmt, CentredFloatRule>(s, p, n);
}
template <class Fmt>
bool PolygonFill<Fmt>::BlendPolygonFloatCentred(PolygonScratch& s, const FloatPoint* p, unsigned n) {
  return Blend<Fmt, CentredFloatRule>(s, p, n);
}
template <class Fmt>
bool PolygonFill<Fmt>::FillPolygonInt(PolygonScratch& s, const Point* p, unsigned n) {
  return Fill<Fmt, IntRule<false>>(s, p, n);
}
template <class Fmt>
bool PolygonFill<Fmt>::BlendPolygonInt(PolygonScratch& s, const Point* p, unsigned n) {
  return Blend<Fmt, IntRule<false>>(s, p, n);
}

// The method bodies are visible only in this source, so a new pixel format needs a line here and
// its extern twin in the header, or callers will not link.
template struct PolygonFill<Pixel444>;
template struct PolygonFill<Pixel565>;
template struct PolygonFill<Pixel24>;
template struct PolygonFill<Pixel32>;
