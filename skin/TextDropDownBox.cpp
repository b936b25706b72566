/*
 * Draws the closed box of a drop-down list: the chosen text, a highlight while focused and an
 * arrow. The constructor reads the skin's properties, and Create then turns them into geometry in
 * a fixed order: line count and font height give the text height, which may set the box height,
 * and from these follow the popup position, the arrow, the text rectangle and the highlight.
 * ShowSelection replaces the text later, and PaintContent draws from the stored values without
 * measuring again.
 */
#include "skin/TextDropDownBox.h"

#include <algorithm>

#include "foundation/SkinApplication.h"
#include "foundation/TextFunctions.h"
#include "skin/FocusRenderer.h"
#include "skin/MultiColumnListBox.h"
#include "skin/PropertyValues.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinContainer.h"
#include "skin/SkinFont.h"
#include "skin/SkinNode.h"

namespace {

bool Is(const char* value, const char* keyword) { return value && CompareTextsNoCase(value, keyword) == 0; }

}  // namespace

TextDropDownBox::TextDropDownBox(SkinNode* node) : DropDownBase(node) {
  // Colours the skin leaves out stay unset, which PaintContent reads as a request for the swapped
  // colours.
  kind_ = kKind;
  automaticHeight_ = Is(GetProperty("heightcalculation"), "automatic");
  if (const char* empty = GetProperty("voidentry")) voidText_ = empty;
  arrowShown_ = !Is(GetProperty("arrowdown"), "disable");
  horizontalDistance_ = GetIntProperty("horizdist", 5);
  verticalDistance_ = GetIntProperty("vertdist", 3);
  if (node) {
    ParseColor(node->GetProperty("highlightedtextcolor"), highlightedTextColour_);
    ParseColor(node->GetProperty("highlightedbgcolor"), highlightedBackgroundColour_);
  }
  if (const char* rect = GetProperty("highlightedrect")) {
    if (Is(rect, "coordinates")) {
      highlightFromCoordinates_ = true;
    } else {
      ParseRect(rect, highlight_);
    }
  }
  // The default border of 1 applies only when the skin says nothing; a border given as 0 stays 0.
  if (borderWidth_ == 0 && !HasProperty("border")) borderWidth_ = 1;
}

int TextDropDownBox::Create() {
  const int result = DropDownBase::Create();
  if (result != kCreated) return result;
  // Only these list kinds are cast to MultiColumnListBox and asked for lines and text; with
  // another kind, or no list, the void text is shown.
  if (list_ && (list_->GetListKind() == 2 || list_->GetListKind() == 3)) {
    auto* textList = static_cast<MultiColumnListBox*>(list_);
    lines_ = textList->GetLinesPerRow();
    shownText_ = textList->GetSelectedText();
    if (shownText_.empty()) shownText_ = voidText_;
  } else {
    shownText_ = voidText_;
  }
  int fontHeight = GetFontRef() ? GetFontRef()->GetHeight() : 0;
  // With no usable font of its own the box measures with the canvas font.
  if (fontHeight <= 0) {
    SkinCanvas* canvas = EnsureCanvas();
    fontHeight = canvas ? canvas->GetFontHeight() : 0;
  }
  // One line of a font 16 high with a distance of 3 gives 16 + 2 * 3 = 22.
  textHeight_ = lines_ * fontHeight + 2 * verticalDistance_;
  if (automaticHeight_ && textHeight_ > 0) {
    // The minimum is lowered first, so that it does not stand above the automatic height.
    minHeight_ = std::min(minHeight_, textHeight_);
    SetHeight(textHeight_);
  }
  const int height = GetHeight();
  const int width = GetWidth();
  if (list_ && list_->IsPlacedByOwner()) {
    // The popup starts on the box's last pixel row: a box at y 10 with height 20 drops at 29.
    droppedY_ = GetY() + height - 1;
    PlacePopup();
  }
  const int m = std::min(textHeight_, height);
  // About a third of the smaller height, rounding up: 22 gives 22 - 2 * 7 = 8, and the width
  // becomes 9.
  arrowHeight_ = m - 2 * (m / 3);
  arrowWidth_ = static_cast<int>(arrowHeight_ * 1.154700538);
  const int a = width - textHeight_ / 3;
  const int b = height / 3;
  // The arrow points down. A box 100 wide and 30 high with text height 22 gives (93, 10), (84, 10)
  // and (89, 18).
  arrow_[0] = SkinPoint{a, b};
  arrow_[1] = SkinPoint{a - arrowWidth_, b};
  arrow_[2] = SkinPoint{a - arrowWidth_ / 2, b + arrowHeight_};
  // In the same box the text ends at 100 - 9 - 7 - 3 = 81, clear of the arrow; without an arrow
  // and with a distance of 5 it ends at 94.
  const int right = arrowShown_ ? width - arrowWidth_ - textHeight_ / 3 - 3 : width - horizontalDistance_ - 1;
  SetTextRect(horizontalDistance_ + textRect_.x1, right, verticalDistance_ + textRect_.y1, height - verticalDistance_ - 1);
  textRect_ = textRect_.Normalised();
  if (highlightFromCoordinates_) highlight_ = GetLocalRect();
  // A negative edge means no usable rectangle, so the highlight takes the rows of the text
  // rectangle, which must be final by now.
  if (highlight_.x1 < 0 || highlight_.x2 < 0 || highlight_.y1 < 0 || highlight_.y2 < 0) {
    highlight_ = SkinRect{borderWidth_, width - 2 * borderWidth_, textRect_.y1, textRect_.y2};
  }
  Invalidate();
  return result;
}

void TextDropDownBox::ShowSelection(bool useEmptyText, const char* text) {
  // An empty text shows the void text too, as at creation: a removed selected row leaves no text.
  shownText_ = (!text || !*text || useEmptyText) ? voidText_ : std::string(text);
}

std::vector<SkinElement::DrawnText> TextDropDownBox::GetDrawnTexts() {
  // A negative font id stands for font 0, here and in PaintContent.
  return {{shownText_, textRect_, textFlags_ | SkinCanvas::kShortenToFit, wordBreakChars_, lines_, fontId_ >= 0 ? fontId_ : 0}};
}

void TextDropDownBox::PaintContent(SkinCanvas* canvas) {
  if (!canvas) return;
  Colour text = textColour_;
  Colour background = backgroundColour_;
  if (focused_) {
    // Each highlight colour the skin leaves out is the box's own colour swapped: the focused box is
    // shown inverted, however many of the two the skin gives.
    const Colour fill = highlightedBackgroundColour_.set ? highlightedBackgroundColour_ : textColour_;
    text = highlightedTextColour_.set ? highlightedTextColour_ : backgroundColour_;
    // The focused_ flag picks the colours, but only HasFocus() fills the highlight with the focus
    // colour; otherwise it gets the plain background.
    if (HasFocus()) {
      if (DefaultFocusRenderer* renderer = GetDefaultFocusRenderer()) {
        renderer->Draw(canvas, Colour(), fill, highlight_, this);
      } else {
        const SkinBrush brush(fill, SkinBrush::kSolid);
        canvas->SetPen(nullptr);
        canvas->SetBrush(&brush);
        canvas->DrawRect(highlight_);
      }
    } else {
      const SkinBrush brush(backgroundColour_, SkinBrush::kSolid);
      canvas->SetPen(nullptr);
      canvas->SetBrush(&brush);
      canvas->DrawRect(highlight_);
    }
    background = fill;
  }
  // This also replaces the null pen and the brush local to the highlight step.
  const SkinPen pen(1, text);
  const SkinBrush brush(background, SkinBrush::kSolid);
  canvas->SetPen(&pen);
  canvas->SetBrush(&brush);
  canvas->SelectFont(fontId_ >= 0 ? fontId_ : 0);
  for (const DrawnText& shown : GetDrawnTexts()) {
    canvas->DrawTextInRect(shown.text.c_str(), shown.rect, shown.flags, shown.breakChars, shown.maxLines, 0);
  }
  if (arrowShown_) {
    // The arrow takes the text colour, so it changes with the text on focus.
    const SkinBrush arrowBrush(text, SkinBrush::kSolid);
    canvas->SetBrush(&arrowBrush);
    canvas->DrawPolygon(arrow_, 3);
  }
}
