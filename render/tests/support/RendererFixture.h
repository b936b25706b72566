// A renderer over real scratch buffers with a recording canvas and a style of distinct colours,
// and helpers that put roads, areas and route records into the buffers around the view's centre.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/map/LabelPool.h"
#include "engine/tests/support/MemoryMapStack.h"
#include "render/BasicMapStyle.h"
#include "render/MapRenderer.h"
#include "render/RenderFrame.h"
#include "render/RenderScratchBuffers.h"
#include "support/RecordingCanvas.h"

namespace rendertest {

inline Colour Rgba(int r, int g, int b, int a = 255) {
  Colour c;
  c.SetRgba(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b),
            static_cast<std::uint8_t>(a));
  return c;
}

// A style with distinct colours per purpose; classes in `refused` are not drawn.
class RecordingStyle : public BasicMapStyle {
 public:
  bool GetRoadStyle(int roadClass, int, std::uint16_t& width, std::uint16_t& outline, int) override {
    ++roadQueries;
    width = 4;
    outline = 1;
    return roadClass != refused;
  }
  bool GetRoadColours(int, int, Colour& fill, Colour& outline) override {
    fill = Rgba(200, 200, 200);
    outline = Rgba(10, 10, 10);
    return true;
  }
  bool GetRouteStyle(int, int, std::uint16_t& width, std::uint16_t& outline, int, int) override {
    width = 6;
    outline = 2;
    return true;
  }
  bool GetRouteColours(int, int, Colour& fill, Colour& outline) override {
    fill = Rgba(0, 255, 255);
    outline = Rgba(51, 0, 255);
    return true;
  }
  bool GetAreaColours(int areaClass, int, Colour& fill, Colour& outline) override {
    fill = Rgba(100, 150, 100);
    outline = Rgba(0, 0, 0, 0);
    return areaClass != refused;
  }
  // Arrows: lengths in pixels (none while both are 0), segment widths and colours.
  bool GetArrowLengths(int arrowClass, int zoom, int unused, int& behind, int& ahead) override {
    if (arrowBehind == 0 && arrowAhead == 0) return BasicMapStyle::GetArrowLengths(arrowClass, zoom, unused, behind, ahead);
    behind = arrowBehind;
    ahead = arrowAhead;
    return true;
  }
  bool GetArrowSegmentStyle(int, int, int, std::uint16_t& width, std::uint16_t& outline, int, int) override {
    width = arrowWidth;
    outline = arrowOutline;
    return true;
  }
  bool GetArrowColours(int, int, int, Colour& inner, Colour& border) override {
    inner = Rgba(35, 200, 70);
    border = Rgba(25, 70, 35);
    return true;
  }
  MapDrawStyle* Clone() const override { return new RecordingStyle(*this); }
  int refused = -1;
  int arrowBehind = 0;
  int arrowAhead = 0;
  std::uint16_t arrowWidth = 6;
  std::uint16_t arrowOutline = 2;
  int roadQueries = 0;
};

class MapRendererTest : public ::testing::Test {
 protected:
  MapRendererTest() : buffers(&pool, IntRect(0, 755, 755, 0)), renderer(&style) {
    renderer.SetPoolAllocator(&pool);
    renderer.SetScratchBuffers(&buffers);
    frame.canvas = &canvas;
    frame.settings.width = 480;
    frame.settings.height = 272;
    frame.settings.centreX = 100000;
    frame.settings.centreY = 200000;
    frame.settings.resolution = 1;
    frame.settings.scale = 1;
    for (int bit = 0; bit < 23; ++bit) frame.settings.detailLayers.Set(bit, true);
  }

  RecordingStyle* Style() { return static_cast<RecordingStyle*>(renderer.GetStyle()); }
  LayerQueryOutput& Out() { return *buffers.GetOutput(); }

  // A road from (x1, y) east to (x2, y), relative to the centre, with shape points between.
  void AddRoad(int x1, int x2, int y, int roadClass, std::vector<int> shape = {}) {
    const auto first = static_cast<std::int16_t>(Out().points.GetCount());
    *Out().points.Next() = {frame.settings.centreX + x1, frame.settings.centreY + y};
    for (const int x : shape) *Out().points.Next() = {frame.settings.centreX + x, frame.settings.centreY + y};
    *Out().points.Next() = {frame.settings.centreX + x2, frame.settings.centreY + y};
    MapFeature* f = Out().features.Next();
    f->firstPoint = first;
    f->secondPoint = static_cast<std::int16_t>(first + 1);
    f->appendedPoints = static_cast<std::uint8_t>(shape.size());
    f->lastPoint = static_cast<std::int16_t>(first + 1 + shape.size());
    f->kind = static_cast<std::uint8_t>(roadClass);
  }
  // A straight road between two points relative to the centre carrying a name (list B).
  MapFeature* AddNamedRoad(int x1, int y1, int x2, int y2, const char* name, int roadClass = 3) {
    const auto first = static_cast<std::int16_t>(Out().points.GetCount());
    *Out().points.Next() = {frame.settings.centreX + x1, frame.settings.centreY + y1};
    *Out().points.Next() = {frame.settings.centreX + x2, frame.settings.centreY + y2};
    MapFeature* f = Out().features.Next();
    f->firstPoint = first;
    f->secondPoint = static_cast<std::int16_t>(first + 1);
    f->lastPoint = static_cast<std::int16_t>(first + 1);
    f->kind = static_cast<std::uint8_t>(roadClass);
    PascalString text;
    text.Assign(name);
    LabelTable& names = buffers.GetBlockSet()->nameLabels;
    int index = names.Find(text.Data());
    if (index < 0) index = names.Add(text.Data());
    f->SetKind16(index);
    return f;
  }
  // A square area (with a second ring inside when asked) of the class around a centre offset.
  void AddArea(int areaClass, int dx, bool twoRings = false) {
    const auto first = static_cast<std::int16_t>(Out().areaPoints.GetCount());
    const int cx = frame.settings.centreX + dx, cy = frame.settings.centreY;
    auto ring = [&](int r) {
      const int corners[4][2] = {{-r, -r}, {r, -r}, {r, r}, {-r, r}};
      for (int i = 0; i < 4; ++i) *Out().areaPoints.Next() = FlaggedPoint::Make(cx + corners[i][0], cy + corners[i][1], false, i == 3);
    };
    ring(40);
    if (twoRings) ring(10);
    MapAreaItem* a = Out().areas.Next();
    a->firstPoint = first;
    a->pointCount = static_cast<std::int16_t>(Out().areaPoints.GetCount() - static_cast<std::uint32_t>(first));
    a->style = static_cast<std::uint8_t>(areaClass);
  }
  void AddRoute(int x1, int x2, int y) {
    RouteRun* run = Out().routeRuns.Next();
    run->firstPoint = static_cast<std::int16_t>(Out().routePoints.GetCount());
    *Out().routePoints.Next() = {frame.settings.centreX + x1, frame.settings.centreY + y};
    *Out().routePoints.Next() = {frame.settings.centreX + x2, frame.settings.centreY + y};
    run->lastPoint = static_cast<std::int16_t>(run->firstPoint + 1);
    run->nameType = 2;
  }
  // A route record through points relative to the centre, with its manoeuvre type (0 none), flags
  // and arrow style byte.
  RouteRun* AddRouteRun(const std::vector<std::pair<int, int>>& at, int type = 0, int flags = 0, int arrowStyle = 0) {
    RouteRun* run = Out().routeRuns.Next();
    run->firstPoint = static_cast<std::int16_t>(Out().routePoints.GetCount());
    for (const auto& [x, y] : at) *Out().routePoints.Next() = {frame.settings.centreX + x, frame.settings.centreY + y};
    run->lastPoint = static_cast<std::int16_t>(Out().routePoints.GetCount() - 1);
    run->nameType = 2;
    run->attributes = static_cast<std::uint16_t>(type & 0x0F);
    run->flags = static_cast<std::uint8_t>(flags);
    run->manoeuvre = static_cast<std::uint8_t>(arrowStyle);
    return run;
  }
  // The engine's frame reset: progress from the buffers, camera on the canvas.
  void ResetFrame() {
    frame.areaPassDone = frame.roadsStartedFirst = frame.routeStartedFirst = false;
    frame.progress = RenderProgress{};
    frame.progress.lineItems = static_cast<int>(2 * Out().features.GetCount());
    frame.progress.areaItems = static_cast<int>(Out().areas.GetCount());
    const MapViewSettings& s = frame.settings;
    canvas.geometry.SetCamera(MapIntPair{s.centreX, s.centreY}, {}, {}, s.width > s.height ? 45 : 35, s.heading, s.width,
                              s.height, 1, 200, static_cast<float>(s.resolution));
  }
  // Draws until the frame is finished; the number of calls.
  int DrawAll(int limit = 100) {
    ResetFrame();
    for (int calls = 1; calls <= limit; ++calls) {
      if (renderer.DrawFrame(frame, 20)) return calls;
    }
    return -1;
  }
  // The index of the first call line starting with the text, -1 when none.
  int IndexOf(const std::string& text) {
    for (std::size_t i = 0; i < canvas.calls.size(); ++i) {
      if (canvas.calls[i].rfind(text, 0) == 0) return static_cast<int>(i);
    }
    return -1;
  }
  int LastIndexOf(const std::string& text) {
    int last = -1;
    for (std::size_t i = 0; i < canvas.calls.size(); ++i) {
      if (canvas.calls[i].rfind(text, 0) == 0) last = static_cast<int>(i);
    }
    return last;
  }

  memorymap::HeapPool pool;
  RenderScratchBuffers buffers;
  RecordingStyle style;
  MapRenderer renderer;
  RecordingCanvas canvas;
  RenderFrame frame;
};


}  // namespace rendertest
