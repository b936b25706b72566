#include "render/MapRenderer.h"

#include "render/RenderFrame.h"

MapRenderer::MapRenderer()
    : arrowPoints_(kArrowPointsPerChunk, 1),
      pointsA_(kInitialPointBuffer),
      pointsB_(kInitialPointBuffer),
      keptSegments_(kKeptSegmentsPerChunk, kKeptSegmentChunksPerStep) {}

void MapRenderer::SetPoolAllocator(MemoryPoolAdapter* pool) {
  arrowPoints_.SetAllocator(pool);
  keptSegments_.SetAllocator(pool);
}

void MapRenderer::SetResources(RoadIconSet* roadIcons, IconRegistry* icons, PoiTypeCatalog* poiTypes,
                               TtiEventCatalog* ttiTypes) {
  roadIcons_ = roadIcons;
  icons_ = icons;
  poiTypes_ = poiTypes;
  ttiTypes_ = ttiTypes;
}

bool MapRenderer::DrawFrame(RenderFrame& frame, int) {
  if (frame.canvas == nullptr) return false;
  frame.areaPassDone = true;
  frame.progress.roadPassDone = true;
  frame.progress.routePassDone = true;
  return true;
}

void MapRenderer::ClearCanvas(MapCanvas*) {}
