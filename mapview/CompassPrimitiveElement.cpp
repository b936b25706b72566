/*
 * Draws a turning rose and two fixed pointers from skin properties read at construction; Create
 * may still take the invalid colour from the parent. PaintContent chooses current_ before anything
 * else, because DrawPoints draws with it. DrawPoints then runs once for the main points and once
 * for those 45 degrees off, both placed by GetLayout's measures.
 */
#include "mapview/CompassPrimitiveElement.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "foundation/CriticalSection.h"
#include "foundation/SinDegrees.h"
#include "mapview/HeadingObservable.h"
#include "skin/PropertyValues.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinPen.h"

namespace {

constexpr const char* kInvalidColourProperty = "FgColorByInvalidGPS";
constexpr int kCentred = 2;

}  // namespace

CompassPrimitiveElement::CompassPrimitiveElement(SkinNode* node) : SkinElement(node) {
  bigFont_ = NumberProperty("fontbigpointofcompass");
  smallFont_ = NumberProperty("fontsmallpointofcompass");
  if (const char* colour = GetProperty("fgcolor")) ParseColor(colour, foreground_);
  bigSize_ = static_cast<std::uint32_t>(NumberProperty("sizebigpointofcompass"));
  smallSize_ = static_cast<std::uint32_t>(NumberProperty("sizesmallpointofcompass"));
  invalidColour_.SetRgba(0, 0, 0, 255);
  if (const char* colour = GetProperty(kInvalidColourProperty)) ParseColor(colour, invalidColour_);
}

SkinElement* CompassPrimitiveElement::Make(SkinNode* node, AppElementFactory&) {
  return new (std::nothrow) CompassPrimitiveElement(node);
}

int CompassPrimitiveElement::NumberProperty(const char* name) {
  // A missing property and a text that does not start with a number both give 0.
  const char* value = GetProperty(name);
  return value != nullptr ? std::atoi(value) : 0;
}

int CompassPrimitiveElement::Create() {
  const int result = SkinElement::Create();
  SkinElement* parent = GetParent();
  if (GetProperty(kInvalidColourProperty) == nullptr && parent != nullptr) {
    const char* inherited = parent->GetProperty(kInvalidColourProperty);
    if (inherited != nullptr && *inherited != '\0') ParseColor(inherited, invalidColour_);
  }
  return result;
}

CompassPrimitiveElement::Layout CompassPrimitiveElement::GetLayout() const {
  Layout layout;
  // For width 200 and sizes 12 and 8: size 12, centre x 100, radius 76, centre y 12 + 18 + 76 =
  // 106. The ring's top is then at 30 and a main point there spans 18 to 42, between the pointer
  // tips at 12 and 48.
  layout.size = static_cast<int>(std::max(bigSize_, smallSize_));
  layout.centreX = GetWidth() / 2;
  layout.radius = layout.centreX - 2 * layout.size;
  layout.centreY = layout.size + (3 * layout.size) / 2 + layout.radius;
  return layout;
}

void CompassPrimitiveElement::PaintContent(SkinCanvas* canvas) {
  auto* heading = dynamic_cast<HeadingObservable*>(observer_.GetSource());
  if (heading == nullptr || canvas == nullptr) return;
  // Held for the whole paint, so the validity and the heading drawn belong together.
  LockGuard hold(heading->GetLock());
  current_ = heading->IsFixValid() ? foreground_ : invalidColour_;
  const int h = heading->GetDisplayedHeading();
  const Layout layout = GetLayout();
  const SkinPen outline(1, current_);
  if (layout.radius >= 0) {
    canvas->SetPen(&outline);
    canvas->SetBrush(nullptr);
    canvas->DrawCircle(layout.centreX, layout.centreY, layout.radius);
    DrawPoints(canvas, layout, h, true);
    // At heading 0 the angle is -45, which puts the first intermediate point, north-east, at the
    // upper right.
    DrawPoints(canvas, layout, h - 45, false);
  }
  const SkinBrush fill(foreground_, SkinBrush::kSolid);
  canvas->SetPen(&outline);
  canvas->SetBrush(&fill);
  const int s = layout.size;
  const int cx = layout.centreX;
  const SkinPoint above[3] = {{cx - s / 2, 0}, {cx + s / 2, 0}, {cx, s}};
  const SkinPoint inside[3] = {{cx - s / 2, 5 * s}, {cx + s / 2, 5 * s}, {cx, 4 * s}};
  canvas->DrawPolygon(above, 3);
  canvas->DrawPolygon(inside, 3);
  // The pen and brush set above are locals of this method, so the canvas is reset before they go
  // out of scope.
  canvas->SetPen(nullptr);
  canvas->SetBrush(nullptr);
}

void CompassPrimitiveElement::DrawPoints(SkinCanvas* canvas, const Layout& layout, int angle, bool main) {
  const int r = layout.radius;
  const int dx = static_cast<int>(r * SinDegrees(angle) + 0.707);
  // Both forms equal the cosine of the angle. At heading 90 with radius 76, dx is 76 and dy is 0:
  // north moves to the left of the centre and east to the top.
  const int dy = static_cast<int>(r * SinDegrees(angle >= 0 ? angle - 270 : angle + 90) + 0.707);
  const int cx = layout.centreX;
  const int cy = layout.centreY;
  // Clockwise from the first: north, east, south, west (or the four between them).
  const SkinPoint points[4] = {{cx - dx, cy - dy}, {cx + dy, cy - dx}, {cx + dx, cy + dy}, {cx - dy, cy + dx}};
  const int size = static_cast<int>(main ? bigSize_ : smallSize_);
  const SkinPen outline(1, current_);
  // Main points are filled with the current colour and labelled in the background colour;
  // intermediate points are the other way round.
  const SkinBrush disc(main ? current_ : GetBackgroundColour(), SkinBrush::kSolid);
  const SkinPen labelPen(1, main ? GetBackgroundColour() : current_);
  for (int k = 0; k < 4; ++k) {
    const SkinPoint p = points[k];
    canvas->SetPen(&outline);
    canvas->SetBrush(&disc);
    canvas->DrawCircle(p.x, p.y, size);
    // Without its font a point keeps its disc and goes unlabelled.
    if (!canvas->SelectFont(main ? bigFont_ : smallFont_)) continue;
    // Main labels have the even numbers and intermediate ones the odd: k = 1 gives 7602 or 7603.
    const char* text = GetTextById(kFirstLabelText + 2 * k + (main ? 0 : 1));
    const int half = canvas->GetFontHeight() / 2;
    const int width = main ? size : 2 * size;
    // With half = 0 the first edge would be p.y + 1 and the second p.y; min and max keep the top
    // above the bottom.
    const SkinRect band{p.x - width, p.x + width, std::min(p.y - half + 1, p.y + half),
                        std::max(p.y - half + 1, p.y + half)};
    canvas->SetPen(&labelPen);
    canvas->SetBrush(nullptr);
    canvas->DrawTextInRect(text != nullptr ? text : "", band, main ? GetAlignFlags() : kCentred, nullptr, 1, 0);
  }
}
