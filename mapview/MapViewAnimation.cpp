// The automatic adjustments that turn the wanted view into the view rendered next: the heading
// turns towards the wanted one in steps, the scale moves towards the wanted one with a speed that
// rises and falls with the distance still to go, and the centre stays ahead of the vehicle.
#include <algorithm>
#include <cstdlib>

#include "mapview/MapViewGeometry.h"
#include "mapview/MapViewState.h"

namespace {
constexpr std::int32_t kValidFix = 2;
}  // namespace

void MapViewState::ComputeView(MapViewSettings& view, const GpsFix& fix) {
  view.Assign(wanted_);
  // The three-dimensional view is never adjusted.
  if (!autoViewEnabled_ || !tracking_ || view.perspective != 0) return;
  if (headingUp_) SmoothHeading(view);
  if (autozoom_) SmoothZoom(view);
  CentreOnVehicle(view, fix);
  view.resolution = static_cast<std::uint16_t>(MetresToMapUnits(view.scale, view.centreY));
  view.detailLayers.Assign(detailLevels_.Lookup(view.scale));
}

void MapViewState::SmoothHeading(MapViewSettings& view) {
  const int r = rendered_.heading;
  const int w = view.heading;
  if (w == r) {
    turning_ = false;
    headingWatch_.Restart();
    return;
  }
  int d = std::abs(w - r);
  int s = w > r ? 1 : -1;
  if (d > 180) {  // the shorter way round
    d = 360 - d;
    s = -s;
  }
  if (!turning_ && d < kSmallTurn && headingWatch_.Elapsed() < kHoldMs) {
    view.heading = static_cast<std::int16_t>(r);
    return;
  }
  int step = d;
  turning_ = d >= kHeadingStep;
  if (turning_) step = kHeadingStep;
  view.heading = static_cast<std::int16_t>(NormaliseHeading(r + s * step));
  headingWatch_.Restart();
}

void MapViewState::ComputeBrakeThresholds(int renderedScale) {
  // Threshold i is the distance that the steps of the levels i + 1 down to 1 cover one after the
  // other, each taken from the scale the previous ones reached, in single precision.
  for (int i = 0; i < 5; ++i) {
    int sum = 0;
    for (int j = 0; j <= i; ++j) {
      float f = 1.0f;
      for (int k = 0; k <= j; ++k) {
        const int percent = kZoomPercent[i + 1 - k];
        const int v = k < j ? 100 + percent : percent;
        f = static_cast<float>(static_cast<double>(static_cast<float>(v) * f) * 0.01);
      }
      sum += static_cast<int>(static_cast<float>(renderedScale) * f + 0.5);
    }
    brakeThresholds_[i] = sum;
  }
}

void MapViewState::SmoothZoom(MapViewSettings& view) {
  const int r = rendered_.scale;
  const int w = view.scale;
  if (w == 0 || w == r) {
    zooming_ = false;
    zoomWatch_.Restart();
    return;
  }
  const int d = std::abs(w - r);
  const int s = w > r ? 1 : -1;
  const int low = std::max(1, std::min(w, r));
  const int ratio = std::max(w, r) * 100 / low;
  unsigned step = 0;
  if (ratio > kSmallZoomRatio || zooming_) {
    ComputeBrakeThresholds(r);
    int level = zoomLevel_;
    if (level == 0) {
      level = 1;
    } else if (level < 5 && d >= brakeThresholds_[level]) {
      ++level;
    } else if (d < brakeThresholds_[level - 1]) {
      --level;
    }
    zoomLevel_ = level;
    step = (static_cast<unsigned>(kZoomPercent[level]) * static_cast<unsigned>(r) + 50) / 100;
    if (step < 1) step = 1;
    zooming_ = true;
  }
  if (!zooming_ && zoomWatch_.Elapsed() < kHoldMs) {
    // Small changes wait while the scale keeps being compared within the hold time.
    view.scale = rendered_.scale;
    view.resolution = rendered_.resolution;
    zoomWatch_.Restart();
    return;
  }
  int next = w;
  if (step == 0 || static_cast<unsigned>(d) <= step) {
    zooming_ = false;
    zoomLevel_ = 0;
  } else {
    zooming_ = true;
    next = r + s * static_cast<int>(step);
  }
  view.scale = static_cast<std::uint16_t>(next);
  view.resolution = static_cast<std::uint16_t>(MetresToMapUnits(view.scale, view.centreY));
  zoomWatch_.Restart();
}

void MapViewState::CentreOnVehicle(MapViewSettings& view, const GpsFix& fix) {
  if (fix.fixKind != kValidFix) {
    view.centreX = wanted_.centreX;
    view.centreY = wanted_.centreY;
    return;
  }
  std::int32_t x = view.vehicleX;
  std::int32_t y = view.vehicleY;
  if (lookAhead_) {
    const int heading = headingUp_ ? view.heading : static_cast<int>(fix.course);
    OffsetAlongHeading(x, y, x, y, view.resolution, heading, marginX_, marginY_);
  }
  view.centreX = x;
  view.centreY = y;
}
