/*
 * Paints the map view state's front bitmap with the vehicle on top and turns touches into pans,
 * searches and add-on clicks. PaintContent copies the rendered settings into settings_; vehicle
 * drawing, Press and DragTo read that copy and so go by the last painted view. The front canvas
 * and its geometry are used under lock_, with the rendered settings fetched before it is taken.
 * Press, DragTo, OnPointerUp and OnLongPress share the press point, dragged_ and a one-shot timer:
 * a drag stops the timer and keeps the release from counting as a tap.
 */
#include "mapview/MapViewElement.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/GpsFix.h"
#include "foundation/SkinManager.h"
#include "foundation/TimerManager.h"
#include "graphics/render/Renderer.h"
#include "graphics/surface/Surface.h"
#include "mapview/AddOnHost.h"
#include "mapview/MapCanvasAdapter.h"
#include "mapview/MapViewController.h"
#include "mapview/MapViewModel.h"
#include "mapview/MapViewPlacement.h"
#include "render/PerspectiveView.h"
#include "skin/BitmapReference.h"
#include "skin/SkinCanvas.h"
#include "skin/SkinNode.h"
#include "skin/SkinPen.h"

namespace {

constexpr int kValidFix = 2;
// The skin text that, when it reads like a demonstration build's marker, turns pressing off.
constexpr int kPressingText = 7300;
// Without a count, a strip bitmap is taken as one state: its height tells nothing about how many
// frames it holds.
constexpr int kStatesWithoutCount = 1;

struct VehicleProperties {
  const char* count2D;
  const char* bitmap2D;
  const char* count3D;
  const char* bitmap3D;
  // Read when count3D is absent (an older name of the motorcycle's 3D count), or null.
  const char* count3DFallback;
};

// Indexed by VehicleKind, so the rows must keep the enum's order. The motorcycle's fallback is its
// 2D count: without a 3D count, its 3D strip is split into as many states as the plan view's.
constexpr VehicleProperties kVehicleProperties[MapViewElement::kVehicleKinds] = {
    {"VehicleBitmapStates2D", "VehicleBitmap2D", "VehicleBitmapStates3D", "VehicleBitmap3D", nullptr},
    {"VehicleBitmapStates2D_Pedestrian", "VehicleBitmap2D_Pedestrian", "VehicleBitmapStates3D_Pedestrian",
     "VehicleBitmap3D_Pedestrian", nullptr},
    {"VehicleBitmapStates2D_Bicycle", "VehicleBitmap2D_Bicycle", "VehicleBitmapStates3D_Bicycle",
     "VehicleBitmap3D_Bicycle", nullptr},
    {"VehicleBitmapStates2D_Motorcycle", "VehicleBitmap2D_Motorcycle", "VehicleBitmapStates3D_Motorcycle",
     "VehicleBitmap3D_Motorcycle", "VehicleBitmapStates2D_Motorcycle"},
};

// Any angle in whole degrees into 0..360.
int Normalised(int degrees) {
  // -90 gives 270 and 720 gives 0, but 360 stays 360 and -360 becomes 360, so a full turn can come
  // out as either 0 or 360. VehicleState picks state 0 for both.
  if (degrees < 0) degrees = degrees % 360 + 360;
  if (degrees > 360) degrees %= 360;
  return degrees;
}

// The length test comes before the characters and keeps index 7 inside the string. A null text
// leaves pressing on.
bool DisablesPressing(const char* text) {
  return text != nullptr && std::strlen(text) > 15 && text[0] == 'D' && text[1] == 'O' && text[2] == 'N' &&
         text[7] == 'E';
}

}  // namespace

MapViewElement::MapViewElement(SkinNode* node) : SkinElement(node) {}

// The timer manager was given the address of a member, so the timer has to leave it before the
// element goes away.
MapViewElement::~MapViewElement() { StopTimer(); }

SkinElement* MapViewElement::Make(SkinNode* node, AppElementFactory&) {
  return new (std::nothrow) MapViewElement(node);
}

int MapViewElement::Create() {
  const int result = SkinElement::Create();
  if (result == kCreated) {
    // Nothing in the class sets the flag back to true, so pressing stays off for the element's
    // lifetime.
    if (DisablesPressing(GetTextById(kPressingText))) dragEnabled_ = false;
    LoadVehicleBitmaps();
  }
  return result;
}

void MapViewElement::LoadVehicleBitmaps() {
  for (int kind = 0; kind < kVehicleKinds; ++kind) {
    const VehicleProperties& names = kVehicleProperties[kind];
    // Emptied first, so that loading again replaces the states instead of adding to them.
    vehicles2D_[kind].clear();
    vehicles3D_[kind].clear();
    LoadVehicleBitmaps(vehicles2D_[kind], names.count2D, names.bitmap2D);
    const char* count3D = names.count3D;
    if (GetProperty(count3D) == nullptr && names.count3DFallback != nullptr) count3D = names.count3DFallback;
    LoadVehicleBitmaps(vehicles3D_[kind], count3D, names.bitmap3D);
  }
}

void MapViewElement::LoadVehicleBitmaps(Bitmaps& into, const char* countName, const char* bitmapName) {
  const char* countText = GetProperty(countName);
  // An absent count becomes -1, which both branches below read as "not given". A text that is no
  // number gives 0 and loads no state.
  const int count = countText != nullptr ? std::atoi(countText) : -1;
  BitmapList* bitmaps = GetNode() != nullptr ? GetNode()->bitmaps : nullptr;
  // Returns null unless the bitmap is really there, so the lists hold only drawable references and
  // DrawVehicleBitmap can use them unchecked.
  auto make = [&](const char* description) -> std::unique_ptr<BitmapReference> {
    bool hasColour = false;
    auto reference = std::unique_ptr<BitmapReference>(new (std::nothrow)
                                                          BitmapReference(description, bitmaps, hasColour));
    if (reference == nullptr || reference->GetBitmapId() <= 0 || reference->GetBitmap() == nullptr) return nullptr;
    return reference;
  };
  if (const char* strip = GetProperty(bitmapName)) {
    const int states = count >= 0 ? count : kStatesWithoutCount;
    // Each state is its own reference to the same strip, differing only in where its source
    // rectangle starts. With a source 40 high, state 3 starts at 120.
    for (int i = 0; i < states; ++i) {
      std::unique_ptr<BitmapReference> reference = make(strip);
      if (reference == nullptr) continue;
      // The states lie one below the other, the first at the top.
      reference->SetSourcePosition(reference->GetSource().x1, i * reference->GetSource().Height());
      into.push_back(std::move(reference));
    }
    return;
  }
  char name[64];
  // Numbering starts at 1 and stops at the first missing or unusable property, or at the count
  // when one is given: with a count of 3 and five numbered properties, the first three load.
  for (int i = 1; count < 0 || static_cast<int>(into.size()) < count; ++i) {
    std::snprintf(name, sizeof name, "%s%d", bitmapName, i);
    const char* description = GetProperty(name);
    if (description == nullptr) break;
    std::unique_ptr<BitmapReference> reference = make(description);
    if (reference == nullptr) break;
    into.push_back(std::move(reference));
  }
}

int MapViewElement::GetVehicleStateCount(int kind, bool perspective) const {
  if (kind < 0 || kind >= kVehicleKinds) return 0;
  return static_cast<int>((perspective ? vehicles3D_ : vehicles2D_)[kind].size());
}

int MapViewElement::VehicleState(int course, int heading, int states) {
  if (states <= 0) return 0;
  // Course relative to the turned view, so a vehicle driving along the view's heading gets state
  // 0.
  const int a = Normalised(heading != 0 && heading != 360 ? course - heading : course);
  // Adding 180 before dividing by 360 rounds to the nearest state, and subtracting from the count
  // follows the counter-clockwise order. With 36 states and an angle of 90, (3240 + 180) / 360 is
  // 9, giving state 27; with 8 states and 350 the quotient is 8 and the result wraps to state 0.
  const int state = (states - (states * a + 180) / 360) % states;
  return state < 0 ? state + states : state;
}

int MapViewElement::CurrentKind() const {
  const int kind = controller_ != nullptr ? controller_->GetVehicleKind() : kCar;
  // A kind outside the enum falls back to the car, so the result can index the bitmap arrays
  // directly.
  return kind > kCar && kind < kVehicleKinds ? kind : kCar;
}

// ---- Painting.

void MapViewElement::PaintContent(SkinCanvas* canvas) {
  if (state_ == nullptr || canvas == nullptr) return;
  const SkinRect local{0, GetWidth() - 1, 0, GetHeight() - 1};
  // SkinRect takes x1, x2, y1, y2 with inclusive ends: an element 300 wide spans 0 to 299 and its
  // bitmap 0 to 319.
  const SkinRect bitmap{0, GetWidth() + kBitmapMargin - 1, 0, GetHeight() + kBitmapMargin - 1};
  state_->GetRenderedSettings(settings_);
  // Asked before the element's lock, as the rendered settings are: the state's lock is never
  // taken under it.
  const Colour backgroundColour = state_->GetBackgroundColour();
  // Held to the end of the paint, because the render worker swaps the canvases under this lock and
  // the surface and geometry belong to the front one.
  LockGuard hold(&lock_);
  MapCanvasAdapter* front = state_->GetFrontCanvas();
  Point offset;
  state_->GetBitmapOffset(offset, settings_, front);
  const SkinRect shifted = bitmap.Shifted(offset.x, offset.y);
  const SkinBrush background(backgroundColour, SkinBrush::kSolid);
  canvas->SetPen(nullptr);
  canvas->SetBrush(&background);
  if (shifted.Overlaps(bitmap)) {
    Renderer* renderer = front != nullptr ? front->GetRenderer() : nullptr;
    if (renderer != nullptr && renderer->GetSurface() != nullptr) {
      canvas->DrawBitmap(renderer->GetSurface(), shifted, bitmap, nullptr);
    }
    const int x2 = local.x2;
    const int y2 = local.y2;
    if (offset.y > 0) canvas->DrawRect(SkinRect{0, x2, 0, offset.y});
    if (offset.x > 0) canvas->DrawRect(SkinRect{0, offset.x, 0, y2});
    // The bitmap reaches kBitmapMargin past the right and bottom edges, so a shift to the left or
    // up uncovers nothing until it exceeds that. At 300 wide and an offset of -50, the bitmap ends
    // at 269 and the strip from 269 to 299 is filled.
    if (offset.x + kBitmapMargin < 0) canvas->DrawRect(SkinRect{x2 + offset.x + kBitmapMargin, x2, 0, y2});
    if (offset.y + kBitmapMargin < 0) canvas->DrawRect(SkinRect{0, x2, y2 + offset.y + kBitmapMargin, y2});
  } else {
    canvas->DrawRect(local);
  }
  PerspectiveView* geometry = front != nullptr ? front->GetViewGeometry() : nullptr;
  if (geometry != nullptr && geometry->IsValid()) DrawVehicle(canvas, *geometry, offset);
  // The brush is a local, so the canvas must let go of it before this returns.
  canvas->SetBrush(nullptr);
}

void MapViewElement::DrawVehicle(SkinCanvas* canvas, PerspectiveView& geometry, const Point& offset) {
  GpsFix fix;
  state_->GetVehicleFix(fix);
  if (fix.fixKind != kValidFix) return;
  // A fix without a course keeps the last known one, so the vehicle does not swing round to north.
  if (fix.courseValid) vehicleCourse_ = Normalised(static_cast<int>(fix.course));
  if (DrawVehicleBitmap(canvas, geometry, offset, fix)) {
    if (state_->ShowsRawPosition()) DrawRawPosition(canvas, geometry, offset);
    return;
  }
  // The state's arrow, with the raw position when it shows one.
  state_->DrawVehicle(canvas, &geometry, offset, settings_);
}

bool MapViewElement::DrawVehicleBitmap(SkinCanvas* canvas, PerspectiveView& geometry, const Point& offset,
                                       const GpsFix& fix) {
  const int kind = CurrentKind();
  const bool perspective = settings_.perspective != 0;
  Bitmaps& states = perspective ? vehicles3D_[kind] : vehicles2D_[kind];
  if (states.empty()) return false;
  float x = 0;
  float y = 0;
  BitmapReference* shown = nullptr;
  if (perspective) {
    // The 3D view places the vehicle where the rendered settings have it, the plan view at the
    // current fix. A clipped point still answers true: the kind has a bitmap, so the state's arrow
    // must not appear in its place.
    if (!MapViewPlacement::ProjectPoint(geometry, true, settings_.vehicleX, settings_.vehicleY, x, y)) return true;
    shown = states.front().get();
  } else {
    MapViewPlacement::ProjectPoint(geometry, false, fix.mercatorX, fix.mercatorY, x, y);
    const int n = static_cast<int>(states.size());
    shown = states[static_cast<std::size_t>(VehicleState(vehicleCourse_, geometry.Heading(), n))].get();
  }
  shown->SetOffset(static_cast<int>(x) + offset.x, static_cast<int>(y) + offset.y);
  shown->Draw(canvas);
  return true;
}

void MapViewElement::DrawRawPosition(SkinCanvas* canvas, PerspectiveView& geometry, const Point& offset) {
  GpsFix raw;
  {
    // Copied under the vehicle lock, which is released again before any drawing.
    LockGuard vehicle(&state_->GetVehicleLock());
    raw = state_->GetRawFix();
  }
  if (raw.fixKind != kValidFix) return;
  float x = 0;
  float y = 0;
  if (!MapViewPlacement::ProjectPoint(geometry, settings_.perspective != 0, raw.mercatorX, raw.mercatorY, x, y)) return;
  Colour white;
  white.SetRgba(255, 255, 255, 255);
  Colour dark;
  dark.SetRgba(15, 15, 15, 255);
  const SkinPen pen(2, dark);
  const SkinBrush brush(white, SkinBrush::kSolid);
  canvas->SetPen(&pen);
  canvas->SetBrush(&brush);
  canvas->DrawCircle(static_cast<int>(x) + offset.x, static_cast<int>(y) + offset.y, 3);
  canvas->SetPen(nullptr);
}

bool MapViewElement::MapPointToScreen(std::int32_t mapX, std::int32_t mapY, int& x, int& y) {
  if (state_ == nullptr) return false;
  // A local copy, so that a query between paints leaves settings_ as the last paint set it.
  MapViewSettings rendered;
  state_->GetRenderedSettings(rendered);
  LockGuard hold(&lock_);
  MapCanvasAdapter* front = state_->GetFrontCanvas();
  PerspectiveView* geometry = front != nullptr ? front->GetViewGeometry() : nullptr;
  if (geometry == nullptr || !geometry->IsValid()) return false;
  Point offset;
  state_->GetBitmapOffset(offset, rendered, front);
  float px = 0;
  float py = 0;
  if (!MapViewPlacement::ProjectPoint(*geometry, rendered.perspective != 0, mapX, mapY, px, py)) return false;
  // Bitmap position plus the bitmap's shift plus the element's place on the screen: 120, -10 and
  // 200 give 310. The outputs stay untouched when the answer is false.
  x = static_cast<int>(px) + offset.x + GetScreenX();
  y = static_cast<int>(py) + offset.y + GetScreenY();
  return true;
}

void MapViewElement::Resize(int width, int height) {
  SkinElement::Resize(width, height);
  if (state_ != nullptr && state_->SetViewSize(width, height)) state_->Update();
}

// ---- Pointer.

void MapViewElement::StartTimer() {
  // A timer already marked as running stays marked even if Add answers false, so StopTimer will
  // still remove it.
  if (TimerManager* timers = TimerManager::Instance()) timerRunning_ = timers->Add(&longPressTimer_) || timerRunning_;
}

void MapViewElement::StopTimer() {
  if (!timerRunning_) return;
  if (TimerManager* timers = TimerManager::Instance()) timers->Remove(&longPressTimer_);
  timerRunning_ = false;
}

bool MapViewElement::Press(int x, int y) {
  if (!dragEnabled_) return false;
  // In the 3D view the press counts as handled, but no press point is kept and no timer starts.
  if (settings_.perspective) return true;
  pressX_ = x;
  pressY_ = y;
  // The press point is kept in screen coordinates, since drag positions may arrive relative to
  // another element.
  ClientToScreen(pressX_, pressY_);
  StopTimer();
  StartTimer();
  return true;
}

void MapViewElement::OnPointerDown(int x, int y) { Press(x, y); }

bool MapViewElement::DragTo(int x, int y, SkinElement* pressed) {
  if (!dragEnabled_) return false;
  if (settings_.perspective) return true;
  // These arguments carry no position, so there is nothing to pan by.
  if (x == -1 && y == -1 && pressed == nullptr) return true;
  (pressed != nullptr ? pressed : this)->ClientToScreen(x, y);
  const int dx = x - pressX_;
  const int dy = y - pressY_;
  // A shaking finger does not pan; slow moves add up from the kept press point.
  if (std::abs(dx) <= kDragThreshold && std::abs(dy) <= kDragThreshold) return true;
  dragged_ = true;
  StopTimer();
  if (controller_ != nullptr) controller_->MoveByPixels(dx, dy);
  // Moving the press point along makes the next pan cover only the new distance. Pressed at 100
  // and dragged to 112, the map pans by 12; at 118 the 6 pixels wait, and at 121 it pans by 9.
  pressX_ = x;
  pressY_ = y;
  Invalidate();
  Update();
  if (SkinManager* skin = SkinManager::Instance()) skin->InvokeAction("MapMenu", "move", this);
  return true;
}

void MapViewElement::OnDragOver(int x, int y, SkinElement* pressed) { DragTo(x, y, pressed); }

void MapViewElement::OnDrop(int x, int y, SkinElement* pressed) { DragTo(x, y, pressed); }

// The caller must hold lock_ and have checked state_. For a surface 320 wide over an element 300
// wide, element x 50 is bitmap x 60.
bool MapViewElement::ElementToMap(int x, int y, FloatPoint& out) {
  MapCanvasAdapter* front = state_->GetFrontCanvas();
  PerspectiveView* geometry = front != nullptr ? front->GetViewGeometry() : nullptr;
  Renderer* renderer = front != nullptr ? front->GetRenderer() : nullptr;
  Surface* surface = renderer != nullptr ? renderer->GetSurface() : nullptr;
  if (geometry == nullptr || surface == nullptr) return false;
  // The bitmap is centred on the element.
  MapViewPlacement::UnprojectPoint(*geometry, static_cast<float>(x + (surface->GetWidth() - GetWidth()) / 2),
                                   static_cast<float>(y + (surface->GetHeight() - GetHeight()) / 2), out.x, out.y);
  return true;
}

void MapViewElement::OnPointerUp(int x, int y) {
  if (state_ != nullptr && !dragged_) {
    MapViewSettings rendered;
    state_->GetRenderedSettings(rendered);
    bool found = false;
    if (!rendered.perspective) {
      LockGuard hold(&lock_);
      found = ElementToMap(x, y, searchPoint_);
    }
    // The action runs after the lock is released, and after searchPoint_ is set, because its
    // handler reads the point from this element.
    if (found) {
      if (SkinManager* skin = SkinManager::Instance()) skin->InvokeAction("MapMenu", "dynMapStartSearch", this);
    }
  }
  // Reset even without a state or a hit, so that the next touch starts out as a tap; stopping the
  // timer keeps a short tap from becoming a long press.
  dragged_ = false;
  StopTimer();
}

void MapViewElement::OnLongPress() {
  // A one-shot timer leaves the manager once it fired.
  timerRunning_ = false;
  if (dragged_ || addOn_ == nullptr || state_ == nullptr) return;
  FloatPoint point{};
  bool found = false;
  {
    LockGuard hold(&lock_);
    // The press point is in screen coordinates and ElementToMap expects element ones.
    found = ElementToMap(pressX_ - GetScreenX(), pressY_ - GetScreenY(), point);
  }
  if (found) addOn_->NotifyClick(Point{static_cast<std::int32_t>(point.x), static_cast<std::int32_t>(point.y)});
}
