// The model and the drawing engine of one map screen. It keeps the wanted view (edited by the
// controller and the commands between BeginEdit and EndEdit) and the rendered one, and two
// off-screen canvases: the render engine draws the next view into the back canvas on its worker
// while the element shows the front one; a finished render swaps them and posts a repaint. At most
// one render is in flight; views that change meanwhile collapse into one follow-up render. Between
// renders the element shifts the old picture (GetBitmapOffset) so that it follows the vehicle, and
// while it follows the vehicle the state turns and zooms the view in bounded steps.
//
// Threads: the user-interface thread (attach, detach, size, paint, day and night), the engine
// thread that ends a guidance update (the controller's edits and Update), the render worker
// (OnRenderDone and the Update it calls) and any thread asking for a redraw.
// Locks, in this order: updateLock, settingsLock, bufferLock, the element's lock, vehicleLock
// (settingsLock may also be followed directly by vehicleLock). The render engine's own render lock
// comes before all of them: its worker holds it while it tells us of a finished render, so the
// state never calls the engine while it holds one of its locks, and AbortRender, which waits for
// the worker, runs with none of them held.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/GpsFix.h"
#include "foundation/CriticalSection.h"
#include "foundation/ElementCallback.h"
#include "foundation/StopWatch.h"
#include "mapview/DayNightListener.h"
#include "mapview/MapViewModel.h"
#include "render/DetailLevelTable.h"
#include "render/MapViewSettings.h"
#include "render/RenderListener.h"

class AddOnHost;
class DayNightSwitch;
class MapFontSource;
class MapRenderApi;
class MapViewTarget;
class NStateIcon;
class PositionManager;
class SettingsAccess;
class Surface;

class MapViewState : public MapViewModel,
                     public RenderListener,
                     public DayNightListener,
                     public ElementCallback {
 public:
  // Animation constants.
  static constexpr int kHeadingStep = 12;        // degrees per render at most
  static constexpr int kSmallTurn = 10;          // turns below this wait ...
  static constexpr std::uint32_t kHoldMs = 10000;  // ... this long; so do scale changes of at most
  static constexpr int kSmallZoomRatio = 110;    // this ratio (percent of the larger to the smaller)
  static constexpr int kZoomLevels = 6;
  static constexpr int kZoomPercent[kZoomLevels] = {5, 3, 8, 15, 35, 70};  // of the scale per render, by level
  // The skin element that shows where north is.
  static constexpr const char* kNorthArrowName = "NorthDirection";

  // The stored view is read from and written to the settings (null: defaults, nothing stored).
  explicit MapViewState(SettingsAccess* settings = nullptr);
  // Aborts a running render, stores the rendered scale and heading and frees the buffers.
  ~MapViewState() override;
  MapViewState(const MapViewState&) = delete;
  MapViewState& operator=(const MapViewState&) = delete;

  // ---- The view model.
  void Update() override;
  void Detach() override;
  bool Attach() override;
  MapCanvasAdapter* GetFrontCanvas() override { return frontCanvas_; }
  void DrawVehicle(SkinCanvas* canvas, PerspectiveView* geometry, const Point& offset,
                   const MapViewSettings& settings) override;
  MapViewModel* GetSelf() override { return this; }
  bool IsAttached() override { return attached_.load(); }
  MapViewSettings& BeginEdit() override;
  void EndEdit() override;
  MapViewSettings& GetRenderedSettings(MapViewSettings& out) override;
  Colour GetBackgroundColour() override;
  bool SetViewSize(int width, int height) override;
  Point& GetBitmapOffset(Point& out, const MapViewSettings& settings, MapCanvasAdapter* canvas) override;
  GpsFix& GetVehicleFix(GpsFix& out) override;
  GpsFix& GetRawFix() override { return rawFix_; }
  bool ShowsRawPosition() override { return showRawPosition_; }

  // ---- Completion of renders (render worker) and the day and night switch.
  void OnRenderCancelled(MapCanvas* key, const MapViewSettings* settings) override;
  void OnRenderDone(MapCanvas* key, const MapViewSettings* settings) override;
  // New colours show at once, also while the view stands still.
  void OnDayNightChanged(std::int32_t nightFlag) override;
  // The north arrow, turned on the user-interface thread.
  void OnCallback(std::int32_t code, std::int32_t firstArgument, std::int32_t secondArgument, void* data) override;

  // ---- Set up by the map screen (borrowed objects; null: none).
  void SetRenderEngine(MapRenderApi* engine) { renderEngine_ = engine; }
  void SetDayNightSwitch(DayNightSwitch* dayNight) { dayNight_ = dayNight; }
  DayNightSwitch* GetDayNightSwitch() const { return dayNight_; }
  void SetPositionSource(PositionManager* source) { positionSource_ = source; }
  // The map add-on host that paints over each finished picture (null: none).
  void SetAddOnHost(AddOnHost* host) { addOn_ = host; }
  // The fonts both canvases draw the map's texts with (the skin's).
  void SetFontSource(MapFontSource* fonts);
  // Binds the element (null unbinds it): without one nothing is swapped or repainted.
  void SetMapElement(MapViewTarget* element);
  // The bound element's size in pixels; false without one.
  bool GetElementSize(int& width, int& height);
  // What the skin's texts 8000 and 8010 decide at the first Attach: the automatic adjustments of
  // the view at all, and the raw position drawn beside the vehicle.
  void SetViewOptions(bool autoView, bool rawPosition);

  void SetVehicleFix(const GpsFix& fix);
  void SetRenderedSettings(const MapViewSettings& settings);
  void SetTracking(bool on) { tracking_ = on; }
  void SetAutozoom(bool on) { autozoom_ = on; }
  void SetHeadingUp(bool on) { headingUp_ = on; }
  // Whether the view looks ahead of the vehicle along its course (the smart centring setting).
  void SetLookAhead(bool on) { lookAhead_ = on; }
  bool IsTracking() const { return tracking_.load(); }
  bool IsAutozoom() const { return autozoom_.load(); }
  bool IsHeadingUp() const { return headingUp_.load(); }
  bool HasLookAhead() const { return lookAhead_.load(); }
  void SetForceRender() { forceRender_ = true; }
  bool IsRenderPending() const { return renderPending_.load(); }
  // The look-ahead margins in pixels; read while the settings lock is held or after Attach.
  int GetMarginX() const { return marginX_; }
  int GetMarginY() const { return marginY_; }
  CriticalSection& GetVehicleLock() override { return vehicleLock_; }

  // Without waiting: drops our queued requests and flags the running one; renderPending clears.
  void CancelRender();
  // The same, waiting until the engine has let go of the running request. Only with none of the
  // state's locks held (the worker's completion takes them).
  void AbortRender();
  // Posts a repaint of the element and turns the north arrow (on the user-interface thread);
  // any thread.
  void RequestRedraw(int flag);

  // The state of a north arrow with n states for a heading: state k shows north turned k * 360 / n
  // degrees clockwise, the nearest one to the heading.
  static int NorthArrowState(int heading, int states);

 protected:
  // The north arrow of the shown skin, or null. On the user-interface thread.
  virtual NStateIcon* FindNorthArrow();

 private:
  class HeldLock;

  void LoadStoredView();
  void SaveView();
  // True when a new pair of buffers replaced the old one.
  bool CreateBuffers();
  void ReleaseBuffers();
  void SwapBuffers();
  // Clears through the engine, under its render lock: only with none of the state's locks held.
  void ClearCanvas(MapCanvasAdapter* canvas);
  void ClearCanvases();
  // Takes a finished render's view as shown, swaps the canvases and repaints.
  void ShowRendered(const MapViewSettings& settings);
  // Hands the claimed render to the engine, outside the state's locks.
  void Submit(const MapViewSettings& view);
  void WaitForSubmitters();
  // Drops our queued requests and the running one, waiting for the worker or not.
  void CancelRequests(bool wait);
  // The back and the front canvas, read under bufferLock.
  void GetCanvases(MapCanvasAdapter* canvases[2]);
  void UpdateNorthArrow(int heading);
  void ReadBackgroundColour();
  // Copies the rendered and the wanted centre for the placement of the bitmap; under settingsLock.
  void KeepCentres();

  // The automatic adjustments of the view (MapViewAnimation.cpp); under settingsLock.
  void ComputeView(MapViewSettings& view, const GpsFix& fix);
  void SmoothHeading(MapViewSettings& view);
  void SmoothZoom(MapViewSettings& view);
  void CentreOnVehicle(MapViewSettings& view, const GpsFix& fix);
  void ComputeBrakeThresholds(int renderedScale);

  std::atomic<bool> autozoom_{true};
  std::atomic<bool> tracking_{true};
  std::atomic<bool> lookAhead_{true};
  std::atomic<bool> headingUp_{true};
  bool turning_ = false;
  bool zooming_ = false;
  std::atomic<bool> attached_{false};
  std::atomic<bool> forceRender_{true};
  bool autoViewEnabled_ = false;
  bool optionsGiven_ = false;
  int lastCourse_ = 0;
  int zoomLevel_ = 0;
  int brakeThresholds_[5] = {};
  std::atomic<bool> renderPending_{false};
  std::atomic<int> submitting_{0};
  // The day (0) or night (1) design of the last render asked for.
  std::atomic<int> lastNight_{0};
  bool viewLoaded_ = false;
  bool showRawPosition_ = false;
  MapCanvasAdapter* frontCanvas_;
  MapCanvasAdapter* backCanvas_;
  MapRenderApi* renderEngine_ = nullptr;
  MapViewSettings rendered_;
  MapViewSettings wanted_;
  CriticalSection settingsLock_;
  StopWatch headingWatch_;
  StopWatch zoomWatch_;
  MapViewTarget* element_ = nullptr;
  GpsFix vehicleFix_;
  CriticalSection bufferLock_;
  DetailLevelTable detailLevels_;
  CriticalSection vehicleLock_;
  GpsFix rawFix_;
  struct Centre {
    std::int32_t x = 0;
    std::int32_t y = 0;
  };
  Centre renderedCentre_;  // under vehicleLock
  Centre wantedCentre_;
  CriticalSection updateLock_;
  DayNightSwitch* dayNight_ = nullptr;
  PositionManager* positionSource_ = nullptr;
  int marginX_ = 30;
  int marginY_ = 30;
  Surface* surfaces_[2] = {nullptr, nullptr};
  bool ready_ = false;
  SettingsAccess* settings_;
  // The heading of the latest north-arrow request and whether a call for it waits in the queue.
  std::atomic<int> northHeading_{0};
  std::atomic<bool> northPosted_{false};
  std::atomic<AddOnHost*> addOn_{nullptr};
};
