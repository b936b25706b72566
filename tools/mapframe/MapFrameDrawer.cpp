/*
 * Draws single map frames into a memory surface and lets the caller inspect the result. Start
 * makes the fonts, surface, canvas and render engine, and must succeed before Draw. Draw submits a
 * request that is rendered on another thread and blocks until the listener has counted it as
 * finished. Meanwhile the canvas collects the texts and times that Texts, DrawingMs and LabelMs
 * return, and its view geometry serves Project.
 */
#include "tools/mapframe/MapFrameDrawer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "engine/ComponentRegistry.h"
#include "engine/MapQueryProvider.h"
#include "engine/MapPoint.h"
#include "engine/map/LabelPool.h"
#include "navengine/NavEngine.h"
#include "foundation/Colour.h"
#include "graphics/render/DirectRenderers.h"
#include "graphics/render/PixelKernels.h"
#include "graphics/surface/DibSurface.h"
#include "mapview/DefaultMapStyle.h"
#include "mapview/MapCanvasAdapter.h"
#include "platform/Png.h"
#include "render/DetailLevelTable.h"
#include "render/MapDrawStyle.h"
#include "render/MapProjection.h"
#include "render/MapRenderApi.h"
#include "render/PerspectiveView.h"
#include "render/RenderListener.h"
#include "tools/mapframe/MapFonts.h"

namespace {

// PixelAt reads two bytes per pixel through Pixel565, so this format and that method must change
// together.
constexpr PixelFormat kFormat565 = 5;

}  // namespace

// The map canvas adapter, remembering the texts drawn.
// The map canvas adapter, remembering the texts drawn and timing the frame's drawing steps and
// its labels (from the placement's first font choice to the end of its step).
class MapFrameDrawer::Canvas : public MapCanvasAdapter {
 public:
  using Clock = std::chrono::steady_clock;
  using MapCanvasAdapter::MapCanvasAdapter;

  void DrawTextInRect(const GfxRect& rect, const char* text, int angle) override {
    // A null text is recorded as an empty one, since std::string cannot be built from null; the
    // adapter still gets the original pointer.
    texts.push_back(DrawnText{text != nullptr ? text : "", rect, angle});
    MapCanvasAdapter::DrawTextInRect(rect, text, angle);
  }
  void Begin() override {
    // Taken before the adapter's own Begin, and End reads the clock after the adapter's End, so
    // the work of both counts as drawing.
    stepStart = Clock::now();
    inLabels = false;
    MapCanvasAdapter::Begin();
  }
  void End() override {
    MapCanvasAdapter::End();
    const Clock::time_point now = Clock::now();
    // Steps add up over a frame, and label time is part of drawing time. With Begin at 0 ms, the
    // placement font chosen at 30 and End at 50, drawing grows by 50 and labels by 20.
    drawing += now - stepStart;
    if (inLabels) labels += now - labelStart;
  }
  void SelectFont(int font) override {
    // The placement of labels starts with the placement font.
    if (font == kPlacementFont && !inLabels) {
      inLabels = true;
      labelStart = Clock::now();
    }
    MapCanvasAdapter::SelectFont(font);
  }
  void Reset() {
    texts.clear();
    drawing = labels = Clock::duration::zero();
  }

  static constexpr int kPlacementFont = 2;
  std::vector<DrawnText> texts;
  Clock::time_point stepStart, labelStart;
  Clock::duration drawing{}, labels{};
  bool inLabels = false;
};

// Counts finished requests and wakes the drawing thread.
class MapFrameDrawer::Listener : public RenderListener {
 public:
  // A cancelled request counts too, so a thread waiting for it wakes instead of running into its
  // time limit.
  void OnRenderCancelled(MapCanvas*, const MapViewSettings*) override { Count(); }
  void OnRenderDone(MapCanvas*, const MapViewSettings*) override { Count(); }

  int Finished() {
    std::lock_guard<std::mutex> hold(mutex_);
    return finished_;
  }
  // The count is compared under the mutex before any sleep, so a request that finished early is
  // not missed: with 4 passed in and the count already at 5, this returns true at once.
  bool WaitBeyond(int finished, int timeoutMs) {
    std::unique_lock<std::mutex> hold(mutex_);
    return changed_.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return finished_ > finished; });
  }

 private:
  void Count() {
    std::lock_guard<std::mutex> hold(mutex_);
    ++finished_;
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  int finished_ = 0;
};

MapFrameDrawer::MapFrameDrawer() : listener_(new Listener) {}

// The render engine goes first, while the canvas, surface and listener it works with still exist.
// engine_ is not owned and is used here, so the navigation engine must outlive this object.
MapFrameDrawer::~MapFrameDrawer() {
  if (api_ != nullptr && engine_ != nullptr) engine_->DestroyMapRenderer(api_);
  canvas_.reset();  // releases the renderer before its surface
  if (surface_ != nullptr) surface_->Release();
}

// What was made before a failure stays in the members for the destructor to release. api_ is set
// last, so Draw returns false until all the steps have worked.
bool MapFrameDrawer::Start(NavEngine* engine, int width, int height, std::string* error) {
  auto fail = [error](const char* message) {
    if (error) *error = message;
    return false;
  };
  if (engine == nullptr) return fail("no engine");
  engine_ = engine;
  width_ = width;
  height_ = height;
  fonts_ = std::make_unique<MapFonts>();
  // Make has already written its own message, so fail() is not used here.
  if (!fonts_->Make(error)) return false;
  surface_ = CreateDibSurface(width, height, kFormat565);
  if (surface_ == nullptr || surface_->GetBits() == nullptr) return fail("no surface");
  canvas_ = std::make_unique<Canvas>(fonts_.get());
  canvas_->SetRenderer(CreateDirectRenderer(surface_));
  if (canvas_->GetRenderer() == nullptr) return fail("no renderer");
  for (const int layer : {kRoadLayer, kAreaLayer, kPoiLayer}) {
    // A layer the engine has no provider for is skipped and is no error.
    if (MapQueryProvider* provider = engine->GetComponentRegistry()->Find(layer)) provider->Activate();
  }
  DefaultMapStyle style;
  api_ = engine->CreateMapRenderer(1, &style);
  if (api_ == nullptr) return fail("no render engine");
  return true;
}

// The vehicle is put at the centre of the view.
MapViewSettings MapFrameDrawer::Settings(const MapFrameView& view) const {
  MapPoint centre;
  centre.SetFromGeoCoord(view.centre);
  MapViewSettings s;
  s.width = width_;
  s.height = height_;
  s.heading = static_cast<std::int16_t>(view.heading);
  s.perspective = view.perspective ? 1 : 0;
  s.centreX = centre.x;
  s.centreY = centre.y;
  s.vehicleX = centre.x;
  s.vehicleY = centre.y;
  s.scale = static_cast<std::uint16_t>(view.zoom);
  // Capped because the field has 16 bits: without the limit 70000 would wrap to 4464 and look like
  // a much closer view.
  s.resolution = static_cast<std::uint16_t>(std::min<std::uint32_t>(MetersToMapUnits(view.zoom, centre.y), 65535));
  s.detailLayers.Assign(DetailLevelTable().Lookup(view.zoom));
  return s;
}

bool MapFrameDrawer::Draw(const MapFrameView& view, int timeoutMs) {
  if (api_ == nullptr) return false;
  // The map view sets the night flag of the renderer's copy of its style before each render.
  if (MapDrawStyle* style = api_->GetStyle()) style->SetNightFlag(view.night ? 1 : 0);
  // Comes after the night flag is set, because the background colour is taken from the style.
  api_->ClearCanvas(canvas_.get());
  canvas_->Reset();
  const MapViewSettings settings = Settings(view);
  // Kept for Project, which must use the same projection as the frame on the surface.
  perspective_ = view.perspective;
  IdList ids;
  ids.Add(kRoadLayer);
  if (view.areas) ids.Add(kAreaLayer);
  if (view.pois) ids.Add(kPoiLayer);
  if (view.traffic) ids.Add(kTrafficLayer);
  if (view.route) ids.Add(kRouteLayer);
  if (view.items) ids.Add(kItemLayer);
  // Read before the request is submitted. The worker may finish before the wait begins, and a
  // count read later would already include this request, so the wait would run to its time limit.
  const int finished = listener_->Finished();
  // A request that names no layers draws every layer the engine has active.
  const IdList* layers = view.everyActiveLayer ? nullptr : &ids;
  if (api_->SubmitRequest(canvas_.get(), &settings, listener_.get(), layers) != MapRenderApi::kSubmitQueued) return false;
  return listener_->WaitBeyond(finished, timeoutMs);
}

bool MapFrameDrawer::Project(std::int32_t x, std::int32_t y, std::int32_t& px, std::int32_t& py) const {
  const PerspectiveView* view = canvas_ ? canvas_->GetViewGeometry() : nullptr;
  if (view == nullptr || !view->IsValid()) return false;
  // px and py carry the map coordinates in and the pixel out, as the projection works in place.
  // They are left untouched when there is no valid geometry.
  px = x;
  py = y;
  if (!perspective_) {
    ProjectPoint2D(*view, px, py);
    return true;
  }
  return ProjectPoint3D(*view, px, py);
}

bool MapFrameDrawer::WritePng(const std::string& path) const {
  return surface_ != nullptr && ce::WriteBitmapPng(surface_->GetBitmapHandle(), path);
}

// The surface must exist and the pixel must lie inside it; neither is checked. Pixel (10, 2) is
// read 2 strides plus 20 bytes from the start. Components 255, 0 and 16 give 0xFF0010.
std::uint32_t MapFrameDrawer::PixelAt(int x, int y) const {
  const Color4 c = Pixel565::Unpack(surface_->GetBits() + y * surface_->GetStride() + 2 * x);
  return (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue;
}

const std::vector<DrawnText>& MapFrameDrawer::Texts() const {
  // Gives the reference something to refer to before Start has made a canvas. Otherwise it refers
  // to the canvas's own list, which the next Draw clears, so copy texts that must last longer.
  static const std::vector<DrawnText> none;
  return canvas_ ? canvas_->texts : none;
}

MapCanvasAdapter* MapFrameDrawer::GetCanvas() const { return canvas_.get(); }

double MapFrameDrawer::DrawingMs() const {
  return canvas_ ? std::chrono::duration<double, std::milli>(canvas_->drawing).count() : 0.0;
}

double MapFrameDrawer::LabelMs() const {
  return canvas_ ? std::chrono::duration<double, std::milli>(canvas_->labels).count() : 0.0;
}
