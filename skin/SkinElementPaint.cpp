// How an element is invalidated and painted: background, content, border and focus frame.
#include <algorithm>

#include "foundation/ThreadBinding.h"
#include "skin/BitmapReference.h"
#include "skin/FocusFrameRenderer.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinDrawingFactory.h"
#include "skin/SkinElement.h"
#include "skin/SkinForm.h"
#include "skin/SkinFrame.h"
#include "skin/TextLayout.h"

namespace {

// The set flag takes part, so an unset colour differs from a set one with equal channels.
// GetTextLayout relies on this to decide whether its layout is still current.
bool SameColour(const Colour& a, const Colour& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha && a.set == b.set;
}

}  // namespace

// Locks nest. While the count is above zero, InvalidateRect, Update and Paint of this element do
// nothing.
void SkinElement::LockPaint() { ++paintLockCount_; }

void SkinElement::UnlockPaint() {
  // A surplus unlock leaves the count at zero, so a later lock still takes effect. The last unlock
  // hands the collected area to the element's form, if it has one.
  if (paintLockCount_ > 0) --paintLockCount_;
  if (paintLockCount_ == 0 && hasLockedUpdate_) {
    hasLockedUpdate_ = false;
    if (form_) form_->InvalidateRect(lockedUpdate_, false);
  }
}

void SkinElement::KeepUpdateWhileLocked(const SkinRect& area) {
  // The flag tells whether lockedUpdate_ is current; without it the first area would be merged
  // with one left from an earlier lock.
  lockedUpdate_ = hasLockedUpdate_ ? lockedUpdate_.Union(area) : area;
  hasLockedUpdate_ = true;
}

// Creates the canvas on first use. The result is null while there is no drawing factory, and the
// next call tries again, so callers check it.
SkinCanvas* SkinElement::EnsureCanvas() {
  if (!canvas_) {
    SkinDrawingFactory* factory = SkinDrawingFactory::Get();
    canvas_ = factory ? factory->CreateCanvas(this) : nullptr;
    if (canvas_ && created_) canvas_->Prepare();
  }
  return canvas_;
}

SkinRect SkinElement::GetCanvasClip() {
  SkinCanvas* canvas = EnsureCanvas();
  return canvas ? canvas->GetClip() : SkinRect{};
}

void SkinElement::SetCanvasClip(int x1, int x2, int y1, int y2) {
  if (SkinCanvas* canvas = EnsureCanvas()) canvas->SetClip(SkinRect{x1, x2, y1, y2});
}

bool SkinElement::CanvasHasSurface() {
  SkinCanvas* canvas = EnsureCanvas();
  return canvas && canvas->HasSurface();
}

int SkinElement::GetCanvasScreenX() {
  SkinCanvas* canvas = EnsureCanvas();
  return canvas ? canvas->GetScreenX() : 0;
}

int SkinElement::GetCanvasScreenY() {
  SkinCanvas* canvas = EnsureCanvas();
  return canvas ? canvas->GetScreenY() : 0;
}

// The element's own rectangle throughout, also for an element whose local rectangle is a part of
// it (a list's selected row).
void SkinElement::Invalidate() { InvalidateRect(SkinElement::GetLocalRect(), false); }

// Passes the request up the parents until it reaches an element with its own form or the root,
// whose canvas takes it. Every element on the way repeats the checks below, so a hidden or
// paint-locked ancestor stops it.
void SkinElement::InvalidateRect(const SkinRect& rect, bool erase) {
  if (!ThreadBinding::RequireUiThread("SkinElement::InvalidateRect")) return;
  if (paintLockCount_ > 0 || !created_ || !visible_ || rect.IsEmpty()) return;
  SkinRect own = rect;
  if (parent_) {
    // Narrow the request to what the parent shows before it travels further up.
    const int viewportX = parent_->GetViewportX();
    const int viewportY = parent_->GetViewportY();
    const SkinRect visibleArea = parent_->SkinElement::GetLocalRect().Shifted(viewportX, viewportY);
    // Example: x 0 to 49 of an element at 80, in a parent 100 wide scrolled by 20. In the parent's
    // content that is 80 to 129, the visible area is 20 to 119, and the overlap 80 to 119. Less
    // the scroll offset, the parent receives 60 to 99.
    const SkinRect inParent = rect.Shifted(GetX(), GetY());
    if (!inParent.Overlaps(visibleArea)) return;
    const SkinRect clipped = inParent.Intersection(visibleArea);
    if (!form_) {
      parent_->InvalidateRect(clipped.Shifted(-viewportX, -viewportY), erase);
      return;
    }
    // An element with its own form stops here and converts the clipped area back to its own
    // coordinates for its canvas.
    own = clipped.Shifted(-GetX(), -GetY());
  }
  // An element with a window of its own, and the root, repaint through their canvas.
  if (SkinCanvas* canvas = EnsureCanvas()) canvas->InvalidateRect(own, erase);
}

void SkinElement::Update() {
  if (paintLockCount_ > 0) return;
  if (frame_) frame_->RequestFlush();
  if (SkinCanvas* canvas = EnsureCanvas()) canvas->UpdateWindow();
}

// Draws in layers: fill and bitmap, content, border, then the focus frame on top. EndPaint is
// reached for an empty clip or a hidden element as well, so it always pairs with BeginPaint.
void SkinElement::Paint() {
  if (paintLockCount_ > 0) return;
  SkinCanvas* canvas = EnsureCanvas();
  if (!canvas) return;
  canvas->BeginPaint();
  if (!canvas->GetClip().IsEmpty() && visible_) {
    const SkinPen pen(1, textColour_);
    const SkinBrush brush(backgroundColour_, SkinBrush::kSolid);
    canvas->SetPen(&pen);
    canvas->SetBrush(&brush);
    PaintBackground(canvas, true);
    // PaintBackground selects its own pen and brush, which are locals or null, so the defaults are
    // selected again before the content and again before the border.
    canvas->SetPen(&pen);
    canvas->SetBrush(&brush);
    PaintContent(canvas);
    canvas->SetPen(&pen);
    canvas->SetBrush(&brush);
    PaintBackground(canvas, false);
    if (focusRenderer_ && HasFocus()) focusRenderer_->Draw(canvas, this);
  }
  canvas->EndPaint();
}

// Called twice by Paint: with fillPass before the content for the fill and the bitmap, and without
// it afterwards for the border, which therefore lies over the content. The null pen keeps the fill
// from getting an outline.
void SkinElement::PaintBackground(SkinCanvas* canvas, bool fillPass) {
  if (!canvas) return;
  canvas->SetPen(nullptr);
  const SkinRect local = SkinElement::GetLocalRect();
  if (fillPass) {
    if (bgMode_ == kBgOpaque || bgMode_ == kBgTextColour) {
      const SkinBrush fill(bgMode_ == kBgOpaque ? backgroundColour_ : textColour_, SkinBrush::kSolid);
      canvas->SetBrush(&fill);
      canvas->DrawRect(local);
    }
    if (backgroundBitmap_) backgroundBitmap_->Draw(canvas);
    return;
  }
  if (borderWidth_ <= 0) return;
  const SkinPen border(borderWidth_, borderColour_.set ? borderColour_ : textColour_);
  canvas->SetPen(&border);
  // Without a brush the rectangle stays hollow; otherwise it would cover the content already
  // painted.
  canvas->SetBrush(nullptr);
  if (borderCornerSize_ > 0) {
    canvas->DrawRoundRect(local, SkinPoint{borderCornerSize_, borderCornerSize_});
  } else {
    canvas->DrawRect(local);
  }
}

void SkinElement::PaintContent(SkinCanvas*) {}

void SkinElement::SetBackgroundBitmap(BitmapReference* reference) {
  // The element owns the reference and deletes the previous one, so passing the current one again
  // must return before the delete.
  if (reference == backgroundBitmap_) return;
  delete backgroundBitmap_;
  backgroundBitmap_ = reference;
}

void SkinElement::PaintText(SkinCanvas* canvas) {
  if (!text_ || !canvas) return;
  TextLayout* layout = GetTextLayout();
  if (!layout) return;
  const SkinRect area = GetTextDrawArea();
  const SkinBrush brush(backgroundColour_, SkinBrush::kSolid);
  canvas->SetBrush(&brush);
  canvas->SetBkMode(bgMode_);
  canvas->DrawTextLayout(layout, area, alignFlags_, firstTextLine_, 0);
  canvas->SetBkMode(0);
}

// Limits the text area to the element, insets it by the text space and then applies the offset.
// For a full-width area in an element 100 wide, with space 3 and offset 2: 0 to 99, then 3 to 96,
// then 5 to 98.
SkinRect SkinElement::GetTextDrawArea() {
  const SkinRect local = SkinElement::GetLocalRect();
  SkinRect area = GetResolvedTextRect();
  area.x2 = std::min(area.x2, local.x2);
  area.y2 = std::min(area.y2, local.y2);
  return SkinRect{area.x1 + textSpace_, area.x2 - textSpace_, area.y1 + textSpace_, area.y2 - textSpace_}
      .Shifted(textOffsetX_, textOffsetY_)
      .Normalised();
}

// Paints the content alone, without background, border or focus frame, onto a canvas belonging to
// another element. Owner and parent are swapped for the duration, and both must be restored before
// returning.
void SkinElement::PaintTo(SkinCanvas* canvas) {
  if (!canvas) return;
  // The content resolves its coordinates against the canvas's owner for the time of the call.
  SkinElement* owner = canvas->GetOwner();
  SkinElement* parent = parent_;
  canvas->SetOwner(this);
  parent_ = owner;
  canvas->BeginPaint();
  PaintContent(canvas);
  canvas->EndPaint();
  canvas->SetOwner(owner);
  parent_ = parent;
}

// The focused colour wins over the selected one, and that over the normal one. If the selected
// colour is asked for but not set, the focused colour stands in; a colour that is not set never
// replaces another.
const Colour& SkinElement::GetCurrentTextColour() {
  const Colour* colour = &textColour_;
  if (useSelectedColour_ && selectedTextColour_.set) colour = &selectedTextColour_;
  const bool emphasised = HasFocus() || selected_ || (useSelectedColour_ && !selectedTextColour_.set);
  if (emphasised && focusedTextColour_.set) colour = &focusedTextColour_;
  return *colour;
}

TextLayout* SkinElement::GetTextLayout() {
  if (!created_ || !text_) return nullptr;
  const SkinRect area = GetResolvedTextRect();
  // The space is taken off both sides: an area 100 wide with a space of 3 leaves 94 for the lines.
  const int width = area.Width() - 2 * textSpace_;
  const Colour& colour = GetCurrentTextColour();
  const int fontId = fontId_ >= 0 ? fontId_ : 0;
  // The layout is reused while width, font and colour still match. The text, the line limit and
  // the alignment are not compared, so changing one of them does not cause a rebuild by itself.
  if (textLayout_ && textLayout_->HasLines() && textLayout_->GetWidth() == width &&
      textLayout_->GetFirstFontId() == fontId && textLayout_->GetFirstColour() &&
      SameColour(*textLayout_->GetFirstColour(), colour)) {
    return textLayout_;
  }
  if (!textLayout_) {
    SkinDrawingFactory* factory = SkinDrawingFactory::Get();
    textLayout_ = factory ? factory->CreateTextLayout(EnsureCanvas(), frame_) : nullptr;
    if (!textLayout_) return nullptr;
  }
  textLayout_->Build(text_, fontId, colour, width, wordBreakChars_, maxTextLines_);
  textLayout_->Shorten(TextLayout::kShortMark, alignFlags_);
  return textLayout_;
}

void SkinElement::SetHAlign(int align) {
  if (align != kAlignLeft && align != kAlignCentre && align != kAlignRight) return;
  hAlign_ = align;
  // Clears just the horizontal bits, so the vertical alignment and the word-break flag survive. An
  // unknown value was already rejected above. SetVAlign mirrors this.
  alignFlags_ = (alignFlags_ & ~(kAlignLeft | kAlignCentre | kAlignRight)) | align;
}

void SkinElement::SetVAlign(int align) {
  if (align != kAlignTop && align != kAlignMiddle && align != kAlignBottom) return;
  vAlign_ = align;
  alignFlags_ = (alignFlags_ & ~(kAlignTop | kAlignMiddle | kAlignBottom)) | align;
}

// transparent_ is derived from the mode, so changes should go through here to keep the two in
// step.
void SkinElement::SetBackgroundMode(int mode) {
  bgMode_ = mode;
  transparent_ = mode == kBgTransparent;
}

void SkinElement::SetOwnsName(int value, bool suppress) {
  // Uses the lowest bit of value and can set it but not clear it: 3 sets bit 0, while 2 or 0
  // changes nothing.
  if (!suppress) optionBits_ |= value & 1;
}
