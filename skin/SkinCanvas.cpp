/*
 * Turns an element's drawing calls, given in element coordinates, into renderer calls on a
 * surface. The outermost BeginPaint fixes the origin, finds the surface (an own one for a form or
 * on request, otherwise the nearest ancestor's) and creates the renderer; the matching EndPaint
 * releases it. Pen, brush, font and clip are stored here as well, so they can be set before
 * painting and are handed over once a renderer exists. A later change of pen, brush or font
 * reaches a live renderer at once, but a clip is read by the outermost BeginPaint and so must be
 * set before it.
 */
#include "skin/SkinCanvas.h"

#include <algorithm>
#include <cstring>

#include "foundation/Colour.h"
#include "foundation/SkinManager.h"
#include "graphics/font/GraphicsLib_Font.h"
#include "graphics/render/CombinedRenderers.h"
#include "graphics/render/GdiRenderer.h"
#include "graphics/surface/DibSurface.h"
#include "skin/PaintContext.h"
#include "skin/SkinBitmap.h"
#include "skin/SkinElement.h"
#include "skin/SkinFont.h"
#include "skin/SkinForm.h"
#include "skin/SkinFrameImpl.h"
#include "skin/TextLayout.h"

namespace {

// The own surfaces and the scratch surface for measuring text share this format.
constexpr PixelFormat kSurfaceFormat = PixelFormats::kRgb565;

// The colour's set flag is not carried over, so a caller to whom an unset colour matters tests it
// first, as Blit does.
Color4 ToColor4(const Colour& colour) { return Color4{colour.red, colour.green, colour.blue, colour.alpha}; }

// Pen and brush styles: 1 none, 2 dashed, 3 drawn solid; anything else solid.
int MapStyle(int style) { return style == 1 || style == 2 || style == 3 ? style : 0; }

}  // namespace

// The two pen records start out different: until SetPen is called, the renderer is given a solid
// pen of width 1, whatever pen_ says.
SkinCanvas::SkinCanvas(SkinElement* owner) : owner_(owner) {
  pen_.width = 0;
  pen_.style = 1;
  rendererPen_.width = 1;
  rendererPen_.style = Pen::kSolid;
}

// The paint context is told first, because BeginPaint may have queued this canvas there. The
// renderer goes before the surface it draws into.
SkinCanvas::~SkinCanvas() {
  if (paintContext_) paintContext_->Forget(this);
  ReleaseRenderer();
  if (ownSurface_) ownSurface_->Release();
}

// Clearing the pointer makes a second call harmless and lets the drawing calls answer false from
// here on.
void SkinCanvas::ReleaseRenderer() {
  if (!renderer_) return;
  renderer_->End();
  renderer_->Release();
  renderer_ = nullptr;
}

// ---- Life.

int SkinCanvas::Prepare() {
  // A size still negative is taken from the owner now; one set earlier by Resize stays. Resize
  // then remakes an own surface that already exists, but does not create a first one.
  prepared_ = true;
  if (owner_) {
    if (width_ < 0) width_ = owner_->GetWidth();
    if (height_ < 0) height_ = owner_->GetHeight();
  }
  Resize(width_, height_);
  return 0;
}

// The renderer is released before its surface is replaced. When this happens between BeginPaint
// and EndPaint, the drawing calls answer false until the next outermost BeginPaint. The new
// surface starts without the old picture, and a width or height of 0 or less leaves the canvas
// without one.
void SkinCanvas::Resize(int width, int height) {
  width_ = width == -1 && owner_ ? owner_->GetWidth() : width;
  height_ = height == -1 && owner_ ? owner_->GetHeight() : height;
  ReleaseRenderer();
  if (ownSurface_) {
    ownSurface_->Release();
    ownSurface_ = nullptr;
    MakeOwnSurface();
  }
}

void SkinCanvas::MakeOwnSurface() {
  if (width_ > 0 && height_ > 0) ownSurface_ = CreateDibSurface(width_, height_, kSurfaceFormat);
}

// The flag is set even when no surface could be made, for instance while the size is still -1;
// BeginPaint then tries again. From here on the origin is 0,0, since the element's corner is the
// corner of its own surface.
void SkinCanvas::UseOwnSurface() {
  if (usesOwnSurface_) return;
  if (!ownSurface_) MakeOwnSurface();
  usesOwnSurface_ = true;
}

// The search starts at the parent and passes over ancestors that have no canvas or whose canvas
// has no surface.
bool SkinCanvas::HasSurface() {
  if (ownSurface_) return true;
  for (SkinElement* element = owner_ ? owner_->GetParent() : nullptr; element; element = element->GetParent()) {
    SkinCanvas* canvas = element->GetCanvas();
    if (canvas && canvas->ownSurface_) return true;
  }
  return false;
}

// The surface is lent: no reference is added for the caller, who must not release it.
Surface* SkinCanvas::FindSurface() {
  if (ownSurface_) return ownSurface_;
  for (SkinElement* element = owner_ ? owner_->GetParent() : nullptr; element; element = element->GetParent()) {
    SkinCanvas* canvas = element->EnsureCanvas();
    if (canvas && canvas->ownSurface_) return canvas->ownSurface_;
  }
  return nullptr;
}

bool SkinCanvas::OwnerHasForm() const { return owner_ && owner_->GetForm(); }

// ---- Position.

int SkinCanvas::GetScreenX() {
  if (!owner_ || OwnerHasForm() || usesOwnSurface_) return 0;
  SkinElement* parent = owner_->GetParent();
  if (!parent) return 0;
  return parent->GetCanvasScreenX() + owner_->GetX() - parent->GetViewportX();
}

int SkinCanvas::GetScreenY() {
  if (!owner_ || OwnerHasForm() || usesOwnSurface_) return 0;
  SkinElement* parent = owner_->GetParent();
  if (!parent) return 0;
  return parent->GetCanvasScreenY() + owner_->GetY() - parent->GetViewportY();
}

// The origin is a snapshot: an element moved during painting goes on drawing at the old place
// until this runs again.
void SkinCanvas::UpdateOrigin() {
  originX_ = GetScreenX();
  originY_ = GetScreenY();
}

// ---- Painting.

void SkinCanvas::BeginPaint() {
  // Counted even when nothing can be painted, so that the matching EndPaint stays in balance.
  ++beginCount_;
  if (beginCount_ != 1 || renderer_ || !owner_) return;
  UpdateOrigin();
  Surface* surface = nullptr;
  if (OwnerHasForm() || usesOwnSurface_) {
    // A window of its own always paints off-screen first: the renderer needs a surface, and the
    // paint context copies it to the window, whether the frame double-buffers or not.
    if (!ownSurface_) {
      // The size can still be unset here when painting comes before Prepare.
      if (width_ < 0) width_ = owner_->GetWidth();
      if (height_ < 0) height_ = owner_->GetHeight();
      MakeOwnSurface();
    }
    // A canvas that draws into an ancestor's surface is not queued, because its pixels already lie
    // on the surface of that ancestor.
    if (paintContext_) paintContext_->Queue(this);
    surface = ownSurface_;
  } else {
    surface = FindSurface();
  }
  // Without a surface the renderer stays null, and the element's drawing calls then answer false
  // instead of failing.
  renderer_ = surface ? CreateCombinedRenderer(surface) : nullptr;
  if (!renderer_) return;
  renderer_->Begin();
  // Text needs some font, so font 0 stands in when none was chosen. A font chosen before painting
  // is unknown to the new renderer, hence the separate hand-over after this.
  if (!font_) SelectFont(0);
  HandFontToRenderer();
  // The renderer is new and has taken over neither pen nor brush, so both the stored records and
  // its own copies are marked as changed.
  rendererPen_.dirty = true;
  rendererBrush_.dirty = true;
  renderer_->pen.Assign(rendererPen_);
  renderer_->pen.dirty = true;
  renderer_->SetBrush(rendererBrush_);
  renderer_->brush.dirty = true;
  // The clip moves from element to surface coordinates: with an origin of 40, columns 0 to 19
  // become 40 to 59.
  renderer_->SetClip(originX_ + clip_.x1, originY_ + clip_.y1, originX_ + clip_.x2, originY_ + clip_.y2);
}

void SkinCanvas::EndPaint() {
  --beginCount_;
  // A surplus EndPaint is absorbed by going back to 0. A count left at -1 would make the next
  // BeginPaint reach 0 instead of 1, and it would create no renderer.
  if (beginCount_ <= 0) {
    beginCount_ = 0;
    ReleaseRenderer();
  }
}

void SkinCanvas::InvalidateRect(const SkinRect& rect, bool erase) {
  if (!owner_) return;
  SkinRect area = rect;
  // For an owner with a form the rectangle already is in window coordinates; otherwise it is moved
  // by the element's place on the surface.
  if (!OwnerHasForm()) area = rect.Shifted(GetScreenX(), GetScreenY()).Normalised();
  if (SkinForm* form = owner_->FindForm()) form->InvalidateRect(area, erase);
}

void SkinCanvas::UpdateWindow() {
  if (SkinForm* form = owner_ ? owner_->FindForm() : nullptr) form->UpdateWindow();
}

ce::HWND SkinCanvas::GetWindowHandle() {
  SkinForm* form = owner_ ? owner_->FindForm() : nullptr;
  return form ? form->GetWindow() : nullptr;
}

// ---- Pen, brush, font.

bool SkinCanvas::SetPen(const SkinPen* pen) {
  if (!pen) {
    // pen_ keeps its last value, so text laid out by DrawTextInRect and masks drawn by
    // BlendBitmapPart still use that colour after the pen is taken away.
    rendererPen_.width = 0;
    rendererPen_.style = Pen::kNone;
    rendererPen_.dirty = true;
    if (!renderer_) return false;
    renderer_->pen.Assign(rendererPen_);
    return true;
  }
  pen_ = *pen;
  pen_.style = MapStyle(pen->style);
  Pen wanted;
  wanted.width = static_cast<std::uint16_t>(pen_.width);
  wanted.colour = ToColor4(pen_.colour);
  wanted.style = pen_.style;
  rendererPen_.Assign(wanted);
  if (renderer_) renderer_->pen.Assign(rendererPen_);
  return true;
}

bool SkinCanvas::SetBrush(const SkinBrush* brush) {
  if (!brush) {
    rendererBrush_.style = Brush::kNone;
    rendererBrush_.dirty = true;
  } else {
    brush_ = *brush;
    brush_.style = MapStyle(brush->style);
    rendererBrush_.SetColor(ToColor4(brush_.colour));
    // The style is compared first, so that setting the same style again does not mark the brush as
    // changed.
    if (rendererBrush_.style != brush_.style) {
      rendererBrush_.style = brush_.style;
      rendererBrush_.dirty = true;
    }
  }
  if (renderer_) renderer_->SetBrush(rendererBrush_);
  return true;
}

// Called both when a renderer is created and when a font is selected, so the two can happen in
// either order.
void SkinCanvas::HandFontToRenderer() {
  if (!renderer_ || !font_ || !font_->GetFont()) return;
  FontRef ref;
  ref.font = font_->GetFont();
  renderer_->SelectFont(&ref);
}

bool SkinCanvas::SelectFont(int fontId) {
  if (font_ && font_->GetId() == fontId) return true;
  SkinFont* found = nullptr;
  // The first source that exists decides: the paint context's frame, then the owner's frame, then
  // the manager. A font missing there is not looked for in the next one.
  if (paintContext_ && paintContext_->GetFrame()) {
    found = paintContext_->GetFrame()->GetFont(fontId);
  } else if (owner_ && owner_->GetFrame()) {
    found = owner_->GetFrame()->GetFont(fontId);
  } else if (SkinManager* manager = SkinManager::Instance()) {
    found = manager->GetFont(fontId);
  }
  if (found) {
    font_ = found;
    HandFontToRenderer();
    return true;
  }
  // An unknown id falls back to font 0 but still answers false, so the caller can tell. The test
  // for 0 ends the recursion when font 0 is missing too; the font selected before then stays.
  if (fontId != 0) SelectFont(0);
  return false;
}

int SkinCanvas::GetFontHeight() { return font_ ? font_->GetHeight() : 0; }

int SkinCanvas::GetFontAscent() { return font_ ? font_->GetAscent() : 0; }

int SkinCanvas::MeasureText(const char* text, int fontId) {
  if (!text) return 0;
  // The font stays selected after measuring, so a caller that draws next in another font must
  // select that one again.
  SelectFont(fontId);
  int width = 0;
  int height = 0;
  GetTextExtent(text, width, height, 0);
  return width;
}

void SkinCanvas::MeasureInk(const char* text, int fontId, int& left, int& right) {
  left = right = 0;
  if (!text) return;
  SelectFont(fontId);
  GraphicsLib_Font* font = font_ ? font_->GetFont() : nullptr;
  if (font && font->MeasureInk(text, &left, &right)) return;
  // Without ink bounds the text counts as filling its whole measured width from column 0.
  left = 0;
  right = MeasureText(text, fontId);
}

bool SkinCanvas::GetTextExtent(const char* text, int& width, int& height, int angle) {
  width = height = 0;
  if (!text || !font_) return false;
  if (renderer_) return font_->Measure(renderer_, angle, text, width, height) != 0;
  // Outside painting a scratch renderer measures.
  Surface* scratch = CreateDibSurface(1, 1, kSurfaceFormat);
  // One pixel is enough, because nothing is drawn. The scratch renderer stays local, so measuring
  // does not open the canvas for drawing.
  Renderer* renderer = scratch ? CreateGdiRenderer(scratch) : nullptr;
  bool measured = false;
  if (renderer) {
    renderer->Begin();
    if (font_->GetFont()) {
      FontRef ref;
      ref.font = font_->GetFont();
      renderer->SelectFont(&ref);
    }
    measured = font_->Measure(renderer, angle, text, width, height) != 0;
    renderer->End();
    renderer->Release();
  }
  if (scratch) scratch->Release();
  return measured;
}

// ---- Shapes.

bool SkinCanvas::DrawLine(int x1, int y1, int x2, int y2) {
  if (!renderer_) return false;
  return renderer_->DrawLine(originX_ + x1, originY_ + y1, originX_ + x2, originY_ + y2);
}

bool SkinCanvas::DrawRectangle(int x1, int y1, int x2, int y2) {
  if (!renderer_) return false;
  return renderer_->DrawRectangle(originX_ + x1, originY_ + y1, originX_ + x2, originY_ + y2);
}

bool SkinCanvas::DrawRect(const SkinRect& rect) { return DrawRectangle(rect.x1, rect.y1, rect.x2, rect.y2); }

bool SkinCanvas::DrawRoundRect(const SkinRect& rect, SkinPoint corner) {
  if (!renderer_) return false;
  return renderer_->DrawRoundRect(originX_ + rect.x1, originY_ + rect.y1, originX_ + rect.x2, originY_ + rect.y2,
                                  corner.x, corner.y);
}

bool SkinCanvas::DrawCircle(int centreX, int centreY, int radius) {
  if (!renderer_) return false;
  const auto r = static_cast<std::uint16_t>(radius);
  // Nothing to draw counts as success, unlike a missing renderer.
  if (r == 0) return true;
  return renderer_->DrawCircle(originX_ + centreX, originY_ + centreY, r);
}

bool SkinCanvas::DrawEllipse(int centreX, int centreY, int radiusX, int radiusY) {
  if (!renderer_) return false;
  const int rx = static_cast<std::uint16_t>(radiusX);
  const int ry = static_cast<std::uint16_t>(radiusY);
  if (rx == 0 || ry == 0) return true;
  // Centre and radii become an enclosing rectangle: centre 50 with radius 10 gives the edges 40
  // and 60.
  return renderer_->DrawEllipse(originX_ + centreX - rx, originY_ + centreY - ry, originX_ + centreX + rx,
                                originY_ + centreY + ry);
}

bool SkinCanvas::DrawEllipseInRect(const SkinRect& rect) {
  if (!renderer_) return false;
  return renderer_->DrawEllipse(originX_ + rect.x1, originY_ + rect.y1, originX_ + rect.x2, originY_ + rect.y2);
}

bool SkinCanvas::DrawPolygon(const SkinPoint* points, int count) {
  if (!renderer_ || !points || count <= 0) return false;
  // A point takes two 32-bit numbers, 8 bytes. The buffer is kept between calls and replaced when
  // a polygon needs more: after 3 points (24 bytes), one of 5 (40 bytes) makes a new one. The
  // caller's points stay unchanged.
  const int bytes = count * 8;
  if (bytes > pointCapacity_) {
    pointBuffer_ = std::make_unique<std::int32_t[]>(static_cast<size_t>(count) * 2);
    pointCapacity_ = bytes;
  }
  auto* shifted = reinterpret_cast<Point*>(pointBuffer_.get());
  for (int i = 0; i < count; ++i) {
    shifted[i].x = originX_ + points[i].x;
    shifted[i].y = originY_ + points[i].y;
  }
  return renderer_->DrawPolygonInt(shifted, static_cast<unsigned>(count));
}

bool SkinCanvas::DrawArc(int x1, int y1, int x2, int y2, int startX, int startY, int endX, int endY,
                         int lineWidth) {
  if (!renderer_) return false;
  return renderer_->DrawArc(originX_ + x1, originY_ + y1, originX_ + x2, originY_ + y2, originX_ + startX,
                            originY_ + startY, originX_ + endX, originY_ + endY, lineWidth);
}

// ---- Bitmaps.

bool SkinCanvas::Blit(Surface* surface, const SkinRect& destination, const SkinRect& source,
                      const Colour* transparent) {
  if (!renderer_ || !surface) return false;
  const int x = originX_ + destination.x1;
  const int y = originY_ + destination.y1;
  // Edges are inclusive, so source columns 0 to 31 are 32 wide. The size comes from the source
  // alone; the destination gives the top-left corner and nothing is stretched.
  const int width = source.x2 - source.x1 + 1;
  const int height = source.y2 - source.y1 + 1;
  if (transparent && transparent->set) {
    const Color4 key = ToColor4(*transparent);
    return renderer_->TransparentBlit(surface, x, y, width, height, source.x1, source.y1, &key);
  }
  return renderer_->Blit(surface, x, y, width, height, source.x1, source.y1);
}

bool SkinCanvas::DrawBitmapPart(SkinBitmap* bitmap, const SkinRect& destination, const SkinRect& source,
                                const Colour* transparent) {
  return bitmap && Blit(bitmap->GetSurface(), destination, source, transparent);
}

bool SkinCanvas::DrawBitmap(Surface* surface, const SkinRect& destination, const SkinRect& source,
                            const Colour* transparent) {
  return Blit(surface, destination, source, transparent);
}

bool SkinCanvas::BlendBitmapPart(SkinBitmap* bitmap, const SkinRect& destination, const SkinRect& source) {
  Surface* mask = bitmap ? bitmap->GetSurface() : nullptr;
  if (!renderer_ || !mask) return false;
  // The bitmap supplies coverage and the pen the colour, so the pen must be set before this call.
  const Color4 colour = ToColor4(pen_.colour);
  return renderer_->FillMask(&colour, originX_ + destination.x1, originY_ + destination.y1,
                             source.x2 - source.x1 + 1, source.y2 - source.y1 + 1, source.x1, source.y1, mask);
}

// ---- Text.

bool SkinCanvas::DrawTextInRect(const char* text, const SkinRect& rect, int flags, const char* breakChars,
                                int maxLines, int angle) {
  if (!text || !*text) return false;
  TextLayout layout(this);
  // The line width counts both edges. Without kWordBreak the layout is given a limit of one line,
  // whatever maxLines says.
  layout.Build(text, font_ ? font_->GetId() : 0, pen_.colour, rect.x2 - rect.x1 + 1, breakChars,
               (flags & kWordBreak) ? maxLines : 1);
  if (flags & kMeasureOnly) return true;
  // Shortening works on the finished lines and so follows Build; its flag is then removed, as
  // drawing has no more use for it.
  if (flags & kShortenToFit) layout.Shorten(TextLayout::kShortMark, flags);
  return DrawTextLayout(&layout, rect, flags & ~kShortenToFit, 0, angle);
}

bool SkinCanvas::DrawTextLayout(TextLayout* layout, const SkinRect& rect, int flags, int firstLine, int angle) {
  return layout && layout->Draw(this, rect, flags, firstLine, angle);
}

bool SkinCanvas::DrawString(const char* text, const SkinRect& rect, int flags, int angle) {
  if (!font_) SelectFont(0);
  if (!renderer_ || !font_ || !text) return false;
  // The font takes inclusive edges; a system font widens them by one itself.
  const SkinRect area = rect.Normalised().Shifted(originX_, originY_);
  // The edges go in as both x values, then both y values, unlike the shape calls, which take
  // corner by corner.
  return font_->DrawText(renderer_, angle, text, area.x1, area.x2, area.y1, area.y2, flags) != 0;
}
