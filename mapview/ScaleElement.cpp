/*
 * Draws the scale bar and its label at each paint. The constructor reads the layout from the skin
 * once; painting fetches the rendered settings, lets ScaleBar choose distance and length, then
 * draws the bar first and the label after it.
 */
#include "mapview/ScaleElement.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "app/frame/UnitManager.h"
#include "mapview/MapViewModel.h"
#include "mapview/ScaleBar.h"
#include "render/MapViewSettings.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinPen.h"

namespace {

constexpr int kCentred = 2;

Colour Rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  Colour c;
  c.SetRgba(r, g, b, a);
  return c;
}

}  // namespace

ScaleElement::ScaleElement(SkinNode* node) : SkinElement(node) {
  textY_ = static_cast<std::int16_t>(NumberProperty("ypostext", 0));
  barY_ = static_cast<std::int16_t>(NumberProperty("yposscale", 0));
  minSize_ = NumberProperty("minsizescale", GetWidth());
}

SkinElement* ScaleElement::Make(SkinNode* node, AppElementFactory&) { return new (std::nothrow) ScaleElement(node); }

// A missing or empty property gives the fallback, while text that is not a number gives 0 through
// atoi.
int ScaleElement::NumberProperty(const char* name, int fallback) {
  const char* value = GetProperty(name);
  return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

void ScaleElement::PaintContent(SkinCanvas* canvas) {
  if (state_ == nullptr || canvas == nullptr) return;
  MapViewSettings settings;
  state_->GetRenderedSettings(settings);
  // The flag tells a null that was set on purpose, which means metric, from units that were never
  // set.
  UnitManager* units = unitsGiven_ ? units_ : UnitManager::Instance();
  const ScaleBar bar = ScaleBar::Compute(settings.scale, minSize_, units);
  if (bar.label.empty()) return;

  const int w = GetWidth();
  const int d = bar.pixels;
  const int j = (w - d - 1) / 2;
  const int y = barY_;
  const SkinPen outline(1, Rgba(64, 64, 64, 128));
  const SkinBrush white(Rgba(255, 255, 255, 255), SkinBrush::kSolid);
  canvas->SetPen(&outline);
  canvas->SetBrush(&white);
  // The white fill stays visible as the middle third. With width 100 and a bar of 60, j is 19, the
  // outline runs from 19 to 79 and the black parts from 20 to 39 and 59 to 78.
  canvas->DrawRectangle(j, y, j + d, y + 3);
  const SkinBrush black(Rgba(0, 0, 0, 255), SkinBrush::kSolid);
  canvas->SetPen(nullptr);
  canvas->SetBrush(&black);
  canvas->DrawRectangle(j + 1, y + 1, j + d / 3, y + 2);
  canvas->DrawRectangle(j + 2 * d / 3, y + 1, j + d - 1, y + 2);

  const SkinPen textPen(1, GetTextColour(), SkinPen::kEmpty);
  const SkinBrush background(GetBackgroundColour(), SkinBrush::kSolid);
  canvas->SetPen(&textPen);
  canvas->SetBrush(&background);
  canvas->SelectFont(GetFontId());
  // Ordered by min and max, so that the band is valid with the label above or below the bar:
  // ypostext 0 and yposscale 20 give 0 to 18.
  const SkinRect band{0, w - 1, std::min(barY_ - 2, static_cast<int>(textY_)),
                      std::max(barY_ - 2, static_cast<int>(textY_))};
  canvas->DrawTextInRect(bar.label.c_str(), band, kCentred, nullptr, 1, 0);
  // The canvas was given addresses of local pens and brushes, so it lets go of them before they
  // end.
  canvas->SetPen(nullptr);
  canvas->SetBrush(nullptr);
}
