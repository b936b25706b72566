// The rectangle of the map screen that shows the map. It renders nothing itself: it paints the
// front bitmap of its map view state where the state places it between renders, fills what the
// shifted bitmap leaves open with the map background and draws the vehicle on top. Touches become
// map actions: a drag pans the map, a tap asks "MapMenu" to search the map items under the finger
// ("dynMapStartSearch", with this element; GetSearchPoint gives the map point), and a press held
// for a second hands its map position to the map add-on.
//
// Skin: "VehicleBitmap2D", "VehicleBitmap3D" and the same with "_Pedestrian", "_Bicycle" and
// "_Motorcycle" name a bitmap whose states lie one below the other, as many as the matching
// "VehicleBitmapStates..." property says (one without it); or, without them, the numbered
// properties "VehicleBitmap2D1", "VehicleBitmap2D2", ... give one state each. The plan view's
// states turn counter-clockwise, state 0 pointing up; the 3D view shows the first state.
//
// Threads: the user-interface thread; the state's render completion takes the element's lock
// from the render worker while it swaps the canvases.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/CriticalSection.h"
#include "foundation/Timer.h"
#include "graphics/render/PolygonPoints.h"
#include "mapview/MapViewTarget.h"
#include "render/MapViewSettings.h"
#include "skin/SkinElement.h"

class AddOnHost;
class AppElementFactory;
class BitmapReference;
class GpsFix;
class MapViewController;
class MapViewModel;
class PerspectiveView;

class MapViewElement : public SkinElement, public MapViewTarget {
 public:
  static constexpr const char* kClassName = "MapView";
  // The front bitmap is this much wider and higher than the element.
  static constexpr int kBitmapMargin = 20;
  // Moves up to this many pixels in each direction are not a drag.
  static constexpr int kDragThreshold = 8;
  static constexpr std::int32_t kLongPressMs = 1000;
  enum VehicleKind { kCar, kPedestrian, kBicycle, kMotorcycle, kVehicleKinds };

  explicit MapViewElement(SkinNode* node);
  ~MapViewElement() override;

  // The element factory's maker.
  static SkinElement* Make(SkinNode* node, AppElementFactory& factory);

  // ---- Bound by the map screen and the map area form (null: none).
  void SetState(MapViewModel* state) { state_ = state; }
  MapViewModel* GetState() const { return state_; }
  void SetController(MapViewController* controller) { controller_ = controller; }
  void SetAddOnHost(AddOnHost* host) { addOn_ = host; }

  // ---- The skin element.
  int Create() override;
  void PaintContent(SkinCanvas* canvas) override;
  void Resize(int width, int height) override;
  void OnPointerDown(int x, int y) override;
  void OnPointerUp(int x, int y) override;
  void OnDragOver(int x, int y, SkinElement* pressed) override;
  void OnDrop(int x, int y, SkinElement* pressed) override;
  SkinRect GetLocalRect() override { return SkinElement::GetLocalRect(); }

  // ---- What the map view state asks of its element.
  CriticalSection& GetElementLock() override { return lock_; }
  SkinRect GetElementRect() override { return GetRect(); }
  void PostToFrame(SEV_EVENT* event) override { PostEvent(event); }

  // The press handling, with its answer: false when pressing is disabled by the skin, true
  // otherwise (also when the 3D view ignores it).
  bool Press(int x, int y);
  bool DragTo(int x, int y, SkinElement* pressed);
  // The timer's expiry: a press held without a drag.
  void OnLongPress();

  // The map point of the last tap, handed with "dynMapStartSearch".
  const FloatPoint& GetSearchPoint() const { return searchPoint_; }
  bool IsDragEnabled() const { return dragEnabled_; }
  bool IsLongPressTimerRunning() const { return timerRunning_; }
  int GetVehicleCourse() const { return vehicleCourse_; }
  // The vehicle states loaded for a kind and view.
  int GetVehicleStateCount(int kind, bool perspective) const;
  // Where a map point (map units) shows on the screen now, in the front bitmap as placed at the
  // last paint: false without a state, a rendered view, or when the 3D view clips the point.
  bool MapPointToScreen(std::int32_t mapX, std::int32_t mapY, int& x, int& y);
  // The plan-view state of n that shows a course (degrees, the view turned by heading) upwards.
  static int VehicleState(int course, int heading, int states);

 private:
  class LongPressTimer : public Timer {
   public:
    explicit LongPressTimer(MapViewElement& owner) : Timer(kLongPressMs, false), owner_(owner) {}
    void OnTimer() override { owner_.OnLongPress(); }

   private:
    MapViewElement& owner_;
  };
  using Bitmaps = std::vector<std::unique_ptr<BitmapReference>>;

  void LoadVehicleBitmaps();
  void LoadVehicleBitmaps(Bitmaps& into, const char* countName, const char* bitmapName);
  void StartTimer();
  void StopTimer();
  // The map point under an element point of the front canvas; false without geometry or surface.
  bool ElementToMap(int x, int y, FloatPoint& out);
  void DrawVehicle(SkinCanvas* canvas, PerspectiveView& geometry, const Point& offset);
  // False when the kind has no bitmap for the view.
  bool DrawVehicleBitmap(SkinCanvas* canvas, PerspectiveView& geometry, const Point& offset, const GpsFix& fix);
  void DrawRawPosition(SkinCanvas* canvas, PerspectiveView& geometry, const Point& offset);
  int CurrentKind() const;

  LongPressTimer longPressTimer_{*this};
  bool timerRunning_ = false;
  int vehicleCourse_ = 0;
  int pressX_ = 0;
  int pressY_ = 0;
  bool dragEnabled_ = true;
  bool dragged_ = false;
  MapViewController* controller_ = nullptr;
  MapViewModel* state_ = nullptr;
  MapViewSettings settings_;
  CriticalSection lock_;
  AddOnHost* addOn_ = nullptr;
  Bitmaps vehicles2D_[kVehicleKinds];
  Bitmaps vehicles3D_[kVehicleKinds];
  FloatPoint searchPoint_{};
};
