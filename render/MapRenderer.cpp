#include "render/MapRenderer.h"

MapRenderer::MapRenderer()
    : arrowPoints_(kArrowPointsPerChunk, 1),
      pointsA_(kInitialPointBuffer),
      pointsB_(kInitialPointBuffer),
      keptSegments_(kKeptSegmentsPerChunk, kKeptSegmentChunksPerStep) {}

void MapRenderer::SetPoolAllocator(MemoryPoolAdapter* pool) {
  arrowPoints_.SetAllocator(pool);
  keptSegments_.SetAllocator(pool);
}
