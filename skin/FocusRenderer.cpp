/*
 * Draws a focus highlight from colours passed in or kept by the renderer, holds further highlight
 * renderers by number, and draws a separate frame around an element. Both drawing methods set
 * brush and pen on the canvas before the one shape call that uses them. The shared frame renderer
 * is made on the first call of its accessor.
 */
#include "skin/FocusRenderer.h"

#include "foundation/DeviceUtilities.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinElement.h"

void DefaultFocusRenderer::Draw(SkinCanvas* canvas, const Colour& border, const Colour& fill, const SkinRect& rect,
                                SkinElement*) {
  if (!canvas) return;
  const Colour& line = border.set ? border : borderColour;
  const Colour& area = fill.set ? fill : focusColour;
  if (!area.set) return;
  const SkinBrush brush(area, SkinBrush::kSolid);
  canvas->SetBrush(&brush);
  if (line.set) {
    const SkinPen pen(borderWidth, line);
    canvas->SetPen(&pen);
  } else {
    // The pen is set in this case too, so that one left from an earlier drawing does not outline
    // the area.
    canvas->SetPen(nullptr);
  }
  if (rect.Width() != 0 && rect.Height() != 0 && (cornerSize.x || cornerSize.y)) {
    canvas->DrawRoundRect(rect, cornerSize);
  } else {
    canvas->DrawRect(rect);
  }
}

FocusRendererSet::~FocusRendererSet() {
  for (auto& [number, renderer] : renderers_) delete renderer;
}

void FocusRendererSet::Set(int number, FocusRenderer* renderer) {
  // A new number starts as a null slot, and deleting null does nothing. Setting the same pointer
  // again must not delete it.
  FocusRenderer*& slot = renderers_[number];
  if (slot != renderer) delete slot;
  slot = renderer;
}

FocusRenderer* FocusRendererSet::Get(int number) const {
  auto it = renderers_.find(number);
  return it == renderers_.end() ? nullptr : it->second;
}

PlatformFocusFrameRenderer::PlatformFocusFrameRenderer() : platformId_(::GetPlatformId()) {}

PlatformFocusFrameRenderer& PlatformFocusFrameRenderer::Instance() {
  static PlatformFocusFrameRenderer renderer;
  return renderer;
}

void PlatformFocusFrameRenderer::Draw(SkinCanvas* canvas, SkinElement* element) {
  if (!canvas || !element || !enabled_ || !element->RepaintsOnFocusChange()) return;
  const SkinRect rect = element->GetLocalRect();
  canvas->SetBrush(nullptr);
  if (platformId_ == 7 || platformId_ == 8) {
    if (rect.Width() <= 4 || rect.Height() <= 4) return;
    Colour red;
    red.SetRgba(255, 0, 0, 255);
    const SkinPen pen(2, red);
    canvas->SetPen(&pen);
    canvas->DrawRect(rect);
    return;
  }
  // The inset takes 6 from each dimension, so a width of 6 would leave nothing; edges 0 and 20
  // become 3 and 17.
  if (rect.Width() <= 6 || rect.Height() <= 6) return;
  Colour black;
  black.SetRgba(0, 0, 0, 255);
  const SkinPen pen(1, black, 2);
  canvas->SetPen(&pen);
  canvas->DrawRect(SkinRect{rect.x1 + 3, rect.x2 - 3, rect.y1 + 3, rect.y2 - 3});
}
