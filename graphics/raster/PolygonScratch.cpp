/*
 * Allocates and reuses the arrays and edge lists of the polygon sweep, reporting lack of memory by
 * result instead of by exception.
 */
#include "graphics/raster/PolygonScratch.h"

#include <new>

PolygonScratch::PolygonScratch(DirectRenderer& owner) : owner_(owner) {}

// Members are destroyed in reverse order, so the edge lists go before the edgeBuffer_ they were
// built with.
PolygonScratch::~PolygonScratch() = default;

bool PolygonScratch::ReserveVertices(unsigned n) {
  if (orderCapacity_ < n) {
    // The old array goes first, so the two never exist together, and the zero capacity stays true
    // if the allocation fails.
    order_.reset();
    orderCapacity_ = 0;
    order_.reset(new (std::nothrow) VertexOrderEntry[n]);
    if (!order_) return false;
    orderCapacity_ = n;
  }
  if (linkCapacity_ < n) {
    links_.reset();
    linkCapacity_ = 0;
    links_.reset(new (std::nothrow) RingLink[n]);
    if (!links_) return false;
    linkCapacity_ = n;
  }
  return true;
}

template <class Edge>
EdgeList<Edge>* PolygonScratch::Prepare(std::unique_ptr<EdgeList<Edge>>& list, unsigned n) {
  if (!list) {
    list.reset(new (std::nothrow) EdgeList<Edge>(edgeBuffer_, n));
    if (!list) return nullptr;
  }
  list->Clear();
  // All the room the sweep can need is taken before anything is drawn, so that a failure draws
  // nothing rather than half a polygon.
  if (!list->Reserve(n)) return nullptr;
  return list.get();
}

EdgeList<FloatEdge>* PolygonScratch::PrepareFloatEdges(unsigned n) { return Prepare(floatEdges_, n); }
EdgeList<FixedEdge>* PolygonScratch::PrepareFixedEdges(unsigned n) { return Prepare(fixedEdges_, n); }
EdgeList<IntEdge>* PolygonScratch::PrepareIntEdges(unsigned n) { return Prepare(intEdges_, n); }
