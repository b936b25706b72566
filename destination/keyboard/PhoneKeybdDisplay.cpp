/*
 * Draws the phone keyboard's line of text in three runs: the typed text, the letter being chosen
 * and a cursor. PhoneKeyboard feeds it through SetText and SetPending, and PaintContent measures
 * the runs afresh on each paint.
 */
#include "destination/keyboard/PhoneKeybdDisplay.h"

#include <algorithm>
#include <cstring>

#include "destination/keyboard/TextAdvance.h"
#include "skin/PropertyValues.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinPen.h"

namespace {

// Left edge, top edge: the canvas places the run itself.
constexpr int kLeftTop = 9;
constexpr char kCursor[] = "|";

}  // namespace

PhoneKeybdDisplay::PhoneKeybdDisplay(SkinNode* node) : StandardKeybdDisplay(node) {
  // The defaults are set before the properties are parsed: the element's text colour for an
  // accepted letter, red for a refused one.
  acceptedColour_ = GetTextColour();
  const char* accepted = GetProperty("VCColor");
  if (accepted) ParseColor(accepted, acceptedColour_);
  refusedColour_.SetRgba(255, 0, 0, 255);
  const char* refused = GetProperty("IVCColor");
  if (refused) ParseColor(refused, refusedColour_);
  pendingColour_ = acceptedColour_;
}

void PhoneKeybdDisplay::SetText(const char* text, bool redraw) {
  std::string shown = text ? text : "";
  // Cut before the base class stores it, so GetText returns the shortened text as well.
  if (shown.size() > static_cast<std::size_t>(kMaxChars)) shown.resize(kMaxChars);
  StandardKeybdDisplay::SetText(shown.c_str(), redraw);
}

void PhoneKeybdDisplay::SetPending(const char* pending, bool accepted, bool redraw) {
  pending_ = pending ? pending : "";
  pendingColour_ = accepted ? acceptedColour_ : refusedColour_;
  if (redraw) Invalidate();
}

void PhoneKeybdDisplay::PaintContent(SkinCanvas* canvas) {
  if (!canvas) return;
  canvas->SelectFont(GetFontId());
  const char* own = GetText();
  const std::string text = own ? own : "";
  const int dist = GetIntProperty("CursorDist", kDefaultCursorDist);
  const SkinRect local = GetLocalRect();
  // Centres the line vertically; a font higher than the display starts at its top edge instead of
  // above it.
  const int top = local.y1 + std::max(0, (local.Height() - canvas->GetFontHeight()) / 2);
  // The letter still being chosen and the cursor stand right after the text.
  const int textWidth = TextAdvance(*canvas, text, GetFontId());
  const int pendingWidth = TextAdvance(*canvas, pending_, GetFontId());
  const int cursorWidth = canvas->MeasureText(kCursor, GetFontId());
  const SkinPen textPen(1, GetCurrentTextColour());
  const SkinPen pendingPen(1, pendingColour_);
  int textX = local.x1 + dist;
  int pendingX = textX + textWidth;
  int cursorX = pendingX + pendingWidth + dist;
  // In a display from 0 to 100 with distance 2 and cursor width 4, text 80 and pending 10 need 96
  // of 98 and start at 2, 82 and 94. Text 90 needs 106, so the cursor goes to 96, the pending
  // letter to 84 and the text to -6.
  if (textWidth + pendingWidth + dist + cursorWidth > local.Width() - dist) {
    // Too wide: laid out from the right edge so that the end of the text stays in view.
    cursorX = local.x2 - cursorWidth;
    pendingX = cursorX - dist - pendingWidth;
    textX = pendingX - textWidth;
  }
  canvas->SetPen(&textPen);
  if (!text.empty()) canvas->DrawString(text.c_str(), SkinRect{textX, local.x2, top, local.y2}, kLeftTop, 0);
  if (!pending_.empty()) {
    canvas->SetPen(&pendingPen);
    canvas->DrawString(pending_.c_str(), SkinRect{pendingX, local.x2, top, local.y2}, kLeftTop, 0);
    canvas->SetPen(&textPen);
  }
  canvas->DrawString(kCursor, SkinRect{cursorX, local.x2, top, local.y2}, kLeftTop, 0);
}
