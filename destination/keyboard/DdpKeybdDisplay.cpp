#include "destination/keyboard/DdpKeybdDisplay.h"

#include <algorithm>

#include "skin/SkinCanvas.h"
#include "skin/SkinPen.h"

namespace {

constexpr int kLeftTop = 9;

}  // namespace

DdpKeybdDisplay::DdpKeybdDisplay(SkinNode* node) : SkinElement(node) { SetRepaintOnTextChange(true); }

void DdpKeybdDisplay::SetText(const char* text, bool redraw) {
  entered_ = text ? text : "";
  if (entered_.size() > static_cast<std::size_t>(kMaxChars)) entered_.resize(kMaxChars);
  SkinElement::SetText((entered_ + "|").c_str(), false);
  if (redraw) Invalidate();
}

void DdpKeybdDisplay::PaintContent(SkinCanvas* canvas) {
  if (!canvas) return;
  const char* own = GetText();
  if (!own || !*own) return;
  canvas->SelectFont(GetFontId());
  const SkinRect local = GetLocalRect();
  const int width = canvas->MeasureText(own, GetFontId());
  if (width <= local.Width()) {
    // The base element paints no text of its own: a display drawn through it stayed blank.
    PaintText(canvas);
    return;
  }
  // Too wide: the end stays in view.
  const int top = local.y1 + std::max(0, (local.Height() - canvas->GetFontHeight()) / 2);
  const SkinPen pen(1, GetCurrentTextColour());
  canvas->SetPen(&pen);
  canvas->DrawString(own, SkinRect{local.x2 - width, local.x2, top, local.y2}, kLeftTop, 0);
}
