// The common part of the renderers that write pixels themselves: the packed pen and brush, the
// pixel memory held between Begin and End, the prepared row of brush pixels and the polygon
// fill's working storage. The per-format pixel kernels (PixelKernels.h) and the polygon fill work
// on these fields; the classes of the four pixel formats build on this one.
#pragma once

#include <cstdint>
#include <memory>

#include "graphics/render/Renderer.h"

class PolygonScratch;

class DirectRenderer : public Renderer {
 public:
  ~DirectRenderer() override;

  // Fetches the pixel memory at the outermost Begin; true when it is available.
  bool Begin() override;
  // Drops the pixel memory at the outermost End.
  void End() override;
  // Null when the surface proved unusable (no rows).
  Surface* GetSurface() override { return surface_; }
  int GetKind() const override { return kKindDirect; }

  // The polygon fill's storage, bound to this renderer; null when it could not be had.
  PolygonScratch* GetPolygonScratch() { return polygonScratch_.get(); }

  // The pen and brush colours packed into the surface's format (memory order, the first
  // bytes-per-pixel bytes count) by the last realisation; a format-7 pixel starts with alpha 255.
  std::uint8_t penPixel[4] = {};
  std::uint8_t brushPixel[4] = {};
  // Copies of the styles taken at realisation; 1 draws nothing with that tool.
  std::int32_t penMode = Pen::kNone;
  std::int32_t brushMode = Brush::kNone;
  // The first byte of row 0 between Begin and End; null otherwise.
  std::uint8_t* bits = nullptr;
  std::int32_t stride = 0;
  std::uint8_t bytesPerPixel = 0;
  // One row of brush pixels (stride bytes), made by the first brush realisation; the opaque
  // polygon spans are copied from it.
  std::unique_ptr<std::uint8_t[]> brushRow;

 protected:
  explicit DirectRenderer(Surface* surface);

  // False when the construction could not get all it needs (the factories then give null).
  bool IsComplete() const { return surface_ == nullptr || polygonScratch_ != nullptr; }

 private:
  Surface* surface_ = nullptr;
  std::int32_t beginDepth_ = 0;
  std::unique_ptr<PolygonScratch> polygonScratch_;
};
