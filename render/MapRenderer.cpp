/*
 * Carries a map frame from its geometry passes to its labels. DrawFrame runs at most one pass step
 * per call, chosen by the done flags that travel in the frame, so the caller repeats it with the
 * same frame until it returns true. The call that completes the last pass goes straight on to the
 * sky, labels and icons. Both DrawFrame and ClearCanvas need the style that SetStyleSource made
 * and draw nothing without one.
 */
#include "render/MapRenderer.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "render/BasicMapStyle.h"
#include "render/MapCanvas.h"
#include "render/MapDrawStyle.h"
#include "render/PointGeometry.h"
#include "render/RenderFrame.h"

MapRenderer::MapRenderer(const void* styleSource)
    : arrowPoints_(kArrowPointsPerChunk, 1),
      pointsA_(kInitialPointBuffer),
      pointsB_(kInitialPointBuffer),
      keptSegments_(kKeptSegmentsPerChunk, kKeptSegmentChunksPerStep) {
  SetStyleSource(styleSource);
}

MapRenderer::~MapRenderer() = default;

void MapRenderer::SetStyleSource(const void* source) {
  // The old style is destroyed before the copy is taken, so the source must not be the object that
  // GetStyle returns.
  style_.reset();
  if (source != nullptr) {
    style_.reset(static_cast<const MapDrawStyle*>(source)->Clone());
  } else {
    // A failed allocation leaves style_ null instead of throwing; the drawing methods test for
    // that.
    style_.reset(new (std::nothrow) BasicMapStyle());
  }
}

void MapRenderer::SetPoolAllocator(MemoryPoolAdapter* pool) {
  arrowPoints_.SetAllocator(pool);
  keptSegments_.SetAllocator(pool);
}

void MapRenderer::SetResources(RoadIconSet* roadIcons, IconRegistry* icons, PoiTypeCatalog* poiTypes,
                               TtiEventCatalog* ttiTypes) {
  roadIcons_ = roadIcons;
  icons_ = icons;
  poiTypes_ = poiTypes;
  ttiTypes_ = ttiTypes;
}

void MapRenderer::ClearCanvas(MapCanvas* canvas) {
  if (canvas == nullptr || !style_) return;
  canvas->SetPenStyle(MapCanvas::kStyleNone);
  canvas->SetPenWidth(0);
  canvas->SetBrushStyle(MapCanvas::kStyleSolid);
  Colour background;
  style_->GetBackgroundColour(background);
  canvas->SetBrushColor(background);
  canvas->Begin();
  canvas->ClearSurface();
  canvas->End();
}

// 250 items at 30 percent give 7500 * 0.01 + 1 = 76. The added 1 lets a step advance even when the
// percentage rounds down to nothing.
int MapRenderer::StepBudget(int items, int percent) {
  const float product = static_cast<float>(items) * static_cast<float>(percent);
  return static_cast<int>(static_cast<double>(product) * 0.01 + 1.0);
}

IntRect MapRenderer::VisibleMapRect(const RenderFrame& frame, bool rotate) {
  const MapViewSettings& s = frame.settings;
  const std::int64_t w = std::llabs(s.width) * std::int64_t{s.resolution};
  const std::int64_t h = std::llabs(s.height) * std::int64_t{s.resolution};
  // Map y grows upwards, so top is the larger value. An odd size puts the extra unit on the left
  // and top: 801 units wide spans centreX - 401 to centreX + 400. The sums stay in 64 bits until
  // they are clamped.
  const std::int64_t left = s.centreX - ((w + 1) >> 1);
  const std::int64_t top = s.centreY + ((h + 1) >> 1);
  auto clamp = [](std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -(1 << 30), 1 << 30)); };
  IntRect rect(clamp(left), clamp(top), clamp(left + w), clamp(top - h));
  // A turned view reaches beyond the upright rectangle, so the box around its four turned corners
  // is taken; it also covers some map outside the view.
  if (rotate && s.heading != 0) {
    ScreenPoint corners[4] = {{rect.left, rect.top}, {rect.right, rect.bottom}, {rect.right, rect.top}, {rect.left, rect.bottom}};
    RotatePoints(s.centreX, s.centreY, s.heading, corners, 4);
    rect.SetBoundsOf4(corners[0].x, corners[0].y, corners[1].x, corners[1].y, corners[2].x, corners[2].y, corners[3].x,
                      corners[3].y);
  }
  return rect;
}

DrawingView MapRenderer::ViewOf(const RenderFrame& frame) const {
  DrawingView view;
  view.view = frame.canvas != nullptr ? frame.canvas->GetViewGeometry() : nullptr;
  view.threeD = frame.settings.perspective != 0;
  view.centreX = frame.settings.centreX;
  view.centreY = frame.settings.centreY;
  view.scale = std::max<int>(1, frame.settings.resolution);
  return view;
}

bool MapRenderer::DrawFrame(RenderFrame& frame, int percent) {
  if (!style_ || frame.canvas == nullptr) return false;
  MapCanvas& canvas = *frame.canvas;
  const MapViewSettings& s = frame.settings;
  IntRect mapRect = VisibleMapRect(frame, canvas.GetViewGeometry() != nullptr);
  // Everything within 5 pixels of the view is drawn, so that wide lines reach over its edges.
  const int margin = 5 * std::max<int>(1, s.resolution);
  mapRect = IntRect(mapRect.left - margin, mapRect.top + margin, mapRect.right + margin, mapRect.bottom - margin);

  canvas.Begin();
  RenderProgress& p = frame.progress;
  // Mode 1 puts the route under the areas as well as the roads. Each pass sets its own done flag,
  // and a later one starts only in a following call.
  if (s.DrawingMode() == 1) {
    if (!p.routePassDone) {
      DrawRoute(mapRect, frame);
    } else if (!frame.areaPassDone) {
      DrawAreaStep(mapRect, frame, percent);
    } else if (!p.roadPassDone) {
      DrawRoadStep(mapRect, frame, percent);
    }
  } else if (!frame.areaPassDone) {
    DrawAreaStep(mapRect, frame, percent);
  } else if (!p.roadPassDone) {
    DrawRoadStep(mapRect, frame, percent);
  } else if (!p.routePassDone) {
    DrawRoute(mapRect, frame);
  }
  if (!frame.PassesDone()) {
    canvas.End();
    return false;
  }
  // The sky covers geometry already drawn, so it has to come before the labels. PlaceLabels must
  // run before the draw calls that use its placements, and the named icons' texts come after the
  // other icons so that they lie on top.
  if (s.perspective != 0) DrawSky(canvas, frame);
  // Labels go where nothing placed before them lies, a little beyond the view's edges.
  const GfxRect screenRect{-5, -5, s.width + 5, s.height + 5};
  PlaceLabels(mapRect, screenRect, frame);
  DrawNamedIcons(frame, true, false);
  DrawRoadNames(frame);
  DrawPoiIcons(frame);
  DrawShields(frame);
  DrawTrafficIcons(frame);
  DrawNamedIcons(frame, false, true);
  DrawSpecialItems(frame);
  if (s.OverlayFlag()) DrawOverlay(frame);
  canvas.End();
  return true;
}

void MapRenderer::DrawSky(MapCanvas& canvas, const RenderFrame& frame) {
  if (const MapIcon* sky = style_->GetSkyImage()) {
    if (canvas.DrawImage(sky, 0, 0)) return;
  }
  canvas.SetPenWidth(0);
  canvas.SetPenStyle(MapCanvas::kStyleNone);
  canvas.SetBrushStyle(MapCanvas::kStyleSolid);
  const int width = frame.settings.width;
  // The bands are fortieths of the height: at 480 rows h is 12, so they run from row 12 to row
  // 144. They are the fallback when the style has no image or the canvas could not draw it.
  const int h = frame.settings.height / 40;
  struct Band {
    int top, bottom;
    std::uint8_t r, g, b, a;
  };
  // From the horizon band upwards the sky gets lighter and the far map fades into it.
  const Band bands[] = {{h, 2 * h, 60, 100, 255, 255},           {2 * h + 1, 5 * h, 60, 100, 255, 255},
                        {5 * h + 1, 10 * h, 122, 149, 230, 255}, {10 * h + 1, 11 * h, 130, 156, 220, 254},
                        {11 * h + 1, 12 * h, 138, 163, 215, 250}};
  for (const Band& band : bands) {
    Colour c;
    c.SetRgba(band.r, band.g, band.b, band.a);
    canvas.SetBrushColor(c);
    canvas.FillRect(0, band.top, width, band.bottom);
  }
}
