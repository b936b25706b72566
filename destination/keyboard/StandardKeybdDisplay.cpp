#include "destination/keyboard/StandardKeybdDisplay.h"

#include <algorithm>
#include <string>

#include "destination/keyboard/TextAdvance.h"
#include "foundation/MapNameText.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinPen.h"

namespace {

// Left edge, top edge: the canvas places the run itself.
constexpr int kLeftTop = 9;
constexpr char kCursor[] = "|";

}  // namespace

StandardKeybdDisplay::StandardKeybdDisplay(SkinNode* node) : SkinElement(node) { SetRepaintOnTextChange(true); }

void StandardKeybdDisplay::SetText(const char* text, bool redraw) {
  SkinElement::SetText(text, false);
  if (redraw) Invalidate();
}

void StandardKeybdDisplay::PaintBackground(SkinCanvas* canvas, bool fillPass) {
  if (!canvas) return;
  const char* frame = GetProperty("drawrectangle");
  if (fillPass && !GetBackgroundBitmap() && frame && *frame && *frame != '0') {
    const SkinPen pen(1, GetTextColour());
    const SkinBrush brush(GetBackgroundColour(), SkinBrush::kSolid);
    canvas->SetPen(&pen);
    canvas->SetBrush(&brush);
    canvas->DrawRect(GetLocalRect());
    return;
  }
  SkinElement::PaintBackground(canvas, fillPass);
}

void StandardKeybdDisplay::PaintContent(SkinCanvas* canvas) {
  if (!canvas) return;
  canvas->SelectFont(GetFontId());
  const char* text = GetText();
  // The typed letters are the map's (they are matched against its names); shown in the device's page.
  const std::string shown = ScreenTextOfMapName(text ? text : "");
  const char* showCursor = GetProperty("ShowCursor");
  const bool cursor = !(showCursor && std::string(showCursor) == "no");
  const int dist = GetIntProperty("CursorDist", kDefaultCursorDist);
  const SkinRect local = GetLocalRect();
  const int top = local.y1 + std::max(0, (local.Height() - canvas->GetFontHeight()) / 2);
  const int left = local.x1 + dist;
  const int cursorWidth = cursor ? canvas->MeasureText(kCursor, GetFontId()) : 0;
  // The cursor stands right after the last letter.
  const int textWidth = TextAdvance(*canvas, shown, GetFontId());
  const int room = local.x2 - left - dist;
  const SkinPen textPen(1, GetCurrentTextColour());
  canvas->SetPen(&textPen);
  if (textWidth + cursorWidth > room) {
    // Too wide: the end of the text stays in view, the cursor at the right edge.
    const int cursorX = local.x2 - cursorWidth;
    if (cursor) canvas->DrawString(kCursor, SkinRect{cursorX, local.x2, top, local.y2}, kLeftTop, 0);
    const int right = std::max(left, cursorX - dist);
    canvas->DrawString(shown.c_str(), SkinRect{right - textWidth, right, top, local.y2}, kLeftTop, 0);
  } else {
    if (!shown.empty()) canvas->DrawString(shown.c_str(), SkinRect{left, local.x2, top, local.y2}, kLeftTop, 0);
    if (cursor) canvas->DrawString(kCursor, SkinRect{left + textWidth + dist, local.x2, top, local.y2}, kLeftTop, 0);
  }
}
