/*
 * Everything is read through the region: it leads to the image, and the image to its surface. The
 * region or image may be missing, so each getter checks on the way and falls back to a failure
 * value.
 */
#include "skin/SkinBitmap.h"

#include "foundation/Colour.h"
#include "graphics/image/GraphicsLib_Image.h"
#include "graphics/image/GraphicsLib_ImageRegion.h"
#include "graphics/render/DirectRenderers.h"
#include "graphics/surface/Surface.h"

SkinBitmap::SkinBitmap(int id, BitmapList* list, GraphicsLib_ImageRegion* region)
    : id_(id), list_(list), region_(region) {
  GraphicsLib_Image* image = region_ ? region_->GetImage() : nullptr;
  if (image && image->GetName()) name_ = image->GetName();
}

SkinBitmap::~SkinBitmap() {
  if (region_) region_->Release();
}

Surface* SkinBitmap::GetSurface() const {
  GraphicsLib_Image* image = region_ ? region_->GetImage() : nullptr;
  return image ? image->GetSurface() : nullptr;
}

int SkinBitmap::GetWidth() {
  GraphicsLib_Image* image = region_ ? region_->GetImage() : nullptr;
  return image ? image->GetWidth() : -1;
}

int SkinBitmap::GetHeight() {
  GraphicsLib_Image* image = region_ ? region_->GetImage() : nullptr;
  return image ? image->GetHeight() : -1;
}

bool SkinBitmap::GetPixel(int x, int y, Colour& colour) {
  Surface* surface = GetSurface();
  if (!surface) return false;
  Renderer* renderer = CreateDirectRenderer(surface);
  if (!renderer) return false;
  // Pixel access is bracketed by Begin and End, and the renderer is released before the result is
  // checked, so a failed read does not leak it. The caller's colour is left untouched on failure.
  renderer->Begin();
  Color4 value;  // opaque black unless the pixel says otherwise
  const bool read = renderer->GetPixel(x, y, &value);
  renderer->End();
  renderer->Release();
  if (!read) return false;
  colour.SetRgba(value.red, value.green, value.blue, value.alpha);
  return true;
}

int SkinBitmap::GetPixelFormat() {
  Surface* surface = GetSurface();
  // The renderer library's formats are mapped to the toolkit's own codes; formats without a
  // counterpart become unknown.
  switch (surface ? surface->GetFormat() : 0) {
    case PixelFormats::kGrey8:
      return kFormatGrey;
    case PixelFormats::kRgb565:
      return kFormat565;
    case PixelFormats::kRgb24:
      return kFormat24;
    case PixelFormats::kRgb32:
      return kFormat32;
    default:
      return kFormatUnknown;
  }
}
