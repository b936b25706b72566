/*
 * Sets up the state the pixel writers share and brackets drawing with nested Begin and End calls,
 * so that the pixel memory is fetched at the outermost Begin and dropped when the depth returns to
 * zero.
 */
#include "graphics/render/DirectRenderer.h"

#include <new>

#include "graphics/raster/PolygonScratch.h"
#include "graphics/surface/Surface.h"

DirectRenderer::DirectRenderer(Surface* surface) : surface_(surface) {
  if (surface_ == nullptr) return;
  if (surface_->GetFormat() == PixelFormats::kRgb32) {
    penPixel[3] = 255;
    brushPixel[3] = 255;
  }
  stride = surface_->GetStride();
  bytesPerPixel = static_cast<std::uint8_t>(surface_->GetBytesPerPixel());
  if (stride == 0) {
    surface_ = nullptr;  // every drawing operation then fails
    return;
  }
  SetClip(0, 0, surface_->GetWidth() - 1, surface_->GetHeight() - 1);
  polygonScratch_.reset(new (std::nothrow) PolygonScratch(*this));
}

DirectRenderer::~DirectRenderer() {
  surface_ = nullptr;
  bits = nullptr;
}

bool DirectRenderer::Begin() {
  // A surplus End leaves the depth negative; restarting from 0 makes this call the outermost
  // again.
  if (beginDepth_ < 0 && bits == nullptr) beginDepth_ = 0;
  const bool outermost = beginDepth_ == 0;
  ++beginDepth_;
  if ((outermost || bits == nullptr) && surface_ != nullptr) bits = surface_->GetBits2();
  return bits != nullptr;
}

void DirectRenderer::End() {
  --beginDepth_;
  if (beginDepth_ == 0) bits = nullptr;
}
