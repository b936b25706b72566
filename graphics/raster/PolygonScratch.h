// The working memory of the polygon fill, one per direct-pixel renderer and bound to it: the
// vertex order, the ring neighbour table and the active edge lists. The arrays grow to the
// largest polygon seen and never shrink, so a steady stream of polygons allocates nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/raster/EdgeBuffer.h"
#include "graphics/raster/EdgeList.h"

class DirectRenderer;

// One entry of the vertex order: the vertex index and its y as the sort key (the integer key for
// Point and Fixed8Point lists, the float key for FloatPoint lists).
struct VertexOrderEntry {
  std::int32_t index = 0;
  std::int32_t intKey = 0;
  float floatKey = 0;
};

struct RingLink {
  std::int32_t next = 0;
  std::int32_t prev = 0;
};

class PolygonScratch {
 public:
  explicit PolygonScratch(DirectRenderer& owner);
  ~PolygonScratch();
  PolygonScratch(const PolygonScratch&) = delete;
  PolygonScratch& operator=(const PolygonScratch&) = delete;

  DirectRenderer& Owner() const { return owner_; }

  // Room for n entries in the vertex order and the ring neighbour table (exactly n when they
  // grow; old contents are not kept). False when memory cannot be had.
  bool ReserveVertices(unsigned n);
  VertexOrderEntry* Order() const { return order_.get(); }
  RingLink* Links() const { return links_.get(); }
  unsigned OrderCapacity() const { return orderCapacity_; }
  unsigned LinkCapacity() const { return linkCapacity_; }

  // The list of each edge kind, created at its first use with room for n edges, then emptied and
  // given room for n edges (never more than n are active). Null when memory cannot be had.
  EdgeList<FloatEdge>* PrepareFloatEdges(unsigned n);
  EdgeList<FixedEdge>* PrepareFixedEdges(unsigned n);
  EdgeList<IntEdge>* PrepareIntEdges(unsigned n);

  const EdgeBuffer& Buffer() const { return edgeBuffer_; }

 private:
  template <class Edge>
  EdgeList<Edge>* Prepare(std::unique_ptr<EdgeList<Edge>>& list, unsigned n);

  DirectRenderer& owner_;
  std::unique_ptr<VertexOrderEntry[]> order_;
  unsigned orderCapacity_ = 0;
  std::unique_ptr<RingLink[]> links_;
  unsigned linkCapacity_ = 0;
  EdgeBuffer edgeBuffer_;
  std::unique_ptr<EdgeList<FloatEdge>> floatEdges_;
  std::unique_ptr<EdgeList<FixedEdge>> fixedEdges_;
  std::unique_ptr<EdgeList<IntEdge>> intEdges_;
};
