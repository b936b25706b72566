/*
 * Cuts a polyline into line runs clipped to the view, storing a point only once a visible segment
 * needs it. Start remembers the first point, then each Next call tests the segment from the
 * previous kept point and extends, opens or ends a run. OpenRun and Next both store through Store,
 * whose -1 comes back to the caller as kFull.
 */
#include "engine/layers/FeatureRunBuilder.h"

#include <cstdlib>

void FeatureRunBuilder::Start(const MapPoint& p, int storedIndex) {
  previous_ = p;
  previousIndex_ = storedIndex;
  startIndex_ = storedIndex;
  previousIsStart_ = true;
  run_ = nullptr;
}

int FeatureRunBuilder::Store(const MapPoint& p) {
  // The count is the index the point would get, so 32767 still passes: it is the largest value the
  // runs' 16-bit fields hold.
  if (points_.GetCount() > kMaxPointIndex) return -1;
  MapListPoint* slot = points_.Next();
  if (slot == nullptr) return -1;
  slot->x = p.x;
  slot->y = p.y;
  return static_cast<int>(points_.GetCount() - 1);
}

bool FeatureRunBuilder::OpenRun(const MapPoint& p, const MapFeature& prototype) {
  if (previousIndex_ < 0) {
    previousIndex_ = Store(previous_);
    if (previousIndex_ < 0) return false;
    if (previousIsStart_) startIndex_ = previousIndex_;
  }
  MapFeature* run = features_.Next();
  if (run == nullptr) return false;
  const int second = Store(p);
  if (second < 0) return false;
  *run = prototype;
  run->firstPoint = static_cast<std::int16_t>(previousIndex_);
  run->secondPoint = static_cast<std::int16_t>(second);
  run->lastPoint = static_cast<std::int16_t>(second);
  run->appendedPoints = 0;
  run_ = run;
  previousIndex_ = second;
  return true;
}

FeatureRunBuilder::Step FeatureRunBuilder::Next(const MapPoint& p, const MapFeature& prototype, MapFeature** opened) {
  if (opened != nullptr) *opened = nullptr;
  // Distance counts from the kept point, so small steps add up: at tolerance 10, steps of 6 and 6
  // keep the second point.
  if (std::abs(p.x - previous_.x) < tolerance_ && std::abs(p.y - previous_.y) < tolerance_) return Step::kSkipped;
  if (!rect_.ClipLineVarArgs(previous_.x, previous_.y, p.x, p.y)) {
    run_ = nullptr;
    previous_ = p;
    previousIndex_ = -1;
    previousIsStart_ = false;
    return Step::kHidden;
  }
  Step step = Step::kExtended;
  if (run_ != nullptr && run_->appendedPoints < 255) {
    const int index = Store(p);
    if (index < 0) return Step::kFull;
    run_->lastPoint = static_cast<std::int16_t>(index);
    ++run_->appendedPoints;
    previousIndex_ = index;
  } else if (run_ != nullptr) {
    // The run is as long as a run can be: the line goes on in a run of the same kind and label.
    const MapFeature continued = *run_;
    // opened stays null here, since the copied run already carries its label.
    if (!OpenRun(p, continued)) return Step::kFull;
  } else {
    if (!OpenRun(p, prototype)) return Step::kFull;
    if (opened != nullptr) *opened = run_;
    step = Step::kOpened;
  }
  previous_ = p;
  previousIsStart_ = false;
  return step;
}
