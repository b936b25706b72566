/*
 * Shows one row of a bitmap strip next to a text. SetText splits a text such as "3#Mail" into row
 * 3 for SetIconIndex and "Mail" for the base class; SetIconIndex moves the bitmap's source to that
 * row and PlaceTextBesideBitmap keeps the text clear of it. icon_ is the bitmap in use, while
 * ownIcon_ holds the one this object must free.
 */
#include "skin/SkinIcon.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/SkinApplication.h"
#include "skin/BitmapReference.h"
#include "skin/FocusRenderer.h"
#include "skin/SkinDrawingFactory.h"
#include "skin/SkinNode.h"
#include "skin/TextLayout.h"

SkinIcon::SkinIcon(SkinNode* node, bool load, const char* bitmapProperty) : SkinElement(node) {
  kind_ = kKind;
  canTakeFocus_ = false;
  repaintOnTextChange_ = true;
  if (!node) return;
  iconOffsetAlways_ = HasProperty("iconoffsetalways");
  iconHasNoText_ = HasProperty("iconhasnotext");
  const char* description = load ? GetProperty(bitmapProperty ? bitmapProperty : "bitmapreference") : nullptr;
  if (SkinDrawingFactory* drawing = SkinDrawingFactory::Get(); description && drawing) {
    bool hasColour = false;
    ownIcon_.reset(drawing->CreateBitmapReference(description, node->bitmaps, hasColour));
    if (ownIcon_) {
      if (hasColour) SetBackgroundMode(kBgTransparent);
      UseBitmap(ownIcon_.get());
      PlaceTextBesideBitmap();
    }
  }
  if (HasProperty("texthasiconindex")) {
    textHasIconIndex_ = true;
    if (text_) {
      const std::string current = text_;
      // The text was stored before the flag was set, so it goes through SetText again to have its
      // index read. The copy is needed because SetText may replace the buffer text_ points to.
      SetText(current.c_str(), false);
    }
  }
}

SkinIcon::~SkinIcon() = default;

void SkinIcon::TakeBitmap(std::unique_ptr<BitmapReference> bitmap) {
  ownIcon_ = std::move(bitmap);
  // Must follow the move at once, as icon_ may still point to the bitmap just freed.
  UseBitmap(ownIcon_.get());
}

void SkinIcon::UseBitmap(BitmapReference* bitmap) {
  icon_ = bitmap;
  if (bitmap) iconRowHeight_ = bitmap->GetDestination().Height();
}

void SkinIcon::PlaceTextBesideBitmap() {
  if (!icon_ || (!iconOffsetAlways_ && iconIndex_ < 0)) return;
  const SkinRect& destination = icon_->GetDestination();
  const int left = textSpace_ + destination.x2;
  // Text that starts far enough right, or below the bitmap, stays put. With a spacing of 2 and a
  // right edge of 16, text at x 0 moves to 18.
  if (textRect_.x1 < left && textRect_.y1 < destination.y2) SetTextRect(left, textRect_.x2, textRect_.y1, textRect_.y2);
}

void SkinIcon::SetIconIndex(int index, bool force) {
  if (!icon_ || (textHasIconIndex_ && !force)) return;
  iconIndex_ = index;
  if (index < 0) {
    if (!iconOffsetAlways_) SetTextRect(0, textRect_.x2, textRect_.y1, textRect_.y2);
  } else {
    // Rows are as high as the destination: at 16 pixels, index 2 starts at y 32.
    icon_->SetSourcePosition(icon_->GetSource().x1, index * iconRowHeight_);
    PlaceTextBesideBitmap();
  }
  if (textLayout_) textLayout_->SetWidth(-1);
  Invalidate();
}

void SkinIcon::SetText(const char* text, bool redraw) {
  if (!text) {
    SkinElement::SetText(nullptr, redraw);
    return;
  }
  const char* shown = text;
  if (textHasIconIndex_) {
    const char* hash = std::strchr(text, '#');
    if (hash) {
      // atoi stops at the "#", and "#Mail" gives row 0. Force is needed because unforced calls are
      // ignored while texts carry the index.
      SetIconIndex(std::atoi(text), true);
      shown = hash + 1;
    } else {
      SetIconIndex(-1, true);
    }
  }
  if (iconHasNoText_) {
    // The index has been applied by now, but the text itself is not stored.
    if (redraw) Invalidate();
    return;
  }
  SkinElement::SetText(shown, redraw);
}

SkinRect SkinIcon::GetExtentRect() {
  SkinRect extent = SkinElement::GetExtentRect();
  if (icon_ && iconIndex_ >= 0) {
    const SkinRect& destination = icon_->GetDestination();
    extent.x2 = std::max(extent.x2, textSpace_ + destination.x2);
    extent.y2 = std::max(extent.y2, textSpace_ + destination.y2);
  }
  return extent;
}

void SkinIcon::PaintContent(SkinCanvas* canvas) {
  if (!canvas) return;
  if (HasFocus() || selected_ || useSelectedColour_) {
    // The highlight in the focus colours of the skin's System section.
    if (DefaultFocusRenderer* renderer = ::GetFocusRenderer()) {
      renderer->Draw(canvas, Colour(), Colour(), GetLocalRect(), this);
    }
  }
  if (icon_ && iconIndex_ >= 0) icon_->Draw(canvas);
  if (!iconHasNoText_) PaintText(canvas);
}
