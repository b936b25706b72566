/*
 * Turns guidance updates, zoom steps, pans and overview requests into the centre, scale, heading
 * and perspective of the map view. Each guidance update stores the fixes, picks an autozoom
 * distance and road classes, and ends in ApplyViewMode, which rescales, follows the vehicle,
 * carries out a waiting overview and asks the shared MapViewState to update. Changes to the view
 * settings happen between BeginEdit and EndEdit on that state. Pans, shown positions and route
 * overviews then call ApplyViewMode(0), which frees the map from the vehicle. Overviews requested
 * before Start are kept until it has run.
 */
#include "mapview/MapViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/GeoMath.h"
#include "engine/IntRect.h"
#include "engine/ScopedLock.h"
#include "foundation/MainThreadInvoker.h"
#include "foundation/SinDegrees.h"
#include "foundation/SkinManager.h"
#include "foundation/ThreadBinding.h"
#include "guidance/GuidanceChangeSet.h"
#include "guidance/GuidanceInfo.h"
#include "mapview/MapViewGeometry.h"
#include "mapview/MapViewState.h"
#include "mapview/ZoomClass.h"
#include "mapview/ZoomSteps.h"
#include "platform/Threads.h"
#include "render/DetailLevelTable.h"
#include "search/SearchServiceHolder.h"
#include "skin/NStateIcon.h"

namespace sr = screen_readings;

namespace {

constexpr int kValidFix = 2;
constexpr std::int32_t kUnknownDistance = 65535;  // arrived or in the destination area: as coarse as allowed
constexpr std::int32_t kLeastTargetDistance = 10;
// The free map is repainted while the vehicle is within this many pixels beyond the bitmap (which
// itself reaches 10 pixels beyond the view): its arrow may still show at the edge.
constexpr std::int64_t kFreeMapMargin = 50;
// Pan targets stay on the Mercator plane: x within the half circumference, y within about 86.95
// degrees of latitude, where a useful scale still fits a view's resolution.
constexpr std::int32_t kMaxPanX = 20015086;
constexpr std::int32_t kMaxPanY = 23092188;
// An overview leaves 50 pixels at each side of the view free.
constexpr int kOverviewBorder = 100;
constexpr std::uint32_t kPositionScale = 30;
constexpr std::uint16_t kFallbackResolution = 30;
constexpr std::int32_t kFallbackCentreX = 1225150;
constexpr std::int32_t kFallbackCentreY = 6360887;
// A scale counts as lying on a step when it is less than this percentage of the gap to the next
// step away from it.
constexpr std::int64_t kOnStepPercent = 10;
constexpr std::int32_t kIconCall = 1;

const DetailLevelTable& DetailLevels() {
  static const DetailLevelTable table;
  return table;
}

// Sets the scale with the resolution at the view's centre and the detail layers of the scale.
void SetScale(MapViewSettings& view, std::uint32_t scale) {
  // The cap comes before the cast, since the field holds only 16 bits and a larger value would
  // wrap round to a small scale.
  if (scale > kMaxResolution) scale = kMaxResolution;
  view.scale = static_cast<std::uint16_t>(scale);
  // Mercator units per metre grow with latitude, so the result depends on view.centreY. A caller
  // that moves the centre must do so before calling this.
  view.resolution = static_cast<std::uint16_t>(MetresToMapUnits(scale, view.centreY));
  view.detailLayers.Assign(DetailLevels().Lookup(view.scale));
}

// Sets the resolution with the scale derived from it and the detail layers of that scale.
void SetResolution(MapViewSettings& view, std::uint32_t resolution) {
  if (resolution > kMaxResolution) resolution = kMaxResolution;
  view.resolution = static_cast<std::uint16_t>(resolution);
  view.scale = static_cast<std::uint16_t>(MapUnitsToMetres(resolution, view.centreY));
  view.detailLayers.Assign(DetailLevels().Lookup(view.scale));
}

// The course in whole degrees, truncated.
int Course(const GpsFix& fix) { return static_cast<int>(fix.course); }

// A box holds more than a point when it is wider or taller than one unit.
bool IsUsableBox(const IntRect& box) {
  // The subtraction is done in 64 bits because two 32-bit edges of opposite sign can differ by
  // more than 32 bits hold. A box of a single point gives 0 and 0 and is refused.
  return std::abs(std::int64_t{box.right} - box.left) > 1 || std::abs(std::int64_t{box.top} - box.bottom) > 1;
}

// Whether the skin asks for the speed cap: its text is there, not empty and not "NO".
bool AsksForSpeedCap(const char* text) { return text != nullptr && text[0] != '\0' && std::strcmp(text, "NO") != 0; }

}  // namespace

MapViewController::MapViewController(MapViewState* state) : state_(state) {}

MapViewController::~MapViewController() {
  GuidanceInfo* info = guidanceInfo_;
  // Stop may have removed the listener already, so it is counted first. Listener, queued icon
  // calls and rendering all refer to this object and have to be ended before its members go.
  if (info != nullptr && info->CountListener(this) > 0) info->RemoveListener(this);
  MainThreadInvoker::Instance()->CancelForTarget(this);
  if (state_ != nullptr) state_->AbortRender();
  started_ = false;
}

const char* MapViewController::GetSkinText(int number) {
  SkinManager* manager = SkinManager::Instance();
  return manager != nullptr ? manager->GetText(number) : nullptr;
}

// ---- Start and stop.

bool MapViewController::Start() {
  // The skin text is read at the first start only; later starts keep the answer.
  if (!speedCapRead_) {
    speedCapRead_ = true;
    speedCapEnabled_ = AsksForSpeedCap(GetSkinText(kSpeedCapText));
  }
  started_ = true;
  if (state_ != nullptr) {
    // An edit loads the stored scale and heading.
    state_->BeginEdit();
    state_->EndEdit();
    // ApplyAutozoom does nothing while this is 0 or less, so it is set before the first update
    // below.
    autozoomPixels_ = state_->GetMarginX() + 15;
  }
  if (GuidanceInfo* info = guidanceInfo_) {
    {
      // The lock covers the reading of the fix and the whole first update, and is released before
      // the listener is added.
      ScopedLock hold(info->lock);
      if (sr::GetRawFix(*info).fixKind == kValidFix) {
        GuidanceChangeSet changes;
        changes.manoeuvreDistanceChanged = 1;
        changes.targetDistanceChanged = 1;
        Update(info, &changes);
      }
    }
    info->AddListener(this);
  }
  // started_ is set by now, so an overview stored before the start can be carried out here,
  // provided the state is attached.
  ApplyViewMode(viewFlags_);
  return true;
}

void MapViewController::Stop() {
  if (GuidanceInfo* info = guidanceInfo_) info->RemoveListener(this);
  if (state_ != nullptr) state_->CancelRender();
}

// ---- The guidance update.

void MapViewController::OnNaviInfo(GuidanceInfo* info, GuidanceChangeSet* changes) {
  if (info == nullptr && changes == nullptr) {
    // The snapshot goes away: it must not be left or read later.
    guidanceInfo_ = nullptr;
    return;
  }
  if (info == nullptr || changes == nullptr || state_ == nullptr) return;
  vehicleKind_ = sr::GetVehicleKind(*info);
  const GpsFix& raw = sr::GetRawFix(*info);
  // The old raw fix is copied out before it is overwritten, because the redraw decisions below
  // compare the old position with the new one.
  GpsFix previousRaw;
  {
    LockGuard vehicle(&state_->GetVehicleLock());
    previousRaw = state_->GetRawFix();
    state_->GetRawFix() = raw;
  }
  const GpsFix displayed = sr::GetDisplayedFix(*info);
  // The raw fix is stored even when the position is not valid, but the vehicle fix is left alone,
  // so the map stays at the last valid position.
  if (!sr::IsPositionValid(*info)) return;
  state_->SetVehicleFix(displayed);

  const bool geometryChanged = routeLook_.Changed(*info);
  const bool routeChanged = geometryChanged || sr::RouteReferenceChanged(*changes);
  if (!state_->IsTracking() && !state_->IsAutozoom()) {
    // True means the free map is dealt with and its view stays put. False comes back only for a
    // changed route, which goes on to the forced rendering below.
    if (FreeMapUpdate(displayed, previousRaw, routeChanged)) return;
  } else if (state_->IsAutozoom() && autozoomPixels_ > 0) {
    ChooseAutozoomTarget(*info);
  }
  if (sr::ActiveRouteChanged(*changes) || routeChanged) state_->SetForceRender();
  if (state_->ShowsRawPosition() && previousRaw.Differs(raw)) state_->RequestRedraw(0);
  // Applying the unchanged flags again is what moves a following map: it rescales under autozoom
  // and centres on the fix stored above.
  ApplyViewMode(viewFlags_);
}

bool MapViewController::FreeMapUpdate(const GpsFix& vehicle, const GpsFix& previousRaw, bool routeChanged) {
  MapViewSettings& view = state_->BeginEdit();
  if (rotationMode_ == kNorthUp) view.heading = 0;
  if (routeChanged) {
    state_->EndEdit();
    return false;
  }
  const std::int64_t r = view.resolution;
  // Half the view plus 50 pixels on each side, in map units. A view 800 pixels wide at resolution
  // 30 gives (800 + 100) * 30 / 2 = 13500 units either side of the centre.
  const std::int64_t halfWidth = (view.width + 2 * kFreeMapMargin) * r / 2;
  const std::int64_t halfHeight = (view.height + 2 * kFreeMapMargin) * r / 2;
  const std::int64_t cx = view.centreX;
  const std::int64_t cy = view.centreY;
  state_->EndEdit();
  auto inside = [&](const GpsFix& fix) {
    return fix.mercatorX >= cx - halfWidth && fix.mercatorX <= cx + halfWidth && fix.mercatorY >= cy - halfHeight &&
           fix.mercatorY <= cy + halfHeight;
  };
  // The previous raw position counts too, so that a raw mark which has just left the area is still
  // painted away.
  if (inside(vehicle) || (state_->ShowsRawPosition() && inside(previousRaw))) state_->RequestRedraw(0);
  return true;
}

void MapViewController::ChooseAutozoomTarget(const GuidanceInfo& info) {
  if (sr::IsArrived(info)) {
    // Equal upper and lower classes tie the scale to one class's range, and the large distance
    // then pushes it towards the coarse end.
    upperZoomClass_ = lowerZoomClass_ = 4;
    autozoomDistance_ = kUnknownDistance;
    return;
  }
  if (sr::IsInDestinationArea(info)) {
    upperZoomClass_ = lowerZoomClass_ = 6;
    autozoomDistance_ = kUnknownDistance;
    return;
  }
  if (sr::IsGuidanceActive(info)) {
    const sr::ScreenDistance toManoeuvre = sr::GetDistanceToManoeuvre(info);
    if (toManoeuvre.valid) {
      autozoomDistance_ = toManoeuvre.metres;
    } else if (sr::GetLegRemainingDistance(info) != -1) {
      autozoomDistance_ = sr::GetLegRemainingDistance(info);
    }
    const int next = ZoomClassOf(sr::GetRoadClassNext(info));
    const int after = ZoomClassOf(sr::GetRoadClassAfter(info));
    // The larger class number of the next two roads sets the fine limit. When neither road has a
    // class, the former limit stays.
    if (next != kNoZoomClass || after != kNoZoomClass) lowerZoomClass_ = std::max(next, after);
  } else {
    const sr::ScreenDistance toDestination = sr::GetDistanceToDestination(info);
    // Below 10 metres the last distance is kept, so the scale does not run down to nothing close
    // to the destination.
    if (toDestination.valid && toDestination.metres >= kLeastTargetDistance) autozoomDistance_ = toDestination.metres;
  }
  const int current = ZoomClassOf(sr::GetRoadClassCurrent(info));
  if (current != kNoZoomClass) {
    upperZoomClass_ = current;
    // The fine limit is borrowed from the current road only while none has been set, because
    // ApplyAutozoom needs both classes to compute a scale.
    if (lowerZoomClass_ == kNoZoomClass) lowerZoomClass_ = current;
  }
}

// ---- View modes, rotation, following and autozoom.

void MapViewController::ApplyViewMode(std::uint8_t flags) {
  if (state_ == nullptr) return;
  // The bit is also missing from the flags stored below, so a later permission does not bring
  // autozoom back until someone passes the flag again.
  if (!autozoomPermitted_) flags = static_cast<std::uint8_t>(flags & ~kAutozoom);
  const bool variant = (flags & kIconVariant) != 0;
  if ((flags & kAutozoom) != 0) {
    SetModeIcon(variant ? 6 : 3);
    state_->SetTracking(true);
    state_->SetAutozoom(true);
    GpsFix fix;
    if (state_->GetVehicleFix(fix).fixKind == kValidFix) {
      // The scale comes first: FollowVehicle uses the new resolution for its look-ahead offset,
      // and the automatic rotation in SetMode depends on the new scale.
      ApplyAutozoom();
      FollowVehicle();
    } else {
      // Without a valid fix there is nothing to centre on, so the extent of the map files is shown
      // instead, here or at a later call once started and attached.
      pendingOverview_ = kMapExtent;
    }
  } else if ((flags & kTracking) != 0) {
    SetModeIcon(variant ? 5 : 2);
    state_->SetTracking(true);
    state_->SetAutozoom(false);
    FollowVehicle();
  } else {
    SetModeIcon(variant ? 4 : 1);
    state_->SetTracking(false);
    state_->SetAutozoom(false);
  }
  viewFlags_ = flags;
  if (!state_->IsAttached()) return;
  // Carried out only once started: before that, an overview would only be stored again, and its
  // ApplyViewMode would find it pending anew without end.
  if (started_) {
    // The request is cleared before it is carried out, because ShowRouteOverview calls this method
    // again and must not find it still pending.
    const int pending = pendingOverview_.exchange(kNoOverview);
    if (pending == kRouteOverview) {
      ShowRouteOverview();
    } else if (pending == kMapExtent) {
      ShowMapExtent();
    }
  }
  state_->Update();
}

void MapViewController::SetMode(int rotationMode) {
  rotationMode_ = rotationMode;
  if (state_ == nullptr) return;
  GpsFix fix;
  state_->GetVehicleFix(fix);
  MapViewSettings& view = state_->BeginEdit();
  const bool wasUp = state_->IsHeadingUp();
  bool up = true;
  switch (rotationMode) {
    case kAutomatic:
      // At scale 130 the map lies north up and at 90 it turns with the course; at 110 it keeps
      // whichever it had.
      view.perspective = 0;
      // Between the two thresholds the previous choice stays, so that the map does not flip to
      // and fro while the autozoom moves around one scale.
      up = view.scale >= 127 ? false : view.scale <= 95 ? true : wasUp;
      break;
    case kHeadingUp3d:
      view.perspective = 1;
      break;
    case kNorthUp:
      view.perspective = 0;
      up = false;
      break;
    // Any other mode gives a flat map turned to the course, as up keeps its initial value.
    default:
      view.perspective = 0;
      break;
  }
  view.heading = static_cast<std::int16_t>(up ? Course(fix) : 0);
  state_->SetHeadingUp(up);
  state_->EndEdit();
  // Only a flip between north up and heading up forces a rendering here; an ordinary change of
  // course does not.
  if (up != wasUp) state_->SetForceRender();
}

void MapViewController::FollowVehicle() {
  // The rotation is settled first because the offset below reads view.heading and IsHeadingUp.
  SetMode(rotationMode_);
  if (state_ == nullptr) return;
  GpsFix fix;
  if (state_->GetVehicleFix(fix).fixKind != kValidFix) return;
  MapViewSettings& view = state_->BeginEdit();
  std::int32_t x = fix.mercatorX;
  std::int32_t y = fix.mercatorY;
  if (state_->HasLookAhead()) {
    // On a north-up map view.heading is 0 whatever way the vehicle drives, so the look-ahead then
    // takes the vehicle's own course.
    const int heading = state_->IsHeadingUp() ? view.heading : Course(fix);
    OffsetAlongHeading(x, y, x, y, view.resolution, heading, state_->GetMarginX(), state_->GetMarginY());
  }
  view.centreX = x;
  view.centreY = y;
  state_->EndEdit();
}

void MapViewController::ApplyAutozoom() {
  if (state_ == nullptr || !state_->IsAutozoom()) return;
  const int pixels = autozoomPixels_;
  if (pixels <= 0) return;
  GpsFix fix;
  if (state_->GetVehicleFix(fix).fixKind != kValidFix) return;
  const double cosine = fix.latitudeValid != 0 ? std::cos(fix.latitude * geo::kPi / 180.0)
                                               : MercatorLatitudeCosine(static_cast<double>(fix.mercatorY));
  if (cosine == 0.0) return;
  MapViewSettings& view = state_->BeginEdit();
  // If either class is unknown the scale stays as it is, though SetScale still recomputes the
  // resolution for the present centre.
  std::uint32_t wanted = view.scale;
  const int upper = upperZoomClass_;
  const int lower = lowerZoomClass_;
  if (upper != kNoZoomClass && lower != kNoZoomClass) {
    const auto distance = static_cast<std::uint32_t>(autozoomDistance_.load());
    const auto across = static_cast<std::uint32_t>(pixels);
    // A division rounded to the nearest metre per pixel, at least 1: 1560 metres across 100 pixels
    // give (1560 + 50) / 100 = 16.
    wanted = std::max<std::uint32_t>(1, (distance + across / 2) / across);
    if (speedCapEnabled_) {
      // The cap rises from the class's finest scale at standstill to its coarsest at 200 km/h.
      const std::uint32_t speed = fix.speed > 0.0f ? static_cast<std::uint32_t>(fix.speed) : 0;
      const std::uint32_t p = std::min<std::uint32_t>(100, speed / 2);
      const std::uint32_t low = ZoomClassLowerLimit(upper);
      // With class limits of 10 and 50, for instance, 100 km/h gives p = 50 and a cap of 10 + 40 *
      // 50 / 100 = 30.
      const std::uint32_t cap = low + (ZoomClassUpperLimit(upper) - low) * p / 100;
      wanted = std::min(wanted, cap);
    }
    // The order matters when the two limits cross: the upper one is applied last and wins. A fine
    // limit of 40 and a coarse limit of 30 give 30.
    wanted = std::max(wanted, ZoomClassLowerLimit(lower));
    wanted = std::min(wanted, ZoomClassUpperLimit(upper));
  }
  SetScale(view, wanted);
  state_->EndEdit();
}

// ---- Panning and zoom steps.

bool MapViewController::MoveByPixels(int dx, int dy) {
  if (state_ == nullptr || (dx == 0 && dy == 0)) return false;
  MapViewSettings& view = state_->BeginEdit();
  const std::int64_t r = view.resolution;
  std::int64_t mx = dx * r;
  std::int64_t my = dy * r;
  // The drag is measured on the turned screen and has to be turned back to map axes. At heading 90
  // and resolution 30, 50 pixels to the right become 1500 units along map y, so the centre moves
  // north.
  if (view.heading != 0) {
    const double c = CosOfDegrees(view.heading);
    const double s = SinDegrees(view.heading);
    const auto x = static_cast<double>(mx);
    const auto y = static_cast<double>(my);
    mx = static_cast<std::int64_t>(std::trunc(x * c)) - static_cast<std::int64_t>(std::trunc(y * s));
    my = static_cast<std::int64_t>(std::trunc(x * s)) + static_cast<std::int64_t>(std::trunc(y * c));
  }
  // Screen y grows downwards, map y northwards.
  const auto x = static_cast<std::int32_t>(std::clamp<std::int64_t>(view.centreX - mx, -kMaxPanX, kMaxPanX));
  const auto y = static_cast<std::int32_t>(std::clamp<std::int64_t>(view.centreY + my, -kMaxPanY, kMaxPanY));
  // Towards the poles the same scale needs a larger resolution. Where it would no longer fit, the
  // centre stays, yet the call still frees the map and returns true.
  if (MetresFitResolution(view.scale, y)) {
    view.centreX = x;
    view.centreY = y;
  }
  // The scale is what a pan preserves, so the resolution is recomputed for the new latitude.
  view.resolution = static_cast<std::uint16_t>(MetresToMapUnits(view.scale, view.centreY));
  state_->SetForceRender();
  state_->EndEdit();
  ApplyViewMode(0);
  return true;
}

// Steps run from the coarsest to the finest as the index rises, and step i is the one at or below
// the scale. A result of 0 means there is no finer step.
std::uint32_t MapViewController::ZoomInTarget(std::uint32_t scale) const {
  const int i = ZoomStepIndex(scale);
  if (i == kLastZoomStep) return scale == ZoomStepValue(kLastZoomStep) ? 0 : ZoomStepValue(kLastZoomStep);
  if (i == kLastZoomStep - 1) return ZoomStepValue(kLastZoomStep);
  if (i > kLastZoomStep) return 0;
  const std::int64_t step = ZoomStepValue(i);
  // Above the coarsest step there is no coarser one: its gap to the next finer step stands in.
  const std::int64_t gap = i == kFirstZoomStep ? step - ZoomStepValue(i + 1) : ZoomStepValue(i - 1) - step;
  // With steps of 100 and 200, a scale of 105 is 5 percent away and counts as lying on 100, so the
  // next finer step is taken. A scale of 150 goes to 100.
  const bool onStep = (static_cast<std::int64_t>(scale) - step) * 100 / gap < kOnStepPercent;
  return onStep ? ZoomStepValue(i + 1) : static_cast<std::uint32_t>(step);
}

std::uint32_t MapViewController::ZoomOutTarget(std::uint32_t scale) const {
  const int i = ZoomStepIndex(scale);
  if (i == kFirstZoomStep) return scale == ZoomStepValue(kFirstZoomStep) ? 0 : ZoomStepValue(kFirstZoomStep);
  // This case also keeps i - 2 below from reaching past the coarsest step.
  if (i == kFirstZoomStep + 1) return ZoomStepValue(kFirstZoomStep);
  if (i > kLastZoomStep) return 0;
  // The scale lies between step i and the coarser step i - 1: near that one, the step after it.
  const std::int64_t upper = ZoomStepValue(i - 1);
  // With steps of 100, 200 and 500, a scale of 195 is 5 percent short of 200 and goes on to 500,
  // while 150 goes to 200.
  const bool onUpper = (upper - static_cast<std::int64_t>(scale)) * 100 / (upper - ZoomStepValue(i)) < kOnStepPercent;
  return ZoomStepValue(onUpper ? i - 2 : i - 1);
}

void MapViewController::ZoomIn() { ApplyZoomStep(true); }

void MapViewController::ZoomOut() { ApplyZoomStep(false); }

void MapViewController::ApplyZoomStep(bool in) {
  if (state_ == nullptr) return;
  MapViewSettings& view = state_->BeginEdit();
  const std::uint32_t target = in ? ZoomInTarget(view.scale) : ZoomOutTarget(view.scale);
  // Only zooming out can need a resolution too large for this latitude, so only that direction is
  // tested. Refusing still has to close the edit.
  if (target == 0 || (!in && !MetresFitResolution(target, view.centreY))) {
    state_->EndEdit();
    return;
  }
  SetScale(view, target);
  // The automatic rotation depends on the scale, so it is decided anew. SetMode opens its own edit
  // inside this one.
  if (state_->IsTracking()) SetMode(rotationMode_);
  state_->EndEdit();
  // A step by hand ends autozoom and shows the icon variant. A tracking flag survives, so the map
  // goes on following at the chosen scale.
  ApplyViewMode(static_cast<std::uint8_t>((viewFlags_ & ~(kIconVariant | kAutozoom)) | kIconVariant));
}

// ---- Positions and overviews.

bool MapViewController::ShowPosition(const MapPoint* point) {
  if (state_ == nullptr) return false;
  MapPoint target;
  if (point != nullptr) {
    target = *point;
  } else {
    GpsFix fix;
    // The stored vehicle fix is preferred; the raw fix of the guidance snapshot stands in when it
    // is not valid. With neither, the view is left untouched.
    if (state_->GetVehicleFix(fix).fixKind == kValidFix) {
      target.x = fix.mercatorX;
      target.y = fix.mercatorY;
    } else {
      GuidanceInfo* info = guidanceInfo_;
      if (info == nullptr) return false;
      ScopedLock hold(info->lock);
      const GpsFix& raw = sr::GetRawFix(*info);
      if (raw.fixKind != kValidFix) return false;
      target.x = raw.mercatorX;
      target.y = raw.mercatorY;
    }
  }
  MapViewSettings& view = state_->BeginEdit();
  view.perspective = 0;
  // The centre is set before the scale because SetScale takes the latitude from it.
  view.centreX = target.x;
  view.centreY = target.y;
  SetScale(view, kPositionScale);
  view.heading = 0;
  state_->SetForceRender();
  state_->EndEdit();
  // Clearing the flags keeps the next guidance update from pulling the map back to the vehicle.
  ApplyViewMode(0);
  return true;
}

bool MapViewController::GetDestinationPoint(MapPoint& out) {
  GuidanceInfo* info = guidanceInfo_;
  if (info == nullptr) return false;
  ScopedLock hold(info->lock);
  return sr::GetDestinationPoint(*info, out);
}

void MapViewController::FrameBox(MapViewSettings& view, const IntRect& box, int width, int height) {
  view.centreX = static_cast<std::int32_t>((std::int64_t{box.left} + box.right) / 2);
  view.centreY = static_cast<std::int32_t>((std::int64_t{box.top} + box.bottom) / 2);
  auto factor = [](std::int64_t extent, int pixels) {
    // The added 1 rounds up so that the box fits. A box of 21000 by 7000 units in 800 by 480
    // pixels gives 21000 / 700 + 1 = 31 and 7000 / 380 + 1 = 19, and the larger, 31, is used.
    return pixels > kOverviewBorder ? extent / (pixels - kOverviewBorder) + 1 : 1;
  };
  const std::int64_t fx = factor(std::abs(std::int64_t{box.right} - box.left), width);
  const std::int64_t fy = factor(std::abs(std::int64_t{box.top} - box.bottom), height);
  SetResolution(view, static_cast<std::uint32_t>(std::min<std::int64_t>(std::max(fx, fy), kMaxResolution)));
}

bool MapViewController::ShowRouteOverview() {
  if (state_ == nullptr || extentSource_ == nullptr) return false;
  // The request counts as accepted: it is stored, following is switched off, and true is returned
  // although nothing is shown yet.
  if (!started_) {
    pendingOverview_ = kRouteOverview;
    ApplyViewMode(0);
    return true;
  }
  IntRect box;
  if (!extentSource_->GetRouteExtent(box) || !IsUsableBox(box)) {
    // The box from the vehicle to the destination; without a destination there is nothing to show.
    MapPoint destination;
    if (!GetDestinationPoint(destination)) return false;
    box = IntRect(destination.x, destination.y, destination.x, destination.y);
    if (GuidanceInfo* info = guidanceInfo_) {
      ScopedLock hold(info->lock);
      const GpsFix& raw = sr::GetRawFix(*info);
      // Without a valid fix the box remains the destination point alone, and FrameBox then arrives
      // at a resolution of 1.
      if (raw.fixKind == kValidFix) box.Union(IntRect(raw.mercatorX, raw.mercatorY, raw.mercatorX, raw.mercatorY));
    }
  }
  int width = 0;
  int height = 0;
  // The size of the screen element goes before the size kept in the view settings, which serves
  // only when there is no element.
  const bool hasElement = state_->GetElementSize(width, height);
  MapViewSettings& view = state_->BeginEdit();
  if (!hasElement) {
    width = view.width;
    height = view.height;
  }
  FrameBox(view, box, width, height);
  view.heading = 0;
  view.perspective = 0;
  state_->SetForceRender();
  state_->EndEdit();
  ApplyViewMode(0);
  return true;
}

bool MapViewController::ShowMapExtent() {
  if (state_ == nullptr || extentSource_ == nullptr) return false;
  if (!started_) {
    pendingOverview_ = kMapExtent;
    ApplyViewMode(0);
    return true;
  }
  IntRect box;
  const bool usable = extentSource_->GetMapFilesExtent(box) && IsUsableBox(box);
  int width = 0;
  int height = 0;
  const bool hasElement = state_->IsAttached() && state_->GetElementSize(width, height);
  MapViewSettings& view = state_->BeginEdit();
  if (!hasElement) {
    width = view.width;
    height = view.height;
  }
  if (usable) {
    FrameBox(view, box, width, height);
  } else {
    // Without a usable extent a fixed centre and resolution are shown, so this method succeeds
    // even with no map files to measure.
    view.centreX = kFallbackCentreX;
    view.centreY = kFallbackCentreY;
    SetResolution(view, kFallbackResolution);
  }
  view.heading = 0;
  state_->SetForceRender();
  state_->EndEdit();
  // Once started, the view flags are left alone here, unlike in the route overview. Autozoom that
  // is waiting for a fix therefore stays on and takes over when one arrives.
  return true;
}

// ---- The mode icon.

void MapViewController::AttachModeIcon(NStateIcon* icon) {
  modeIcon_ = icon;
  // The icon may be attached after a mode was chosen, so it is brought to the current code at
  // once.
  SelectIconState();
}

void MapViewController::SetModeIcon(int code) {
  const int previous = iconCode_.exchange(code);
  // The icon is touched on the user-interface thread only; other threads leave the code in
  // iconCode_ and post a call.
  if (ThreadBinding::UiThread() == ce::GetCurrentThreadId()) {
    SelectIconState();
    return;
  }
  if (previous == code) return;
  // Calls that come faster than the user-interface thread runs them share one queued call.
  if (iconCallPosted_.exchange(true)) return;
  // A result of 0 means nothing was queued. The flag is taken back so that a later change of code
  // can post again.
  if (MainThreadInvoker::Instance()->Post(this, kIconCall, 0, 0, nullptr) == 0) iconCallPosted_ = false;
}

void MapViewController::OnCallback(std::int32_t code, std::int32_t, std::int32_t, void*) {
  if (code != kIconCall) return;
  // The flag is cleared before the code is read: a code set in between then posts a fresh call
  // instead of being lost.
  iconCallPosted_ = false;
  SelectIconState();
}

void MapViewController::SelectIconState() {
  // The icon's states run opposite to the codes: code 1, the free map, selects state 5, and code
  // 6, autozoom in its variant, selects state 0.
  if (modeIcon_ != nullptr) modeIcon_->SelectState(6 - iconCode_, true);
}
