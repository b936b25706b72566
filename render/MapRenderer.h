// The drawing core of one map render engine. It projects the map items that the layers left in
// the scratch buffers and hands polygons to the request's canvas; the frame steps and passes grow
// on this class.
#pragma once

#include <cstdint>

#include "engine/layers/FlaggedPoint.h"
#include "render/ChunkedPool.h"
#include "render/PointBuffer.h"
#include "render/ScreenPoint.h"

struct DrawingView;
class MemoryPoolAdapter;

class MapRenderer {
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
};
