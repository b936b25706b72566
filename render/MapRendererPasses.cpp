// The geometry passes of a frame: areas as filled rings, roads as capsules (outlines of all roads
// before any fill), the route as a capsule line with an outline.
#include <cstdlib>

#include "engine/map/LabelPool.h"
#include "render/MapCanvas.h"
#include "render/MapDrawStyle.h"
#include "render/MapProjection.h"
#include "render/MapRenderer.h"
#include "render/PerspectiveView.h"
#include "render/PointGeometry.h"
#include "render/RenderFrame.h"
#include "render/RenderRecords.h"
#include "render/RenderScratchBuffers.h"

namespace {

// Resets the cursors of both the area and the road pass. The pass-done flags, the item totals and
// keptSegmentsCopy are left alone, and so is the keptSegments_ pool: only its counter goes back to
// zero.
void ClearCursors(RenderProgress& p) {
  p.roadCursor = 0;
  p.roadResume = 0;
  p.areaResume = 0;
  p.fillIndex = 0;
  p.keptSegments = 0;
  p.areaCursor = 0;
}

// The style of a class or kind, asked again only when they change from one record to the next.
struct StyleCache {
  // Starting at -1 makes the first record with a non-negative class count as a change, so the
  // style is looked up before anything is drawn.
  int lastClass = -1;
  int lastKind = -1;
  bool drawn = false;
  std::uint16_t width = 0;
  std::uint16_t outline = 0;
  Colour fill;
  Colour outlineColour;

  // The new pair is stored before the caller has asked for its style. If that lookup fails, drawn
  // stays false for the whole run of equal records and the style is not asked for again.
  bool Changed(int cls, int kind) {
    if (cls == lastClass && kind == lastKind) return false;
    lastClass = cls;
    lastKind = kind;
    return true;
  }
};

}  // namespace

// DrawThickSegment leaves the outline of the capsule in pointsA_ and returns its point count. Each
// call therefore overwrites the buffer, and with fewer than three points there is nothing to fill.
// The width comes in as pixels times 256.
void MapRenderer::FillThickSegment(MapCanvas& canvas, const DrawingView& view, int x1, int y1, int x2, int y2,
                                   int width) {
  const int n = DrawThickSegment(view, x1, y1, x2, y2, width);
  if (n > 2) canvas.FillPolygon(pointsA_.Data(), n);
}

// Clips the piece to mapRect, draws it at once in the brush the caller has set, and keeps the
// clipped ends for the fill stage. It returns false only when nothing of the piece lies inside,
// and then clipped is not written. The ends are passed by value, so the caller's own points stay
// unclipped.
bool MapRenderer::DrawAndKeep(MapCanvas& canvas, const DrawingView& view, const IntRect& mapRect, int x1, int y1,
                              int x2, int y2, int width, int segmentClass, int kind, RenderProgress& progress,
                              int* clipped) {
  if (!mapRect.ClipLine(x1, y1, x2, y2)) return false;
  if (clipped != nullptr) {
    clipped[0] = x1;
    clipped[1] = y1;
    clipped[2] = x2;
    clipped[3] = y2;
  }
  FillThickSegment(canvas, view, x1, y1, x2, y2, width * 256);
  // A segment that cannot be kept is drawn in its outline but not filled.
  if (KeptSegment* kept = keptSegments_.Allocate(1)) {
    *kept = KeptSegment{y1, x2, x1, y2, static_cast<std::uint8_t>(segmentClass), static_cast<std::uint8_t>(kind)};
    ++progress.keptSegments;
  }
  return true;
}

// Each ring is collected in A, projected in place and appended to B, and one call then fills all
// rings together, so that inner rings take part in the same fill. A buffer that cannot grow
// abandons the whole area rather than drawing some of its rings.
void MapRenderer::DrawArea(MapCanvas& canvas, const DrawingView& view, const FlaggedPoint* points, int count) {
  if (count < 3 || view.view == nullptr || !pointsA_.EnsureCapacity(count)) return;
  int total = 0;  // points assembled in B
  int ringLength = 0;
  // Projects the ring collected in A and appends it to B; false when a buffer cannot grow.
  auto closeRing = [&]() -> bool {
    // Resetting the length here lets the next ring start again at the front of A on every way out
    // of the lambda.
    const int n = ringLength;
    ringLength = 0;
    int projected = n;
    if (view.threeD) {
      // capacity works both ways: it goes in as the room in A and comes back as the room needed on
      // failure or the number of points produced on success. The second attempt reads the same
      // ring from A again, so growing must keep the contents. Data() is fetched anew because
      // growing may move the storage.
      int capacity = pointsA_.Capacity();
      if (!ProjectPolygon3D(*view.view, pointsA_.Data(), pointsA_.Data(), n, capacity)) {
        if (!pointsA_.EnsureCapacity(capacity)) return false;
        capacity = pointsA_.Capacity();
        if (!ProjectPolygon3D(*view.view, pointsA_.Data(), pointsA_.Data(), n, capacity)) return false;
      }
      projected = capacity;
    } else {
      ProjectRing2D(*view.view, pointsA_.Data(), pointsA_.Data(), n);
    }
    if (projected <= 2) return true;
    if (!pointsB_.EnsureCapacity(total + projected)) return false;
    const int written = AssembleRing(pointsB_.Data() + total, pointsA_.Data(), projected);
    // A ring that collapses to two points or fewer does not advance total, so the next ring
    // overwrites it in B.
    if (written > 2) total += written;
    return true;
  };
  for (int i = 0; i < count; ++i) {
    const FlaggedPoint& p = points[i];
    // The offsets from the centre are taken in 64 bits, since the difference of two 32-bit
    // coordinates may not fit in 32. The 3D path works with 8 fraction bits and the flat path with
    // 6.
    const std::int64_t dx = std::int64_t{p.X()} - view.centreX, dy = std::int64_t{p.Y()} - view.centreY;
    pointsA_[ringLength++] = view.threeD ? ScreenPoint{view.ToView24_8(dx), view.ToView24_8(dy)}
                                         : ScreenPoint{view.ToView26_6(dx), view.ToView26_6(dy)};
    if (p.EndOfRing() && !closeRing()) return;
  }
  // A last ring without an end flag is closed here.
  if (ringLength > 0 && !closeRing()) return;
  if (total > 2) canvas.FillPolygonRings(pointsB_.Data(), total);
}

// Draws one slice of the areas, walking the records from last to first. areaCursor counts the
// records visited so far and areaResume hands that count to the next step, so with 100 records and
// 40 visited the next step begins at index 59.
void MapRenderer::DrawAreaStep(const IntRect& mapRect, RenderFrame& frame, int percent) {
  if (!style_ || scratch_ == nullptr || !scratch_->HasPools()) return;
  RenderProgress& p = frame.progress;
  const FixedList<MapAreaItem>& records = *scratch_->GetAreaRecords();
  const FixedList<FlaggedPoint>& points = *scratch_->GetAreaPoints();
  const int count = static_cast<int>(records.GetCount());
  if (count == 0 || p.areaItems == 0) {
    ClearCursors(p);
    frame.areaPassDone = true;
    return;
  }
  const int items = p.areaItems;
  int budget = StepBudget(items, percent);
  if (budget >= items) {
    budget = items;
  } else if (budget + p.areaResume > items) {
    // Cuts the last slice to what is left: with 100 items, 80 already visited and a budget of 40,
    // only 20 remain.
    budget = items - p.areaResume;
  }
  MapCanvas& canvas = *frame.canvas;
  canvas.SetBrushStyle(MapCanvas::kStyleSolid);
  canvas.SetPenStyle(MapCanvas::kStyleNone);
  const DrawingView view = ViewOf(frame);
  const int zoom = frame.settings.scale;
  StyleCache style;
  for (int index = count - p.areaResume - 1;; --index) {
    if (index < 0) {
      p.areaCursor = count;
      break;
    }
    // Records that are skipped below use up budget as well, so a step visits a bounded number of
    // records whether or not they are drawn.
    if (budget-- <= 0) break;
    const MapAreaItem& record = records[static_cast<std::uint32_t>(index)];
    ++p.areaCursor;
    if (style.Changed(record.style, 0)) {
      style.drawn = false;
      // The class must be in the view's detail set and have both a width and colours at this zoom.
      // Otherwise its records are passed over until the class changes.
      if (frame.settings.detailLayers.Get(record.style) &&
          style_->GetAreaOutlineWidth(record.style, zoom, style.outline) &&
          style_->GetAreaColours(record.style, zoom, style.fill, style.outlineColour)) {
        canvas.SetPenColor(style.outlineColour);
        canvas.SetPenWidth(style.outline);
        canvas.SetBrushColor(style.fill);
        style.drawn = true;
      }
    }
    int first = 0, n = 0;
    if (!style.drawn || !ReadAreaRange(record, points.GetCount(), first, n) || n < 2) continue;
    const FlaggedPoint* ring = &points[static_cast<std::uint32_t>(first)];
    // Testing against the map rectangle first saves projecting areas that cannot be seen.
    if (FlaggedPolygonIntersects(mapRect, ring, n)) DrawArea(canvas, view, ring, n);
  }
  if (p.areaCursor < count) {
    p.areaResume = p.areaCursor;
  } else {
    frame.areaPassDone = true;
  }
}

// Draws one slice of the road outlines and, in the call that finishes them, all the fills.
// Splitting the outlines over several calls works because the cursors live in frame.progress and
// the kept segments in keptSegments_.
void MapRenderer::DrawRoadStep(const IntRect& mapRect, RenderFrame& frame, int percent) {
  if (!style_ || scratch_ == nullptr || !scratch_->HasPools()) return;
  RenderProgress& p = frame.progress;
  // Whichever of roads and route comes first claims the frame, and the other waits until it is
  // done. Both use the keptSegments_ pool, so interleaving them would mix or wipe their segments.
  if (!frame.routeStartedFirst) {
    frame.roadsStartedFirst = true;
  } else if (!p.routePassDone) {
    return;
  }
  const FixedList<MapFeature>& records = *scratch_->GetLineRecords();
  const FixedList<MapListPoint>& points = *scratch_->GetLinePoints();
  const int count = static_cast<int>(records.GetCount());
  if (count == 0 || p.lineItems == 0) {
    ClearCursors(p);
    p.roadPassDone = true;
    return;
  }
  const MapViewSettings& s = frame.settings;
  // Pieces shorter than 2.5 pixels merge with the next.
  const int minimum = static_cast<int>(s.resolution * 2.5);
  // A zero counter means that no outline has been kept yet, so leftovers are dropped. In later
  // steps it is normally above zero, and the segments of earlier steps stay for the fill.
  if (p.keptSegments == 0) keptSegments_.Clear();
  MapCanvas& canvas = *frame.canvas;
  canvas.SetBrushStyle(MapCanvas::kStyleSolid);
  canvas.SetPenStyle(MapCanvas::kStyleNone);
  canvas.SetPenWidth(0);
  const DrawingView view = ViewOf(frame);
  const int zoom = s.scale;
  // Name candidates may lie a little beyond the view's sides.
  const int reach = 10 * std::max<int>(1, s.resolution);
  anchorRect_ = IntRect(mapRect.left - reach, mapRect.top - reach, mapRect.right + reach, mapRect.bottom + reach);
  gatherShields_ = icons_ != nullptr && PrepareShields(mapRect, frame);
  if (gatherShields_) {
    const std::uint32_t texts = scratch_->GetBlockSet()->numberLabels.GetCount();
    // The list only grows, which keeps the weights gathered in earlier steps of the frame.
    if (shieldCandidates_.size() < texts) shieldCandidates_.resize(texts);
  }
  gatherNames_ = PrepareRoadNames(mapRect, frame);
  if (gatherNames_) {
    const std::uint32_t texts = scratch_->GetBlockSet()->nameLabels.GetCount();
    if (nameCandidates_.size() < texts) nameCandidates_.resize(texts);
  }

  if (!p.outlineStageDone) {
    int budget = StepBudget(p.lineItems, percent);
    StyleCache style;
    int width = 0;
    for (int index = count - p.roadResume - 1;; --index) {
      if (index < 0) {
        p.roadCursor = count;
        break;
      }
      if (budget-- <= 0) {
        p.roadResume = p.roadCursor;
        break;
      }
      const MapFeature& record = records[static_cast<std::uint32_t>(index)];
      ++p.roadCursor;
      const int cls = RoadRecordClass(record), kind = RoadRecordKind(record);
      if (style.Changed(cls, kind)) {
        style.drawn = false;
        if (s.detailLayers.Get(cls) && style_->GetRoadStyle(cls, zoom, style.width, style.outline, kind) &&
            style_->GetRoadColours(cls, zoom, style.fill, style.outlineColour)) {
          canvas.SetBrushColor(style.outlineColour);
          // The outline shows on both sides of the fill: a road 6 wide with an outline of 1 is
          // drawn 8 wide here and 6 wide in the fill stage.
          width = style.width + 2 * style.outline;
          style.drawn = true;
        }
      }
      LineShape shape;
      if (!style.drawn || !ReadLineShape(record, points.GetCount(), shape)) continue;
      MapListPoint previous = points[static_cast<std::uint32_t>(shape.start)];
      const int last = shape.PointCount() - 1;
      for (int i = 1; i <= last; ++i) {
        const MapListPoint& current = points[static_cast<std::uint32_t>(shape.IndexAt(i))];
        // Skipping leaves previous where it was, so short pieces add up until one is long enough.
        // With a minimum of 7 and points at x 0, 4 and 9, the 4 is skipped and one piece runs from
        // 0 to 9. The last point is never skipped, so the road reaches its end.
        if (std::abs(current.x - previous.x) <= minimum && std::abs(current.y - previous.y) <= minimum && i != last) {
          continue;
        }
        int clipped[4];
        if (DrawAndKeep(canvas, view, mapRect, previous.x, previous.y, current.x, current.y, width, cls, kind, p,
                        clipped)) {
          if (gatherShields_ && record.LabelKind() == MapFeature::kNumberLabel) {
            GatherShield(record, clipped, previous.x, previous.y, current.x, current.y);
          } else if (gatherNames_) {
            GatherName(record, clipped, previous.x, previous.y, current.x, current.y);
          }
        }
        // Moves on even when the piece was outside the rectangle, because the next piece starts at
        // this point either way.
        previous = current;
      }
    }
    if (p.roadCursor < count) {
      p.keptSegmentsCopy = p.keptSegments;
      return;
    }
    // The total is copied before ClearCursors zeroes it. The fill has to follow in this same call:
    // with the counter at zero, another call would clear the pool first.
    p.keptSegmentsCopy = p.keptSegments;
    ClearCursors(p);
    p.outlineStageDone = true;
  }

  // Fill stage: every kept segment again with its plain width.
  StyleCache style;
  const int kept = keptSegments_.Count();
  // The segments were clipped and their class checked against the detail set when they were kept,
  // so neither is repeated here.
  for (int i = 0; i < kept; ++i) {
    const KeptSegment* segment = keptSegments_.Get(i);
    if (segment == nullptr) break;
    if (style.Changed(segment->roadClass, segment->kind)) {
      style.drawn = style_->GetRoadStyle(segment->roadClass, zoom, style.width, style.outline, segment->kind) &&
                    style_->GetRoadColours(segment->roadClass, zoom, style.fill, style.outlineColour);
      if (style.drawn) canvas.SetBrushColor(style.fill);
    }
    if (style.drawn) {
      FillThickSegment(canvas, view, segment->x1, segment->y1, segment->x2, segment->y2, style.width * 256);
    }
  }
  p.roadPassDone = true;
}

// Draws the whole route in one call, without a budget: outlines of every record, then the fills,
// then the manoeuvre arrows on top.
void MapRenderer::DrawRoute(const IntRect& mapRect, RenderFrame& frame) {
  RenderProgress& p = frame.progress;
  // Set ahead of every early return, so it holds after any call, including one that draws nothing.
  p.routePassDone = true;
  if (!style_ || scratch_ == nullptr || !scratch_->HasPools()) return;
  if (!frame.roadsStartedFirst) {
    frame.routeStartedFirst = true;
  } else if (!p.roadPassDone) {
    return;
  }
  // Reached only when no road pass is under way, so no segments still waiting for their fill are
  // lost.
  keptSegments_.Clear();
  const FixedList<RouteRun>& records = *scratch_->GetRouteSegments();
  const FixedList<MapListPoint>& points = *scratch_->GetRoutePoints();
  const MapViewSettings& s = frame.settings;
  const int zoom = s.scale;
  MapCanvas& canvas = *frame.canvas;
  const DrawingView view = ViewOf(frame);
  if (records.GetCount() > 0) {
    // The route merges by the zoom value, the roads by the scale.
    const int minimum = static_cast<int>(zoom * 2.5);
    canvas.SetBrushStyle(MapCanvas::kStyleSolid);
    canvas.SetPenStyle(MapCanvas::kStyleNone);
    canvas.SetPenWidth(0);
    StyleCache style;
    int width = 0;
    for (std::uint32_t r = 0; r < records.GetCount(); ++r) {
      const RouteRun& record = records[r];
      const RouteRecordFields fields = ReadRouteRecord(record);
      if (style.Changed(fields.routeClass, fields.kind)) {
        style.drawn = style_->GetRouteStyle(fields.routeClass, zoom, style.width, style.outline, fields.kind,
                                            s.DrawingMode()) &&
                      style_->GetRouteColours(fields.routeClass, zoom, style.fill, style.outlineColour);
        if (style.drawn) {
          canvas.SetBrushColor(style.outlineColour);
          width = style.width + 2 * style.outline;
        }
      }
      if (!style.drawn || !CheckRouteRange(record, points.GetCount())) continue;
      ++p.routeRecordsDrawn;
      MapListPoint previous = points[static_cast<std::uint32_t>(record.firstPoint)];
      bool drawnAny = false;
      for (int i = record.firstPoint + 1; i <= record.lastPoint; ++i) {
        const MapListPoint& current = points[static_cast<std::uint32_t>(i)];
        const bool longEnough = std::abs(current.x - previous.x) > minimum || std::abs(current.y - previous.y) > minimum;
        // A record whose pieces are all short is still drawn: its last point joins the first.
        if (!longEnough && (drawnAny || i != record.lastPoint)) continue;
        DrawAndKeep(canvas, view, mapRect, previous.x, previous.y, current.x, current.y, width, fields.routeClass,
                    fields.kind, p);
        drawnAny = true;
        previous = current;
      }
    }
    // Fill stage.
    StyleCache fillStyle;
    const int kept = keptSegments_.Count();
    for (int i = 0; i < kept; ++i) {
      const KeptSegment* segment = keptSegments_.Get(i);
      if (segment == nullptr) break;
      if (fillStyle.Changed(segment->roadClass, segment->kind)) {
        fillStyle.drawn = style_->GetRouteStyle(segment->roadClass, zoom, fillStyle.width, fillStyle.outline,
                                                segment->kind, s.DrawingMode()) &&
                          style_->GetRouteColours(segment->roadClass, zoom, fillStyle.fill, fillStyle.outlineColour);
        if (fillStyle.drawn) canvas.SetBrushColor(fillStyle.fill);
      }
      if (fillStyle.drawn) {
        FillThickSegment(canvas, view, segment->x1, segment->y1, segment->x2, segment->y2, fillStyle.width * 256);
      }
    }
  }
  // DrawAndKeep has raised the shared keptSegments counter, so a road step that follows would not
  // clear the pool itself and would fill route segments as roads.
  keptSegments_.Clear();
  DrawManoeuvreArrows(mapRect, frame);
}
