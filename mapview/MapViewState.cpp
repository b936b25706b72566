#include "mapview/MapViewState.h"

#include <cassert>
#include <cmath>
#include <thread>

#include "app/SettingsAccess.h"
#include "app/frame/PositionManager.h"
#include "engine/GeoCoord.h"
#include "engine/MapPoint.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/SkinManager.h"
#include "foundation/ThreadBinding.h"
#include "graphics/render/CombinedRenderers.h"
#include "graphics/render/Renderer.h"
#include "graphics/surface/DibSurface.h"
#include "mapview/AddOnHost.h"
#include "mapview/DayNightSwitch.h"
#include "mapview/MapCanvasAdapter.h"
#include "mapview/MapViewTarget.h"
#include "mapview/MapViewGeometry.h"
#include "mapview/MapViewPlacement.h"
#include "platform/Threads.h"
#include "render/MapDrawStyle.h"
#include "render/MapRenderApi.h"
#include "render/PerspectiveView.h"
#include "skin/NStateIcon.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinEvents.h"

namespace {

constexpr char16_t kMapSection[] = u"MapConfig";
constexpr char16_t kZoomValue[] = u"CurrentZoomFactor";
constexpr char16_t kHeadingValue[] = u"MapHeading";
constexpr std::uint32_t kDefaultScale = 4;
constexpr std::int32_t kNorthArrowCall = 1;
constexpr int kSkinTextAutoView = 8000;
constexpr int kSkinTextRawPosition = 8010;
constexpr std::int32_t kValidFix = 2;

// How many of the state locks the calling thread holds, so that debug builds can tell a wait for
// the render worker that would deadlock.
thread_local int t_heldStateLocks = 0;

bool SkinTextPresent(int number) {
  SkinManager* manager = SkinManager::Instance();
  const char* text = manager != nullptr ? manager->GetText(number) : nullptr;
  return text != nullptr && text[0] != '\0';
}

std::uint16_t ClampedResolution(std::uint32_t metres, std::int32_t y) {
  return static_cast<std::uint16_t>(MetresToMapUnits(metres, y));
}

}  // namespace

// A hold of one of the state's locks, counted for the debug check of AbortRender.
class MapViewState::HeldLock {
 public:
  explicit HeldLock(CriticalSection& section) : section_(section) {
    section_.Enter();
    ++t_heldStateLocks;
  }
  ~HeldLock() {
    --t_heldStateLocks;
    section_.Leave();
  }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  CriticalSection& section_;
};

MapViewState::MapViewState(SettingsAccess* settings)
    : frontCanvas_(new MapCanvasAdapter), backCanvas_(new MapCanvasAdapter), settings_(settings) {
  vehicleFix_.course = 0.0;
  vehicleFix_.courseValid = 1;
  vehicleFix_.fixKind = 1;
}

MapViewState::~MapViewState() {
  {
    HeldLock update(updateLock_);
    ready_ = false;
  }
  WaitForSubmitters();
  AbortRender();
  MainThreadInvoker::Instance()->CancelForTarget(this);
  {
    HeldLock settings(settingsLock_);
    SaveView();
  }
  {
    HeldLock buffers(bufferLock_);
    ReleaseBuffers();
  }
  delete frontCanvas_;
  delete backCanvas_;
}

// ---- Set-up.

void MapViewState::SetMapElement(MapViewTarget* element) {
  HeldLock buffers(bufferLock_);
  element_ = element;
}

bool MapViewState::GetElementSize(int& width, int& height) {
  HeldLock buffers(bufferLock_);
  if (element_ == nullptr) return false;
  const SkinRect r = element_->GetElementRect();
  width = r.x2 - r.x1 + 1;
  height = r.y2 - r.y1 + 1;
  return true;
}

void MapViewState::SetFontSource(MapFontSource* fonts) {
  HeldLock buffers(bufferLock_);
  frontCanvas_->SetFontSource(fonts);
  backCanvas_->SetFontSource(fonts);
}

void MapViewState::SetViewOptions(bool autoView, bool rawPosition) {
  HeldLock settings(settingsLock_);
  autoViewEnabled_ = autoView;
  showRawPosition_ = rawPosition;
  optionsGiven_ = true;
}

void MapViewState::SetVehicleFix(const GpsFix& fix) {
  HeldLock vehicle(vehicleLock_);
  vehicleFix_ = fix;
}

GpsFix& MapViewState::GetVehicleFix(GpsFix& out) {
  HeldLock vehicle(vehicleLock_);
  out = vehicleFix_;
  return out;
}

void MapViewState::SetRenderedSettings(const MapViewSettings& settings) {
  HeldLock hold(settingsLock_);
  rendered_.Assign(settings);
  KeepCentres();
}

void MapViewState::KeepCentres() {
  HeldLock vehicle(vehicleLock_);
  renderedCentre_ = {rendered_.centreX, rendered_.centreY};
  wantedCentre_ = {wanted_.centreX, wanted_.centreY};
}

MapViewSettings& MapViewState::BeginEdit() {
  settingsLock_.Enter();
  ++t_heldStateLocks;
  LoadStoredView();
  return wanted_;
}

void MapViewState::EndEdit() {
  KeepCentres();
  --t_heldStateLocks;
  settingsLock_.Leave();
}

MapViewSettings& MapViewState::GetRenderedSettings(MapViewSettings& out) {
  HeldLock settings(settingsLock_);
  LoadStoredView();
  out.Assign(rendered_);
  return out;
}

Colour MapViewState::GetBackgroundColour() {
  // Written with the rendered settings (ShowRendered), under the same lock.
  HeldLock settings(settingsLock_);
  return backgroundColour;
}

// ---- Attach and detach.

bool MapViewState::Attach() {
  if (renderEngine_ == nullptr) return false;
  if (!attached_) {
    HeldLock settings(settingsLock_);
    if (!optionsGiven_) {
      autoViewEnabled_ = SkinTextPresent(kSkinTextAutoView);
      showRawPosition_ = SkinTextPresent(kSkinTextRawPosition);
    }
    LoadStoredView();
    attached_ = true;
  }
  int w = 0;
  int h = 0;
  {
    HeldLock settings(settingsLock_);
    HeldLock buffers(bufferLock_);
    if (element_ != nullptr) {
      const SkinRect r = element_->GetElementRect();
      w = r.x2 - r.x1 + 1;
      h = r.y2 - r.y1 + 1;
    }
    marginX_ = marginY_ = std::min(w, h) / 5;
  }
  // Read before rendering can start: the style's night flag is written before each render.
  ReadBackgroundColour();
  SetViewSize(w, h);
  renderPending_ = false;
  if (dayNight_ != nullptr) dayNight_->AddListener(this);
  HeldLock update(updateLock_);
  ready_ = true;
  return true;
}

void MapViewState::Detach() {
  if (!attached_) return;
  if (dayNight_ != nullptr) dayNight_->RemoveListener(this);
  AbortRender();
  attached_ = false;
}

void MapViewState::ReadBackgroundColour() {
  MapDrawStyle* style = renderEngine_ != nullptr ? renderEngine_->GetStyle() : nullptr;
  if (style != nullptr) style->GetBackgroundColour(backgroundColour);
}

// ---- The render rule.

void MapViewState::Update() {
  MapViewSettings view;
  {
    HeldLock update(updateLock_);
    if (!ready_) return;
    {
      HeldLock settings(settingsLock_);
      LoadStoredView();
      GpsFix fix;
      GetVehicleFix(fix);
      // Snapped to whole pixels: a vehicle that moves less than a pixel causes no render.
      const int r = wanted_.resolution;
      if (r > 0) {
        wanted_.vehicleX = r * (fix.mercatorX / r);
        wanted_.vehicleY = r * (fix.mercatorY / r);
      }
      ComputeView(view, fix);
      if (!forceRender_ && !MapViewSettings::Differs(rendered_, view)) return;
      const bool stillPlaced = headingUp_ ? view.vehicleX == rendered_.vehicleX && view.vehicleY == rendered_.vehicleY
                                          : view.centreX == rendered_.centreX && view.centreY == rendered_.centreY;
      // The element shifts the old picture at once.
      if (!stillPlaced || view.resolution != rendered_.resolution || view.scale != rendered_.scale) RequestRedraw(0);
    }
    // A render in flight calls Update again when it completes and then sees this view.
    if (renderPending_) return;
    renderPending_ = true;
    forceRender_ = false;
    ++submitting_;
  }
  Submit(view);
}

void MapViewState::Submit(const MapViewSettings& view) {
  MapCanvasAdapter* back = nullptr;
  bool fits = false;
  {
    HeldLock buffers(bufferLock_);
    back = backCanvas_;
    // Buffers of another size than the view (they could not be made anew) are not drawn into.
    fits = back->GetRenderer() != nullptr && surfaces_[0] != nullptr && surfaces_[0]->GetWidth() == view.width &&
           surfaces_[0]->GetHeight() == view.height;
  }
  MapRenderApi* engine = renderEngine_;
  int answer = MapRenderApi::kSubmitRefused;
  // An empty view draws nothing: the engine answers it without buffers.
  const bool empty = std::int64_t{view.width} * view.height == 0;
  if ((fits || empty) && engine != nullptr) {
    bool designChanged = false;
    if (dayNight_ != nullptr) {
      const int night = dayNight_->GetNightFlag() != 0 ? 1 : 0;
      if (MapDrawStyle* style = engine->GetStyle()) style->SetNightFlag(night);
      designChanged = lastNight_.exchange(night) != night;
    }
    // The back canvas was cleared when it left the screen (on the render worker) or when its
    // buffers were made: clearing here would wait for the engine's render lock, which another
    // client's render may hold, and the caller (the end of a guidance update) must not wait.
    // Only after a switch between day and night is it cleared again here, in the new design's
    // background: that happens seldom, and the render would otherwise keep the old background.
    if (designChanged) ClearCanvas(back);
    answer = engine->SubmitRequest(back, &view, this, nullptr);
  }
  --submitting_;
  if (answer == MapRenderApi::kSubmitEmptyView) {
    // Nothing was drawn, so nothing needs clearing: the engine is not called on this thread.
    ShowRendered(view);
    Update();
  } else if (answer != MapRenderApi::kSubmitQueued) {
    // Nothing will complete: the next Update tries again.
    renderPending_ = false;
    forceRender_ = true;
  }
}

void MapViewState::WaitForSubmitters() {
  // A submitter holds none of our locks and waits at most for the engine's worker.
  while (submitting_.load() > 0) std::this_thread::yield();
}

void MapViewState::OnRenderCancelled(MapCanvas* key, const MapViewSettings*) {
  // On the render worker, which holds the render lock: the part-drawn canvas is cleared here so
  // that the next render into it starts from the background.
  ClearCanvas(static_cast<MapCanvasAdapter*>(key));
}

void MapViewState::OnRenderDone(MapCanvas*, const MapViewSettings* settings) {
  if (settings == nullptr) return;
  ShowRendered(*settings);
  // The canvas that just left the screen is the next render's: cleared here, on the worker.
  MapCanvasAdapter* canvases[2];
  GetCanvases(canvases);
  ClearCanvas(canvases[0]);
  Update();
}

void MapViewState::ShowRendered(const MapViewSettings& settings) {
  // The add-on paints over the new picture before it goes on screen. Outside settingsLock: the
  // library asks the host's poll thread to convert coordinates while it paints, and that thread
  // may be asking for a redraw meanwhile, which takes settingsLock. Nobody else touches the back
  // canvas until the swap.
  if (AddOnHost* addOn = addOn_.load()) {
    MapCanvasAdapter* canvases[2];
    GetCanvases(canvases);
    GpsFix fix;
    GetVehicleFix(fix);
    addOn->PaintExternal(canvases[0], settings, fix);
  }
  {
    HeldLock hold(settingsLock_);
    rendered_.Assign(settings);
    KeepCentres();
    ReadBackgroundColour();
    SwapBuffers();
  }
  RequestRedraw(0);
  renderPending_ = false;
}

void MapViewState::ClearCanvas(MapCanvasAdapter* canvas) {
  MapRenderApi* engine = renderEngine_;
  if (engine != nullptr && canvas != nullptr && canvas->GetRenderer() != nullptr) engine->ClearCanvas(canvas);
}

void MapViewState::OnDayNightChanged(std::int32_t) {
  forceRender_ = true;
  Update();
}

// ---- Buffers.

void MapViewState::SwapBuffers() {
  HeldLock buffers(bufferLock_);
  if (element_ == nullptr) return;
  LockGuard paint(&element_->GetElementLock());
  std::swap(frontCanvas_, backCanvas_);
}

void MapViewState::ReleaseBuffers() {
  LockGuard paint(element_ != nullptr ? &element_->GetElementLock() : nullptr);
  // Each renderer goes before the surface it draws into.
  frontCanvas_->SetRenderer(nullptr);
  backCanvas_->SetRenderer(nullptr);
  for (Surface*& surface : surfaces_) {
    if (surface != nullptr) surface->Release();
    surface = nullptr;
  }
}

bool MapViewState::CreateBuffers() {
  HeldLock buffers(bufferLock_);
  const int w = wanted_.width;
  const int h = wanted_.height;
  auto fits = [&](const Surface* s) { return s != nullptr && s->GetWidth() == w && s->GetHeight() == h; };
  if (backCanvas_->GetRenderer() != nullptr && frontCanvas_->GetRenderer() != nullptr && fits(surfaces_[0]) &&
      fits(surfaces_[1])) {
    return false;
  }
  // The new pair is made before the old one goes, so that a failure keeps the old picture.
  Surface* made[2] = {CreateDibSurface(w, h, PixelFormats::kRgb565), CreateDibSurface(w, h, PixelFormats::kRgb565)};
  Renderer* renderers[2] = {nullptr, nullptr};
  for (int i = 0; i < 2; ++i) {
    if (made[i] != nullptr && made[i]->GetBits() != nullptr) renderers[i] = CreateCombinedRenderer(made[i]);
  }
  if (renderers[0] == nullptr || renderers[1] == nullptr) {
    for (int i = 0; i < 2; ++i) {
      if (renderers[i] != nullptr) renderers[i]->Release();
      if (made[i] != nullptr) made[i]->Release();
    }
    return false;
  }
  ReleaseBuffers();
  LockGuard paint(element_ != nullptr ? &element_->GetElementLock() : nullptr);
  surfaces_[0] = made[0];
  surfaces_[1] = made[1];
  backCanvas_->SetRenderer(renderers[0]);
  frontCanvas_->SetRenderer(renderers[1]);
  return true;
}

void MapViewState::ClearCanvases() {
  MapCanvasAdapter* canvases[2];
  GetCanvases(canvases);
  for (MapCanvasAdapter* canvas : canvases) ClearCanvas(canvas);
}

bool MapViewState::SetViewSize(int width, int height) {
  bool wasReady = false;
  {
    HeldLock update(updateLock_);
    wasReady = ready_;
    ready_ = false;
  }
  WaitForSubmitters();
  AbortRender();
  bool changed = false;
  bool madeBuffers = false;
  {
    HeldLock settings(settingsLock_);
    changed = width + 20 != wanted_.width || height + 20 != wanted_.height;
    if (changed) {
      wanted_.width = width + 20;
      wanted_.height = height + 20;
      wanted_.anchorX = static_cast<std::int16_t>(width / 2 + 10);
      wanted_.anchorY = static_cast<std::int16_t>(height / 2 + 10);
      madeBuffers = CreateBuffers();
      forceRender_ = true;
    }
  }
  // The engine clears under its render lock, which comes before ours. Buffers that could not be
  // made anew keep the old picture.
  if (madeBuffers) ClearCanvases();
  {
    HeldLock update(updateLock_);
    ready_ = true;
  }
  if (changed && wasReady) Update();
  return changed;
}

void MapViewState::CancelRender() { CancelRequests(false); }

void MapViewState::AbortRender() {
  assert(t_heldStateLocks == 0 && "AbortRender waits for the render worker, whose completion takes our locks");
  CancelRequests(true);
}

void MapViewState::CancelRequests(bool wait) {
  if (MapRenderApi* engine = renderEngine_) {
    MapCanvasAdapter* canvases[2];
    GetCanvases(canvases);
    // Both canvases: a completion may have swapped them since the request went out.
    for (MapCanvasAdapter* canvas : canvases) engine->CancelRequest(canvas, nullptr, false, wait);
    // A render cancelled without waiting completes later on the worker, which then clears its
    // canvas (OnRenderCancelled); one cancelled while we wait is gone when the call returns, and
    // its canvas is cleared here, the engine's worker having let go of it.
    for (MapCanvasAdapter* canvas : canvases) engine->CancelRequest(canvas, wait ? nullptr : this, true, wait);
    if (wait) ClearCanvas(canvases[0]);
  }
  renderPending_ = false;
}

void MapViewState::GetCanvases(MapCanvasAdapter* canvases[2]) {
  HeldLock buffers(bufferLock_);
  canvases[0] = backCanvas_;
  canvases[1] = frontCanvas_;
}

// ---- Repaints and the north arrow.

void MapViewState::RequestRedraw(int flag) {
  int heading = 0;
  {
    HeldLock settings(settingsLock_);
    heading = rendered_.heading;
  }
  {
    HeldLock buffers(bufferLock_);
    if (element_ != nullptr) {
      auto* event = new SEV_INVALIDATE;
      const SkinRect local = element_->GetLocalRect();
      event->x1 = local.x1;
      event->x2 = local.x2;
      event->y1 = local.y1;
      event->y2 = local.y2;
      event->erase = static_cast<std::uint8_t>(flag);
      element_->PostToFrame(event);
    }
  }
  UpdateNorthArrow(heading);
}

int MapViewState::NorthArrowState(int heading, int states) {
  if (states <= 0) return 0;
  const int step = 360 / states;
  const int half = 180 / states;
  int v = (half - heading) % 360;
  if (v < 0) v += 360;
  return step > 0 ? (v / step) % states : 0;
}

void MapViewState::UpdateNorthArrow(int heading) {
  // The icon belongs to the user-interface thread: only the heading travels there, and requests
  // that come faster than it runs them share one queued call.
  northHeading_ = heading;
  if (northPosted_.exchange(true)) return;
  if (MainThreadInvoker::Instance()->Post(this, kNorthArrowCall, 0, 0, nullptr) != 0) return;
  northPosted_ = false;
  if (ThreadBinding::UiThread() == ce::GetCurrentThreadId()) OnCallback(kNorthArrowCall, 0, 0, nullptr);
}

void MapViewState::OnCallback(std::int32_t code, std::int32_t, std::int32_t, void*) {
  if (code != kNorthArrowCall) return;
  northPosted_ = false;
  NStateIcon* icon = FindNorthArrow();
  if (icon == nullptr || icon->GetStateCount() <= 0) return;
  icon->SetState(NorthArrowState(northHeading_.load(), icon->GetStateCount()), true);
  auto* event = new SEV_INVALIDATE;
  const SkinRect local = icon->GetLocalRect();
  event->x1 = local.x1;
  event->x2 = local.x2;
  event->y1 = local.y1;
  event->y2 = local.y2;
  icon->PostEvent(event);
}

NStateIcon* MapViewState::FindNorthArrow() {
  SkinManager* manager = SkinManager::Instance();
  SkinElement* element = manager != nullptr ? manager->FindElement(kNorthArrowName) : nullptr;
  return dynamic_cast<NStateIcon*>(element);
}

// ---- Stored view.

void MapViewState::LoadStoredView() {
  if (viewLoaded_) return;
  viewLoaded_ = true;
  if (positionSource_ != nullptr) {
    const PositionRecord last = positionSource_->GetLastValidPosition();
    HeldLock vehicle(vehicleLock_);
    vehicleFix_.course = last.course;
    vehicleFix_.courseValid = 1;
    vehicleFix_.latitude = last.latitude;
    vehicleFix_.latitudeValid = last.latitudeValid;
    vehicleFix_.longitude = last.longitude;
    vehicleFix_.longitudeValid = last.longitudeValid;
    vehicleFix_.speed = 0.0f;
    vehicleFix_.speedValid = 1;
    GeoCoord coord;
    coord.latitude = last.latitude;
    coord.longitude = last.longitude;
    MapPoint point;
    point.SetFromGeoCoord(coord);
    vehicleFix_.mercatorX = point.x;
    vehicleFix_.mercatorY = point.y;
    vehicleFix_.fixKind = last.fixStatus == 1 || last.fixStatus == 2 ? last.fixStatus : 0;
  }
  std::uint32_t stored = kDefaultScale;
  if (settings_ != nullptr) settings_->ReadDword(kMapSection, kZoomValue, stored, kDefaultScale);
  // A stored value that does not fit the view's 16 bits counts as broken too.
  if (static_cast<std::int32_t>(stored) < 1 || stored > 65535) stored = kDefaultScale;
  std::int32_t y = 0;
  {
    HeldLock vehicle(vehicleLock_);
    y = vehicleFix_.mercatorY;
  }
  wanted_.scale = static_cast<std::uint16_t>(stored);
  wanted_.resolution = ClampedResolution(stored, y);
  wanted_.detailLayers.Assign(detailLevels_.Lookup(wanted_.scale));
  std::uint32_t heading = 0;
  if (settings_ != nullptr) settings_->ReadDword(kMapSection, kHeadingValue, heading, 0);
  wanted_.heading = static_cast<std::int16_t>(NormaliseHeading(static_cast<std::int32_t>(heading) % 3600));
  rendered_.Assign(wanted_);
  KeepCentres();
}

void MapViewState::SaveView() {
  if (settings_ == nullptr || !viewLoaded_) return;
  settings_->WriteDword(kMapSection, kZoomValue, rendered_.scale);
  settings_->WriteDword(kMapSection, kHeadingValue, static_cast<std::uint32_t>(static_cast<std::int32_t>(rendered_.heading)));
}

// ---- Placement and the vehicle.

Point& MapViewState::GetBitmapOffset(Point& out, const MapViewSettings& settings, MapCanvasAdapter* canvas) {
  out = Point{-MapViewPlacement::kMargin, -MapViewPlacement::kMargin};
  if (settings.perspective != 0) return out;
  const PerspectiveView* g = canvas != nullptr ? canvas->GetViewGeometry() : nullptr;
  // The element holds its own lock here, which comes after the settings lock: the centres come
  // from the copies kept under the vehicle lock.
  HeldLock vehicle(vehicleLock_);
  if (g == nullptr || !g->IsValid()) return out;
  int x = out.x;
  int y = out.y;
  if (!tracking_ || vehicleFix_.fixKind != kValidFix) {
    MapViewPlacement::ShiftForCentres(*g, renderedCentre_.x, renderedCentre_.y, wantedCentre_.x, wantedCentre_.y, x,
                                      y);
  } else if (headingUp_) {
    MapViewPlacement::ShiftHeadingUp(*g, vehicleFix_.mercatorX, vehicleFix_.mercatorY, lookAhead_ ? marginY_ : 0, x, y);
  } else {
    MapViewPlacement::ShiftNorthUp(*g, vehicleFix_.mercatorX, vehicleFix_.mercatorY,
                                   static_cast<int>(vehicleFix_.course), marginX_, marginY_, x, y);
  }
  out = Point{x, y};
  return out;
}

void MapViewState::DrawVehicle(SkinCanvas* canvas, PerspectiveView* geometry, const Point& offset,
                               const MapViewSettings& settings) {
  if (canvas == nullptr || geometry == nullptr || !geometry->IsValid()) return;
  HeldLock vehicle(vehicleLock_);
  if (vehicleFix_.fixKind != kValidFix) return;
  if (vehicleFix_.courseValid) lastCourse_ = static_cast<int>(vehicleFix_.course);
  Renderer* renderer = canvas->GetRenderer();
  if (renderer == nullptr) return;
  const bool perspective = settings.perspective != 0;
  Colour white;
  white.SetRgba(255, 255, 255, 255);
  Colour dark;
  dark.SetRgba(15, 15, 15, 255);
  const SkinPen pen(2, dark);
  const SkinBrush brush(white, SkinBrush::kSolid);
  canvas->SetPen(&pen);
  canvas->SetBrush(&brush);
  float xs[4];
  float ys[4];
  if (MapViewPlacement::VehicleArrow(*geometry, perspective, vehicleFix_.mercatorX, vehicleFix_.mercatorY,
                                     settings.vehicleX, settings.vehicleY, lastCourse_, xs, ys)) {
    FloatPoint points[4];
    for (int i = 0; i < 4; ++i) {
      points[i] = FloatPoint{xs[i] + static_cast<float>(offset.x + canvas->GetOriginX()),
                             ys[i] + static_cast<float>(offset.y + canvas->GetOriginY())};
    }
    renderer->DrawPolygonFloat(points, 4);
  }
  if (showRawPosition_ && rawFix_.fixKind == kValidFix) {
    float x = 0;
    float y = 0;
    if (MapViewPlacement::ProjectPoint(*geometry, perspective, rawFix_.mercatorX, rawFix_.mercatorY, x, y)) {
      canvas->DrawCircle(static_cast<int>(x) + offset.x, static_cast<int>(y) + offset.y, 3);
    }
  }
}
