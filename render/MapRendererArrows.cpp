// The manoeuvre arrows at the end of the route pass: a band along the route from a length behind
// each flagged manoeuvre to a length ahead of it, ending in a head, in a border and an inner colour.
#include <algorithm>
#include <cstdlib>
#include <ostream>

#include "engine/IntegerSquareRoot.h"
#include "render/MapCanvas.h"
#include "render/MapDrawStyle.h"
#include "render/MapProjection.h"
#include "render/MapRenderer.h"
#include "render/RenderFrame.h"
#include "render/RenderRecords.h"
#include "render/RenderScratchBuffers.h"

namespace {

// Stands in for a route class in the queries for lengths, head and colours; the band's width is
// asked with the classes of the records it runs over.
constexpr int kArrowClass = 255;
constexpr int kArrowZoomTag = 0x0BADC0DE;  // the zoom value the colour query is asked with
// Scale 40 itself still gets arrows.
constexpr int kMaxArrowZoom = 40;          // farther out no arrows are drawn

// The length of a step in map units (a 64-bit square, so that long steps do not wrap).
std::int64_t StepLength(std::int64_t dx, std::int64_t dy) {
  return static_cast<std::int64_t>(IntegerSquareRoot64(static_cast<std::uint64_t>(dx * dx + dy * dy)));
}

// The point `remaining` along the step from near to far (single precision, truncated).
MapListPoint Along(const MapListPoint& nearPoint, const MapListPoint& farPoint, std::int64_t remaining,
                   std::int64_t step) {
  // step must not be 0. From (0,0) to (30,40), a step of 50, 20 units along give t = 0.4 and the
  // point (12,16).
  const float t = static_cast<float>(remaining) / static_cast<float>(step);
  return MapListPoint{nearPoint.x + static_cast<std::int32_t>(static_cast<float>(farPoint.x - nearPoint.x) * t),
                      nearPoint.y + static_cast<std::int32_t>(static_cast<float>(farPoint.y - nearPoint.y) * t)};
}

bool Inside(const IntRect& r, const MapListPoint& p) { return r.ContainsPoint(p.x, p.y); }

// These boxes hold the smallest y in top, while an IntRect of the map holds the largest there;
// comparisons between the two must allow for it.
void Grow(GfxRect& box, const MapListPoint& p) {
  box.left = std::min(box.left, p.x);
  box.top = std::min(box.top, p.y);
  box.right = std::max(box.right, p.x);
  box.bottom = std::max(box.bottom, p.y);
}

}  // namespace

// The kind is cast to int because a byte would be printed as a character.
std::ostream& operator<<(std::ostream& os, const ArrowRecord& a) {
  return os << "ArrowRecord{end=" << a.endIndex << " width=" << a.width << " inset=" << a.inset
            << " kind=" << int(a.kind) << " box=" << a.box << "}";
}

bool MapRenderer::WalkForward(int record, int length, bool skipFlagged, MapListPoint& point, int& outRecord,
                              int& outIndex) const {
  return Walk(record, length, skipFlagged, true, point, outRecord, outIndex);
}

bool MapRenderer::WalkBackward(int record, int length, bool skipFlagged, MapListPoint& point, int& outRecord,
                               int& outIndex) const {
  return Walk(record, length, skipFlagged, false, point, outRecord, outIndex);
}

// Serves both directions by swapping each record's start and finish and the sign of the step.
// Length is used up only between points of the same record; a gap between two records costs
// nothing.
bool MapRenderer::Walk(int record, int length, bool skipFlagged, bool forward, MapListPoint& point, int& outRecord,
                       int& outIndex) const {
  if (scratch_ == nullptr || !scratch_->HasPools()) return false;
  const FixedList<RouteRun>& records = *scratch_->GetRouteSegments();
  const FixedList<MapListPoint>& points = *scratch_->GetRoutePoints();
  const int count = static_cast<int>(records.GetCount());
  // A bad starting record fails the walk, while bad records met later are merely skipped.
  if (record < 0 || record >= count || !CheckRouteRange(records[static_cast<std::uint32_t>(record)], points.GetCount())) {
    return false;
  }
  const int step = forward ? 1 : -1;
  // The walk's first point in a record (its first point forwards, its last backwards).
  auto start = [forward](const RouteRun& run) -> int { return forward ? run.firstPoint : run.lastPoint; };
  auto finish = [forward](const RouteRun& run) -> int { return forward ? run.lastPoint : run.firstPoint; };
  // No length to walk: the starting point itself is returned, even when its record is flagged to
  // be passed over.
  if (length == 0) {
    outIndex = start(records[static_cast<std::uint32_t>(record)]);
    point = points[static_cast<std::uint32_t>(outIndex)];
    outRecord = record;
    return true;
  }
  std::int64_t remaining = length;
  // Starts at the given record so that there is an end point to return even if the loop skips
  // every record.
  int reached = record;
  for (int r = record; r >= 0 && r < count; r += step) {
    const RouteRun& run = records[static_cast<std::uint32_t>(r)];
    if ((skipFlagged && (run.flags & RouteRun::kPassOver) != 0) || !CheckRouteRange(run, points.GetCount())) continue;
    reached = r;
    for (int i = start(run); i != finish(run); i += step) {
      const MapListPoint& a = points[static_cast<std::uint32_t>(i)];
      const MapListPoint& b = points[static_cast<std::uint32_t>(i + step)];
      const std::int64_t piece = StepLength(std::int64_t{b.x} - a.x, std::int64_t{b.y} - a.y);
      // With 120 to go over pieces of 50, 50 and 40, the third is reached with 20 left and the
      // point lies halfway along it. An exact fit takes b without rounding. For a positive length,
      // a piece of length 0 is used up here and never reaches the division in Along.
      if (remaining > piece) {
        remaining -= piece;
        continue;
      }
      point = remaining == piece ? b : Along(a, b, remaining, piece);
      outRecord = r;
      // The near point is the one the walk came from. Forwards that is the last route point before
      // the result, backwards the first one after it, which are the bounds BuildArrows needs to
      // collect the points in between.
      outIndex = i;
      return true;
    }
  }
  // The route ended (or began) first: its last (first) point.
  const RouteRun& run = records[static_cast<std::uint32_t>(reached)];
  point = points[static_cast<std::uint32_t>(finish(run))];
  outRecord = reached;
  // Forwards the index stays one short of the last point, which is returned as the point itself; a
  // record with a single point gives its only index.
  outIndex = forward ? std::max<int>(run.firstPoint, run.lastPoint - 1) : run.firstPoint;
  return true;
}

// Box and pool grow together, so the box covers each stored point. It is in map units until
// DrawManoeuvreArrows projects it.
bool MapRenderer::AddArrowPoint(const MapListPoint& p, GfxRect& box) {
  MapListPoint* slot = arrowPoints_.Allocate(1);
  if (slot == nullptr) return false;
  *slot = p;
  Grow(box, p);
  return true;
}

// Stores each arrow in the pool as start, route points, tip, apex; DrawArrow relies on that order.
// The caller must have checked the style and the scratch pools. False means only that the pool
// failed; finding no arrows is a success.
bool MapRenderer::BuildArrows(const IntRect& mapRect, const MapViewSettings& s, int behind, int ahead) {
  const FixedList<RouteRun>& records = *scratch_->GetRouteSegments();
  const FixedList<MapListPoint>& points = *scratch_->GetRoutePoints();
  const int count = static_cast<int>(records.GetCount());
  const int zoom = s.scale;
  // The latest manoeuvre record dealt with, drawn or not, from which an arrow of type 3 reaches
  // back; -1 until there is one.
  int lastManoeuvre = -1;
  for (int r = 0; r < count; ++r) {
    const RouteRun& run = records[static_cast<std::uint32_t>(r)];
    const RouteRecordFields f = ReadRouteRecord(run);
    if ((f.flags & RouteRun::kUpcomingManoeuvre) == 0 || f.manoeuvreType == 0) continue;
    // A record with this flag is the last one looked at, whether or not it yields an arrow.
    const bool lastToDraw = (f.flags & RouteRun::kNotAnalysed) != 0;
    // Type 2 gets no arrow of its own but still counts as the previous manoeuvre.
    if (f.manoeuvreType == 2) {
      lastManoeuvre = r;
      if (lastToDraw) break;
      continue;
    }
    // Only the stored kind changes here; the width query below still gets the record's own arrow
    // style.
    const int kind = f.manoeuvreType == 3 && f.arrowStyle == 2 ? 1 : f.arrowStyle;
    // A manoeuvre on the last record has no road after it to point along.
    if (r == count - 1) break;
    MapListPoint tip, start;
    int tipRecord = 0, tipIndex = 0, startRecord = 0, startIndex = 0;
    // The manoeuvre lies where record r ends and r + 1 begins, so the walk ahead starts at the
    // first point of r + 1 and the walk back at the last point of r.
    if (!WalkForward(r + 1, ahead, true, tip, tipRecord, tipIndex)) {
      lastManoeuvre = r;
      if (lastToDraw) break;
      continue;
    }
    if (f.manoeuvreType == 3 && lastManoeuvre < 0) {
      // A manoeuvre of type 3 reaches back to the previous manoeuvre, or to the route's start.
      if (!CheckRouteRange(records[0], points.GetCount())) return true;
      start = points[static_cast<std::uint32_t>(records[0].firstPoint)];
      startRecord = 0;
      startIndex = records[0].firstPoint;
    } else if (!WalkBackward(f.manoeuvreType == 3 ? lastManoeuvre : r, behind, true, start, startRecord, startIndex)) {
      lastManoeuvre = r;
      if (lastToDraw) break;
      continue;
    }

    ArrowRecord arrow;
    arrow.kind = static_cast<std::uint8_t>(kind);
    arrow.box = GfxRect{start.x, start.y, start.x, start.y};
    if (!AddArrowPoint(start, arrow.box)) return false;
    MapListPoint collected = start;  // the last point stored
    bool havePrevious = false;       // the first examined point has no predecessor
    MapListPoint previous;
    int styledClass = -1, styledKind = -1;
    bool widthKnown = false;
    // Records the walks passed over without measuring are still collected here, so the band has no
    // hole where they lie.
    for (int k = startRecord; k <= tipRecord && k < count; ++k) {
      const RouteRun& walked = records[static_cast<std::uint32_t>(k)];
      if (!CheckRouteRange(walked, points.GetCount())) continue;
      const RouteRecordFields wf = ReadRouteRecord(walked);
      // The style is asked again only when the class or kind changes, or while no query has
      // succeeded yet.
      if (!widthKnown || wf.routeClass != styledClass || wf.kind != styledKind) {
        std::uint16_t width = 0, outline = 0;
        if (style_->GetArrowSegmentStyle(wf.routeClass, zoom, f.arrowStyle, width, outline, wf.kind, s.DrawingMode())) {
          // The border counts on both sides: width 8 with outline 1 gives 10 and an inset of 2, so
          // DrawArrow's inner band is 8 wide. The widest record sets the width of the whole arrow.
          arrow.width = std::max<std::uint16_t>(arrow.width, static_cast<std::uint16_t>(width + 2 * outline));
          arrow.inset = static_cast<std::uint16_t>(2 * outline);
          widthKnown = true;
        }
        styledClass = wf.routeClass;
        styledKind = wf.kind;
      }
      const int from = k == startRecord ? startIndex : walked.firstPoint;
      const int to = k == tipRecord ? tipIndex : walked.lastPoint;
      for (int i = from; i <= to; ++i) {
        const MapListPoint p = points[static_cast<std::uint32_t>(i)];
        // Drops a repeated point, such as the end of one record that is also the start of the
        // next.
        if (havePrevious && p == previous) continue;
        MapListPoint stored = p;
        bool keep = Inside(mapRect, p);
        // An outside point is kept when the one before it was inside, so that the band runs off
        // the edge of the view instead of stopping short of it.
        if (!keep && havePrevious) {
          if (Inside(mapRect, previous)) {
            keep = true;
          } else {
            // Both outside: the clipped end of the piece between them, when any of it shows.
            int x1 = previous.x, y1 = previous.y, x2 = p.x, y2 = p.y;
            if (mapRect.ClipLine(x1, y1, x2, y2)) {
              stored = MapListPoint{x2, y2};
              keep = true;
            }
          }
        }
        // The unclipped point is remembered even when it is not stored, since the next piece must
        // be tested along the real route.
        previous = p;
        havePrevious = true;
        if (!keep) continue;
        if (!AddArrowPoint(stored, arrow.box)) return false;
        collected = stored;
      }
    }
    // The tip is stored even outside the view, because the head is built on it.
    if (!AddArrowPoint(tip, arrow.box)) return false;
    // The apex lies beyond the tip along the last piece, 3 x zoom x max(4, width) map units on.
    const std::int64_t dx = std::int64_t{tip.x} - collected.x, dy = std::int64_t{tip.y} - collected.y;
    std::int64_t length = StepLength(dx, dy);
    // When the tip equals the last stored point there is no direction; 1 avoids dividing by zero
    // and the apex falls on the tip.
    if (length == 0) length = 1;
    // At scale 2 and width 10 the distance is 60; with a last piece of 64 units along x, the apex
    // lies 60 units past the tip.
    const float distance = static_cast<float>(3 * zoom * std::max<int>(4, arrow.width));
    const float unit = 1.0f / static_cast<float>(length);
    const MapListPoint apex{tip.x + static_cast<std::int32_t>(static_cast<float>(dx) * unit * distance),
                            tip.y + static_cast<std::int32_t>(static_cast<float>(dy) * unit * distance)};
    if (!AddArrowPoint(apex, arrow.box)) return false;
    // The apex is the arrow's last point, so the next arrow's points begin right after this index.
    arrow.endIndex = static_cast<std::int16_t>(arrowPoints_.Count() - 1);
    arrows_.push_back(arrow);
    lastManoeuvre = r;
    if (lastToDraw) break;
  }
  return true;
}

void MapRenderer::DrawManoeuvreArrows(const IntRect& mapRect, RenderFrame& frame) {
  // Emptied before any early return, so that Arrows never reports those of an earlier frame.
  arrows_.clear();
  arrowPoints_.Clear();
  if (!style_ || scratch_ == nullptr || !scratch_->HasPools() || frame.canvas == nullptr) return;
  const MapViewSettings& s = frame.settings;
  const int zoom = s.scale;
  if (scratch_->GetRouteSegments()->GetCount() == 0 || zoom > kMaxArrowZoom) return;
  int behind = 0, ahead = 0;
  if (!style_->GetArrowLengths(kArrowClass, zoom, 0, behind, ahead)) return;
  // Pixels to map units, as 16-bit products.
  behind = static_cast<std::uint16_t>(behind * zoom);
  ahead = static_cast<std::uint16_t>(ahead * zoom);
  // One length of 0 is fine: the arrow then starts or ends at the manoeuvre itself.
  if (behind == 0 && ahead == 0) return;
  int unused = 0;
  style_->GetArrowHeadStyle(kArrowClass, zoom, unused);

  // A pool failure drops the finished arrows too, so no partly built set is drawn.
  if (!BuildArrows(mapRect, s, behind, ahead)) {
    arrows_.clear();
    arrowPoints_.Clear();
    return;
  }
  // Only a first arrow of kind 1 whose box overlaps the view (both ways) is drawn, with the rest.
  if (arrows_.empty()) {
    arrowPoints_.Clear();
    return;
  }
  const GfxRect& first = arrows_.front().box;
  // The box has its smallest y in top and mapRect its largest, hence the crossed vertical tests.
  const bool visible = first.left <= mapRect.right && first.right >= mapRect.left && first.top <= mapRect.top &&
                       first.bottom >= mapRect.bottom;
  if (arrows_.front().kind != 1 || !visible) {
    arrows_.clear();
    arrowPoints_.Clear();
    return;
  }
  const DrawingView view = ViewOf(frame);
  // Runs backwards so that the first arrow along the route is drawn last and lies over the others.
  for (int i = static_cast<int>(arrows_.size()) - 1; i >= 0; --i) {
    ArrowRecord& arrow = arrows_[static_cast<std::size_t>(i)];
    std::int32_t x1 = arrow.box.left, y1 = arrow.box.top, x2 = arrow.box.right, y2 = arrow.box.bottom;
    bool shown = view.view != nullptr;
    if (shown && view.threeD) {
      shown = ProjectPoint3D(*view.view, x1, y1) && ProjectPoint3D(*view.view, x2, y2);
    } else if (shown) {
      ProjectPoint2D(*view.view, x1, y1);
      ProjectPoint2D(*view.view, x2, y2);
    }
    if (shown) {
      // Three quarters of the width, rounded: a width of 10 grows the box by 8 pixels on each
      // side. Projection can swap the corners, so they are sorted again.
      const int grow = (3 * arrow.width + 2) >> 2;
      arrow.box = GfxRect{std::min(x1, x2) - grow, std::min(y1, y2) - grow, std::max(x1, x2) + grow,
                          std::max(y1, y2) + grow};
    } else {
      // An arrow that cannot be projected gets an empty box at the origin, but DrawArrow is still
      // called for it.
      arrow.box = GfxRect{0, 0, 0, 0};
    }
    const int firstIndex = i == 0 ? 0 : arrows_[static_cast<std::size_t>(i - 1)].endIndex + 1;
    DrawArrow(frame, firstIndex, arrow);
  }
  // Only the points are released; the records stay, with their screen boxes, for the label passes
  // that follow.
  arrowPoints_.Clear();
}

// Paints in layers: the whole border band, the inner band, the border head, the inner head, then
// the joint. Finishing the border band first keeps one segment's border from crossing the inner
// colour of its neighbour at a bend.
void MapRenderer::DrawArrow(RenderFrame& frame, int first, const ArrowRecord& arrow) {
  const int end = arrow.endIndex;
  if (arrow.width == 0 || end <= first || arrowPoints_.Count() <= std::max(first, end) || frame.canvas == nullptr) return;
  MapCanvas& canvas = *frame.canvas;
  Colour inner, border;
  style_->GetArrowColours(kArrowClass, kArrowZoomTag, arrow.kind, inner, border);
  canvas.SetPenWidth(0);
  canvas.SetPenColor(border);
  canvas.SetPenStyle(MapCanvas::kStyleNone);
  canvas.SetBrushColor(border);
  canvas.SetBrushStyle(3);
  const DrawingView view = ViewOf(frame);
  const int width = arrow.width;
  const int innerWidth = width - arrow.inset;
  const int tipIndex = end - 1;
  auto body = [&](int w) {
    // Stops at the tip, since the last piece, from tip to apex, belongs to the head. Widths are
    // passed in 24.8 pixels, so 10 becomes 2560.
    for (int i = first; i < tipIndex; ++i) {
      const MapListPoint* a = arrowPoints_.Get(i);
      const MapListPoint* b = arrowPoints_.Get(i + 1);
      if (a != nullptr && b != nullptr) FillThickSegment(canvas, view, a->x, a->y, b->x, b->y, w * 256);
    }
  };
  body(width);
  canvas.SetBrushColor(inner);
  body(innerWidth);
  // The count check at the top ensures that both indices are in the pool.
  const MapListPoint tip = *arrowPoints_.Get(tipIndex);
  const MapListPoint apex = *arrowPoints_.Get(end);
  canvas.SetBrushColor(border);
  DrawArrowHead(view, canvas, tip, apex, width, 0);
  canvas.SetBrushColor(inner);
  // The inset shortens the inner triangle at both ends, by 1 pixel each for an inset of 2, so that
  // the border shows around it.
  DrawArrowHead(view, canvas, tip, apex, innerWidth, arrow.inset);
  // The joint: the inner band reaches halfway into the head, over the head's border at its base.
  const MapListPoint middle{tip.x + ((apex.x - tip.x) >> 1), tip.y + ((apex.y - tip.y) >> 1)};
  FillThickSegment(canvas, view, tip.x, tip.y, middle.x, middle.y, innerWidth * 256);
}
