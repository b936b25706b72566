// Turns the points of one line into the line runs (MapFeature) of the part that the view shows:
// a point closer than the tolerance to the previous kept point in both x and y is skipped; a
// segment that misses the view rectangle ends the current run; a visible segment extends the run
// or opens a new one that starts at the previous kept point. A run never holds more than 255
// appended points: a longer one goes on in a new run from its last point.
//
// Runs reference their points by 16-bit indexes, so a point list counts as full at 32768 points
// whatever its capacity.
#pragma once

#include <cstdint>

#include "engine/IntRect.h"
#include "engine/MapPoint.h"
#include "engine/map/MapFeature.h"

class FeatureRunBuilder {
 public:
  static constexpr std::uint32_t kMaxPointIndex = 32767;

  enum class Step { kSkipped, kHidden, kExtended, kOpened, kFull };

  FeatureRunBuilder(FixedList<MapListPoint>& points, FixedList<MapFeature>& features, const IntRect& rect,
                    int tolerance)
      : points_(points), features_(features), rect_(rect), tolerance_(tolerance) {}

  // Starts a line at p; storedIndex names p's place in the point list when it is there already (a
  // node point shared by several runs), else -1 and p is stored when a run first needs it.
  void Start(const MapPoint& p, int storedIndex = -1);
  // The next point. A new run is a copy of the prototype with its points set; it is handed out
  // through opened so that the caller can label it.
  Step Next(const MapPoint& p, const MapFeature& prototype, MapFeature** opened);
  // Ends the current run; the next visible segment opens a new one.
  void EndRun() { run_ = nullptr; }
  // Where the line's first point and the previous kept point are stored; -1 when they are not.
  int StartIndex() const { return startIndex_; }
  int PreviousIndex() const { return previousIndex_; }
  const MapPoint& Previous() const { return previous_; }

 private:
  // Appends a point; -1 when the list is full.
  int Store(const MapPoint& p);
  bool OpenRun(const MapPoint& p, const MapFeature& prototype);

  FixedList<MapListPoint>& points_;
  FixedList<MapFeature>& features_;
  const IntRect& rect_;
  int tolerance_;
  MapPoint previous_;
  int previousIndex_ = -1;
  int startIndex_ = -1;
  bool previousIsStart_ = false;
  MapFeature* run_ = nullptr;
};
