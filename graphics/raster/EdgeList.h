// An active edge list of the polygon fill: the edges that cross the current row, contiguous in a
// shared EdgeBuffer. Each insert sets a new edge up for the given row from two vertices of the
// point list: the end with the smaller y is its top, and x is placed where the edge meets that row.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>

#include "graphics/raster/EdgeBuffer.h"
#include "graphics/raster/Edges.h"
#include "graphics/render/PolygonPoints.h"

template <class Edge>
class EdgeList {
 public:
  // Binds the list to the buffer and reserves room for n edges (check with Reserve again).
  EdgeList(EdgeBuffer& buffer, unsigned n) : buffer_(&buffer) { Reserve(n); }

  // Room for n edges of this kind in the shared buffer.
  bool Reserve(std::size_t n) { return buffer_->Reserve(n * sizeof(Edge)); }
  // Reserves room for n edges and sets the count to n. False, without a change, when the room
  // cannot be had.
  bool Reset(unsigned n) {
    if (!Reserve(n)) return false;
    count_ = n;
    return true;
  }
  void Clear() { count_ = 0; }

  unsigned Count() const { return count_; }
  // Taken afresh from the buffer on every call, since the lists share it and it may have moved.
  Edge* Edges() const { return reinterpret_cast<Edge*>(buffer_->Storage()); }

  // Removes the first edge with the id, keeping the order of the others; nothing when absent.
  void Remove(std::int32_t id);

  // Each appends one edge from P[e] to P[next] set up at the row; false (nothing appended) when
  // the buffer cannot grow. The row is Y for the integer kinds, F = Y x 256 for the Fixed8 kinds.
  bool InsertFloat(std::int32_t e, std::int32_t next, float row, const FloatPoint* points)
    requires std::same_as<Edge, FloatEdge>;
  bool InsertFixed(std::int32_t e, std::int32_t next, std::int32_t rowF, const Fixed8Point* points)
    requires std::same_as<Edge, FixedEdge>;
  // Ring-flagged list: coordinates are decoded first, and x always lies on the row's centre line.
  bool InsertFixedRing(std::int32_t e, std::int32_t next, std::int32_t rowF, const Fixed8Point* points)
    requires std::same_as<Edge, FixedEdge>;
  bool InsertInt(std::int32_t e, std::int32_t next, std::int32_t row, const Point* points)
    requires std::same_as<Edge, IntEdge>;
  bool InsertIntRing(std::int32_t e, std::int32_t next, std::int32_t row, const Point* points)
    requires std::same_as<Edge, IntEdge>;

 private:
  Edge* Append();

  unsigned count_ = 0;
  EdgeBuffer* buffer_;
};

// The members defined out of line are instantiated for the three edge kinds in EdgeList.cpp.
