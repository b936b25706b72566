// Decides where the map looks. On every guidance update it moves the vehicle on the map, keeps the
// map centred ahead of it, turns the map with the direction of travel and picks the scale from the
// distance to the next manoeuvre, the road class and the speed (autozoom). It also carries out the
// user's zoom steps, pans, the position views and the overviews. It never draws: every change goes
// into the wanted view of the map view state, which renders on its own worker.
//
// Threads: OnNaviInfo runs on the thread that ends a guidance update, with the snapshot's lock
// held; the commands, Start and Stop run on the user-interface thread. View changes happen between
// the state's BeginEdit and EndEdit; the snapshot's lock is always taken before any of the state's
// locks, never while one is held. The mode icon belongs to the user-interface thread: a change made
// on another thread reaches it through the main-thread invoker.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/GpsFix.h"
#include "engine/MapPoint.h"
#include "engine/Observer.h"
#include "foundation/ElementCallback.h"
#include "guidance/ScreenReadings.h"

class GuidanceChangeSet;
class GuidanceInfo;
class IntRect;
class MapViewState;
class NStateIcon;
class SearchServiceHolder;
struct MapViewSettings;

class MapViewController : public Observer, public ElementCallback {
 public:
  // viewFlags bits.
  static constexpr std::uint8_t kIconVariant = 1;  // set by the zoom steps
  static constexpr std::uint8_t kTracking = 2;     // the map follows the vehicle
  static constexpr std::uint8_t kAutozoom = 4;     // following with automatic scale
  // Rotation modes.
  static constexpr int kAutomatic = 5;
  static constexpr int kHeadingUp = 9;
  static constexpr int kHeadingUp3d = 10;
  static constexpr int kNorthUp = 17;
  // Pending overviews.
  static constexpr int kNoOverview = 0;
  static constexpr int kRouteOverview = 1;
  static constexpr int kMapExtent = 2;
  // The skin text whose presence (and not "NO") caps the autozoom scale by the speed.
  static constexpr int kSpeedCapText = 8008;

  explicit MapViewController(MapViewState* state);
  MapViewState* GetState() const { return state_; }
  // Leaves the snapshot when still registered, drops queued icon calls and aborts a running render.
  ~MapViewController() override;
  MapViewController(const MapViewController&) = delete;
  MapViewController& operator=(const MapViewController&) = delete;

  // Loads the stored view, sizes the autozoom to the view, replays the current guidance once when
  // the raw fix is valid, joins the snapshot and applies the view flags.
  bool Start();
  // Leaves the snapshot and cancels the running render.
  void Stop();

  // The snapshot's listener; a call with both arguments null says that it goes away.
  void Update(GuidanceInfo* source, GuidanceChangeSet* changes) override { OnNaviInfo(source, changes); }
  void OnNaviInfo(GuidanceInfo* info, GuidanceChangeSet* changes);

  void ApplyViewMode(std::uint8_t flags);
  void SetMode(int rotationMode);
  void FollowVehicle();
  void ApplyAutozoom();
  // False without a state or when both offsets are 0.
  bool MoveByPixels(int dx, int dy);
  void ZoomIn();
  void ZoomOut();
  // The point, or without one the vehicle (else the raw position); false when there is none.
  bool ShowPosition(const MapPoint* point = nullptr);
  bool ShowRouteOverview();
  bool ShowMapExtent();
  bool GetDestinationPoint(MapPoint& out);
  void AttachModeIcon(NStateIcon* icon);
  void SetModeIcon(int code);

  void OnCallback(std::int32_t code, std::int32_t firstArgument, std::int32_t secondArgument, void* data) override;

  // ---- Set by the map screen and read or written by the commands.
  void SetGuidanceInfo(GuidanceInfo* info) { guidanceInfo_ = info; }
  GuidanceInfo* GetGuidanceInfo() const { return guidanceInfo_.load(); }
  void SetExtentSource(SearchServiceHolder* source) { extentSource_ = source; }
  std::uint8_t GetViewFlags() const { return viewFlags_.load(); }
  void SetViewFlags(std::uint8_t flags) { viewFlags_ = flags; }
  int GetRotationMode() const { return rotationMode_.load(); }
  void SetRotationMode(int mode) { rotationMode_ = mode; }
  bool IsAutozoomPermitted() const { return autozoomPermitted_.load(); }
  void SetAutozoomPermitted(bool permitted) { autozoomPermitted_ = permitted; }

  // ---- Read by the map element and the tests.
  int GetIconCode() const { return iconCode_.load(); }
  int GetAutozoomPixels() const { return autozoomPixels_.load(); }
  std::int32_t GetAutozoomDistance() const { return autozoomDistance_.load(); }
  int GetUpperZoomClass() const { return upperZoomClass_.load(); }
  int GetLowerZoomClass() const { return lowerZoomClass_.load(); }
  int GetPendingOverview() const { return pendingOverview_.load(); }
  bool IsSpeedCapEnabled() const { return speedCapEnabled_.load(); }
  bool IsStarted() const { return started_.load(); }
  std::int32_t GetVehicleKind() const { return vehicleKind_.load(); }

 protected:
  // A text of the shown skin, or null (the skin manager's).
  virtual const char* GetSkinText(int number);

 private:
  // Free map: whether the update stops at the repaint test (no route change to draw).
  bool FreeMapUpdate(const GpsFix& vehicle, const GpsFix& previousRaw, bool routeChanged);
  void ChooseAutozoomTarget(const GuidanceInfo& info);
  // Zoom steps: the target scale of the current one (0: none) and what follows every step.
  std::uint32_t ZoomInTarget(std::uint32_t scale) const;
  std::uint32_t ZoomOutTarget(std::uint32_t scale) const;
  void ApplyZoomStep(bool in);
  // Centre and resolution that frame a box in the view; under an open edit.
  void FrameBox(MapViewSettings& view, const IntRect& box, int width, int height);
  void SelectIconState();

  std::atomic<int> autozoomPixels_{30};
  std::atomic<int> iconCode_{6};
  std::atomic<std::int32_t> autozoomDistance_{300};
  std::atomic<bool> autozoomPermitted_{true};
  std::atomic<std::uint8_t> viewFlags_{kIconVariant | kTracking | kAutozoom};
  std::atomic<bool> speedCapEnabled_{false};
  std::atomic<bool> started_{false};
  bool speedCapRead_ = false;
  std::atomic<GuidanceInfo*> guidanceInfo_{nullptr};  // cleared by the snapshot's own going away
  NStateIcon* modeIcon_ = nullptr;  // user-interface thread only
  MapViewState* state_;
  std::atomic<int> rotationMode_{kAutomatic};
  SearchServiceHolder* extentSource_ = nullptr;
  std::atomic<int> pendingOverview_{kNoOverview};
  std::atomic<int> upperZoomClass_{4};
  std::atomic<int> lowerZoomClass_{4};
  std::atomic<std::int32_t> vehicleKind_{0};
  // The route's size and revision at the last update: the route geometry has no flag of its own.
  screen_readings::RouteGeometryLook routeLook_;
  std::atomic<bool> iconCallPosted_{false};
};
