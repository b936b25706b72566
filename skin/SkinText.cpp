/*
 * Shows a text and scrolls it by whole lines. Loading, resizing and a new text all pass through
 * Relayout, which goes back to the first line and lets RecalcViewport work out the scroll range
 * from the layout. A scroll request only moves firstTextLine_ and recalculates, so the text is not
 * laid out again.
 */
#include "skin/SkinText.h"

#include <algorithm>

#include "skin/SkinMessage.h"
#include "skin/TextLayout.h"

SkinText::SkinText() { Init(); }

SkinText::SkinText(SkinNode* node) : ScrollableElement(node) { Init(); }

void SkinText::Init() {
  kind_ = kKind;
  repaintOnTextChange_ = true;
  canTakeFocus_ = false;
}

void SkinText::PaintContent(SkinCanvas* canvas) { PaintText(canvas); }

bool SkinText::OnLoaded() {
  const bool result = ScrollableElement::OnLoaded();
  Relayout();
  return result;
}

void SkinText::OnResized(const SkinRect& oldRect) {
  Relayout();
  ScrollableElement::OnResized(oldRect);
}

void SkinText::SetText(const char* text, bool redraw) {
  // The base is told not to redraw, so a repaint is asked for only after the new layout.
  ScrollableElement::SetText(text, false);
  Relayout();
  if (redraw) Invalidate();
}

void SkinText::Relayout() {
  if (!loaded_ || !text_) return;
  GetTextLayout();
  firstTextLine_ = 0;
  RecalcViewport();
}

void SkinText::RecalcViewport() {
  scrollable_ = false;
  canTakeFocus_ = false;
  TextLayout* layout = textLayout_;
  if (!layout || !layout->HasLines()) {
    SetVerticalScroll(0, firstTextLine_, 0, 1, 0);
    return;
  }
  const int lines = layout->GetLineCount();
  int page = lines;
  if (layout->GetTotalHeight() > GetHeight()) {
    scrollable_ = true;
    const int lineHeight = layout->GetLines().front().height;
    // A page is at least one line, even when the element is lower than a line.
    page = std::max(lineHeight > 0 ? GetHeight() / lineHeight : 1, 1);
    if (!verticalBars_.empty()) canTakeFocus_ = true;
  }
  // The range counts the first lines that still fill a page: 10 lines with a page of 5 give 6
  // positions, 0 to 5.
  SetVerticalScroll(lines, firstTextLine_, page, lines - page + 1, 0);
}

bool SkinText::OnScroll(ScrollMessage* message) {
  bool changed = false;
  if (message && (message->direction == ScrollMessage::kUp || message->direction == ScrollMessage::kDown)) {
    changed = firstTextLine_ != message->position;
    firstTextLine_ = message->position;
    Invalidate();
  }
  RecalcViewport();
  return changed;
}
