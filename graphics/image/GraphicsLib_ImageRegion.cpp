/*
 * Draws a rectangle of an image through a renderer. Draw and DrawPart turn the rectangle into a
 * size and a source corner, and BlitArea then chooses between three kinds of copy. The constructor
 * takes a lock on the image and Release gives it back before deleting the object, so a region must
 * be created with new and must not be touched after Release.
 */
#include "graphics/image/GraphicsLib_ImageRegion.h"

#include <new>

#include "graphics/image/GraphicsLib_Image.h"
#include "graphics/render/Renderer.h"

GraphicsLib_ImageRegion::GraphicsLib_ImageRegion(GraphicsLib_Image* image) : image_(image) {
  if (image_ == nullptr) return;
  // The lock is taken whether or not the image is loaded, because Release unlocks any image that
  // is not null.
  image_->Lock();
  if (image_->IsLoaded()) {
    rect_.right = image_->GetWidth();
    rect_.bottom = image_->GetHeight();
  }
}

GraphicsLib_ImageRegion* GraphicsLib_ImageRegion::Clone() {
  // The constructor gives the copy its own lock and a default rectangle, which SetRect then
  // replaces. The setters copy values, so the two regions share just the image.
  auto* copy = new (std::nothrow) GraphicsLib_ImageRegion(image_);
  if (copy == nullptr) return nullptr;
  copy->SetOffset(GetOffset());
  copy->SetRect(GetRect());
  copy->SetTransparentColour(GetTransparentColour());
  return copy;
}

const Colour* GraphicsLib_ImageRegion::GetTransparentColour() const {
  return transparent_.set != 0 ? &transparent_ : nullptr;
}

void GraphicsLib_ImageRegion::SetTransparentColour(const Colour* colour) {
  if (colour == nullptr) {
    transparent_.set = 0;
    return;
  }
  transparent_.SetRgba(colour->red, colour->green, colour->blue, colour->alpha);
}

void GraphicsLib_ImageRegion::SetRect(const GfxRect* rect) {
  if (rect != nullptr) rect_ = *rect;
}

void GraphicsLib_ImageRegion::SetOffset(const int* offset) {
  if (offset == nullptr) return;
  offset_[0] = offset[0];
  offset_[1] = offset[1];
}

bool GraphicsLib_ImageRegion::BlitArea(Renderer* renderer, int x, int y, int width, int height, int sourceX,
                                       int sourceY) {
  renderer->Begin();
  Surface* source = image_ != nullptr ? image_->GetSurface() : nullptr;
  Surface* mask = image_ != nullptr ? image_->GetMask() : nullptr;
  bool result;
  if (transparent_.set != 0) {
    const Color4 key{transparent_.red, transparent_.green, transparent_.blue, transparent_.alpha};
    result = renderer->TransparentBlit(source, x, y, width, height, sourceX, sourceY, &key);
  } else if (mask != nullptr) {
    result = renderer->MaskBlit(source, x, y, width, height, sourceX, sourceY, mask);
  } else {
    result = renderer->Blit(source, x, y, width, height, sourceX, sourceY);
  }
  // The result waits in a variable so that End follows Begin after each kind of blit.
  renderer->End();
  return result;
}

bool GraphicsLib_ImageRegion::Draw(Renderer* renderer, int x, int y) {
  if (renderer == nullptr) return false;
  return BlitArea(renderer, x + offset_[0], y + offset_[1], rect_.right - rect_.left + 1,
                  rect_.bottom - rect_.top + 1, rect_.left, rect_.top);
}

bool GraphicsLib_ImageRegion::DrawPart(Renderer* renderer, int x, int y, const GfxRect* part) {
  if (renderer == nullptr || part == nullptr) return false;
  // The part moves inside the source rectangle, keeping its own size (right and bottom one past
  // the part, as the blit size below is their difference).
  GfxRect candidate;
  candidate.left = rect_.left + part->left;
  candidate.top = rect_.top + part->top;
  candidate.right = candidate.left + (part->right - part->left + 1);
  candidate.bottom = candidate.top + (part->bottom - part->top + 1);
  // The source rectangle's right column and bottom row belong to it (Draw copies them too).
  GfxRect source = rect_;
  source.right += 1;
  source.bottom += 1;
  // With source columns 10 to 19 and a part from 5 to 14, candidate runs from 15 to 25 and source
  // from 10 to 20; the overlap, 15 to 20, gives a width of 5.
  const GfxRect visible = source.Intersection(candidate);
  return BlitArea(renderer, x + offset_[0], y + offset_[1], visible.right - visible.left,
                  visible.bottom - visible.top, visible.left, visible.top);
}

void GraphicsLib_ImageRegion::Release() {
  GraphicsLib_Image* image = image_;
  image_ = nullptr;
  if (image != nullptr) image->Unlock();
  delete this;
}
