// The drawing core of one map render engine. It projects the map items that the layers left in
// the scratch buffers and hands polygons to the request's canvas; the frame steps and passes grow
// on this class.
#pragma once

#include <cstdint>

#include "engine/layers/FlaggedPoint.h"
#include "render/ChunkedPool.h"
#include "render/FrameDrawer.h"
#include "render/PointBuffer.h"
#include "render/ScreenPoint.h"

struct DrawingView;
class IconRegistry;
class MemoryPoolAdapter;
class PoiTypeCatalog;
class RoadIconSet;
class TtiEventCatalog;

class MapRenderer : public FrameDrawer {
 public:
  static constexpr int kInitialPointBuffer = 256;
  static constexpr int kArrowPointsPerChunk = 10;
  static constexpr int kKeptSegmentsPerChunk = 512;
  static constexpr int kKeptSegmentChunksPerStep = 16;

  MapRenderer();
  MapRenderer(const MapRenderer&) = delete;
  MapRenderer& operator=(const MapRenderer&) = delete;

  // The memory pool of the navigation library for both chunked pools (only before they allocate).
  void SetPoolAllocator(MemoryPoolAdapter* pool);
  // The host's objects the label and icon passes look up; not owned.
  void SetResources(RoadIconSet* roadIcons, IconRegistry* icons, PoiTypeCatalog* poiTypes, TtiEventCatalog* ttiTypes);

  void SetScratchBuffers(RenderScratchBuffers* buffers) override { scratch_ = buffers; }
  RenderScratchBuffers* GetScratchBuffers() const { return scratch_; }
  // The geometry and label passes come with the frame drawing; until then a frame with a canvas
  // completes in its first step without drawing, and a frame without one never does.
  bool DrawFrame(RenderFrame& frame, int percent) override;
  void ClearCanvas(MapCanvas* canvas) override;

  // Builds the capsule polygon of a thick segment between two map points (width in 24.8 pixels)
  // in point buffer A and projects it. Returns the number of screen points to fill there, 0 when
  // nothing is to be drawn.
  int DrawThickSegment(const DrawingView& view, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                       int width);

  PointBuffer<ScreenPoint>& PointBufferA() { return pointsA_; }
  PointBuffer<FlaggedPoint>& PointBufferB() { return pointsB_; }
  ChunkedPointPool& ArrowPoints() { return arrowPoints_; }
  ChunkedSegmentPool& KeptSegments() { return keptSegments_; }

 private:
  ChunkedPointPool arrowPoints_;
  PointBuffer<ScreenPoint> pointsA_;
  PointBuffer<FlaggedPoint> pointsB_;
  ChunkedSegmentPool keptSegments_;
  RenderScratchBuffers* scratch_ = nullptr;  // not owned
  RoadIconSet* roadIcons_ = nullptr;
  IconRegistry* icons_ = nullptr;
  PoiTypeCatalog* poiTypes_ = nullptr;
  TtiEventCatalog* ttiTypes_ = nullptr;
};
