// Road names: candidates gathered while the roads are drawn, placed greedily by weight without
// overlap after the geometry, kept in place from frame to frame, and drawn along their roads.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/map/LabelPool.h"
#include "foundation/MapNameText.h"
#include "render/CandidateOrder.h"
#include "render/MapCanvas.h"
#include "render/MapDrawStyle.h"
#include "render/MapProjection.h"
#include "render/MapRenderer.h"
#include "render/PerspectiveView.h"
#include "render/RenderFrame.h"
#include "render/RenderScratchBuffers.h"
#include "render/ViewGeometry.h"

namespace {

constexpr int kPlacementFont = 2;
constexpr int kRoadNameFont = 101;
constexpr int kNamedIconFont = 100;
constexpr int kRoadNameLabel = 2;      // label kind of road names in the style
constexpr int kLastNameZoom = 5;       // road names only up to this zoom value
constexpr float kTiltedNewLimit = 20;  // degrees a road may turn from the horizontal in 3D for a new name
constexpr float kTiltedKeepLimit = 45;  // ... for a name already shown
constexpr std::uint8_t kNameFlag = MapFeature::kNameLabel;
constexpr std::uint8_t kHeavierFlag = 0x04;

bool Overlap(const GfxRect& a, const GfxRect& b) { return a.Intersects(b); }

bool Contains(const GfxRect& r, std::int32_t x, std::int32_t y) {
  return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// Whether the whole of `inner` lies within `outer`.
bool Within(const GfxRect& outer, const GfxRect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// A copy of a text record as the map holds it: placement compares it with the frame's records, so
// it stays in the map's spelling; only what is measured and drawn is screen text.
TextRecord Copy(const std::uint8_t* record) {
  if (record == nullptr || record[0] == 0) return {};
  return TextRecord(record, record + record[0]);
}

// The characters of a name record (after its length byte), or null.
const char* Characters(const TextRecord& text) {
  return text.size() > 1 ? reinterpret_cast<const char*>(text.data() + 1) : nullptr;
}

bool SameText(const TextRecord& a, const TextRecord& b) { return a == b; }

// The characters of a name record (a length byte counting itself, the characters, a terminator) in
// the screen's code page: the map's names are the map's text, the fonts draw the active page's
// letters.
std::string Shown(const TextRecord& text) {
  const char* characters = Characters(text);
  if (characters == nullptr) return {};
  return ScreenTextOfMapName(std::string_view(characters, strnlen(characters, text.size() - 1)));
}

// The angle of a screen direction in degrees, brought into -90 to 90.
float Normalised(float dx, float dy) {
  float angle = std::atan2(dy, dx) * 57.2957763671875f;
  if (angle > 90) angle -= 180;
  if (angle < -90) angle += 180;
  return angle;
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const RoadNameLabel& label) {
  const char* text = Characters(label.text);
  return os << "RoadNameLabel{\"" << (text ? text : "") << "\" angle=" << label.angle << " rect=" << label.rect
            << " anchor=" << label.anchorX << "," << label.anchorY << "}";
}

bool MapRenderer::ProjectAnchor(const RenderFrame& frame, std::int32_t x, std::int32_t y, std::int32_t& px,
                                std::int32_t& py) const {
  const PerspectiveView* view = frame.canvas != nullptr ? frame.canvas->GetViewGeometry() : nullptr;
  if (view == nullptr) return false;
  px = x;
  py = y;
  if (frame.settings.perspective != 0) return ProjectPoint3D(*view, px, py);
  ProjectPoint2D(*view, px, py);
  return true;
}

bool MapRenderer::NameAngle(const RenderFrame& frame, const RoadNameLabel& label, float tiltedLimit,
                            float& angle) const {
  PerspectiveView* view = frame.canvas != nullptr ? frame.canvas->GetViewGeometry() : nullptr;
  if (view == nullptr) return false;
  FloatPoint points[4] = {{static_cast<float>(label.from.x), static_cast<float>(label.from.y)},
                          {static_cast<float>(label.to.x), static_cast<float>(label.to.y)}};
  if (frame.settings.perspective != 0) {
    int capacity = 4;
    if (ViewGeometry::TransformPoints(*view, PerspectiveView::kMapSpace, points, points, 2, capacity) == 0 ||
        capacity < 2) {
      return false;
    }
    const FloatPoint& a = capacity > 2 ? points[1] : points[0];
    const FloatPoint& b = capacity > 2 ? points[2] : points[1];
    if (std::fabs(Normalised(b.x - a.x, b.y - a.y)) > tiltedLimit) return false;
    angle = 0;  // names lie flat in the tilted view
    return true;
  }
  ViewGeometry::MapToScreen(*view, PerspectiveView::kMapSpace, points[0]);
  ViewGeometry::MapToScreen(*view, PerspectiveView::kMapSpace, points[1]);
  angle = Normalised(points[1].x - points[0].x, points[1].y - points[0].y);
  return true;
}

void MapRenderer::PlaceName(MapCanvas& canvas, RoadNameLabel& label, std::int32_t px, std::int32_t py) {
  int w = 0, h = 0;
  canvas.MeasureText(Shown(label.text).c_str(), w, h, static_cast<int>(label.angle));
  label.rect.left = px - (w >> 1);
  label.rect.top = py - (h >> 1);
  label.rect.right = label.rect.left + w;
  label.rect.bottom = label.rect.top + h;
}

bool MapRenderer::PrepareRoadNames(const IntRect& mapRect, RenderFrame& frame) {
  if (scratch_ == nullptr || !scratch_->HasPools() || frame.canvas == nullptr) return false;
  std::vector<RoadNameLabel>& names = scratch_->placement.roadNames;
  const int limit = scratch_->GetLimits().roadNames;
  if (frame.settings.scale > kLastNameZoom || scratch_->GetBlockSet()->nameLabels.GetCount() == 0 || limit == 0) {
    names.clear();
    return false;
  }
  if (static_cast<int>(names.size()) > limit) names.resize(static_cast<std::size_t>(limit));
  MapCanvas& canvas = *frame.canvas;
  canvas.SelectFont(kRoadNameFont);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    RoadNameLabel& label = names[i];
    std::int32_t px = 0, py = 0;
    if (!mapRect.ContainsPoint(label.anchorX, label.anchorY) || !ProjectAnchor(frame, label.anchorX, label.anchorY, px, py) ||
        !NameAngle(frame, label, kTiltedKeepLimit, label.angle) || Characters(label.text) == nullptr) {
      continue;
    }
    PlaceName(canvas, label, px, py);
    if (kept != i) names[kept] = std::move(label);
    ++kept;
  }
  names.resize(kept);
  return static_cast<int>(names.size()) < limit;
}

namespace {

// The weight of a drawn segment for its road's labels: its clipped length squared (saturating),
// divided by a figure that grows with the road's class (two classes more for flag 0x04).
std::uint32_t SegmentWeight(const MapFeature& record, const int clipped[4]) {
  const std::int64_t dx = std::llabs(std::int64_t{clipped[2]} - clipped[0]);
  const std::int64_t dy = std::llabs(std::int64_t{clipped[3]} - clipped[1]);
  const std::uint64_t squared =
      dx < 0xFFFF && dy < 0xFFFF ? static_cast<std::uint64_t>(dx * dx + dy * dy) : std::uint64_t{0xFFFFFFFF};
  const int s = (record.flags & kHeavierFlag) != 0 ? 1 : 0;
  const auto divisor = static_cast<std::uint64_t>(2 * (record.kind + 2 * s) + 1);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(squared, 0xFFFFFFFF) / divisor);
}

std::uint32_t SaturatedSum(std::uint32_t a, std::uint32_t b) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{a} + b, 0xFFFFFFFF));
}

}  // namespace

namespace {

// Adds a drawn segment to the candidate of its record's text: its text on the first contribution,
// the segment's midpoint as anchor when it lies in the anchor rectangle and outweighs the best so
// far (a name also keeps the segment itself), its weight to the total.
template <typename Candidate>
void Gather(std::vector<Candidate>& candidates, const LabelTable& texts, const IntRect& anchorRect,
            const MapFeature& record, const int clipped[4], int x1, int y1, int x2, int y2) {
  if (record.label < 0) return;
  const auto index = static_cast<std::uint32_t>(record.label);
  if (index >= texts.GetCapacity() || index >= candidates.size()) return;
  const std::uint8_t* text = texts.Get(index);
  if (text == nullptr) return;
  const std::uint32_t weight = SegmentWeight(record, clipped);
  Candidate& c = candidates[index];
  if (c.total == 0) c.label.text = Copy(text);
  const std::int32_t mx = static_cast<std::int32_t>((std::int64_t{x1} + x2) / 2);
  const std::int32_t my = static_cast<std::int32_t>((std::int64_t{y1} + y2) / 2);
  if (anchorRect.ContainsPoint(mx, my) && (c.best == 0 || c.best < weight)) {
    c.label.anchorX = mx;
    c.label.anchorY = my;
    if constexpr (std::is_same_v<Candidate, NameCandidate>) {
      c.label.from = MapListPoint{x1, y1};
      c.label.to = MapListPoint{x2, y2};
    }
    c.best = weight;
  }
  c.total = SaturatedSum(c.total, weight);
}

}  // namespace

void MapRenderer::GatherName(const MapFeature& record, const int clipped[4], int x1, int y1, int x2, int y2) {
  if ((record.flags & MapFeature::kKindMask) != kNameFlag) return;
  Gather(nameCandidates_, scratch_->GetBlockSet()->nameLabels, anchorRect_, record, clipped, x1, y1, x2, y2);
}

void MapRenderer::GatherShield(const MapFeature& record, const int clipped[4], int x1, int y1, int x2, int y2) {
  Gather(shieldCandidates_, scratch_->GetBlockSet()->numberLabels, anchorRect_, record, clipped, x1, y1, x2, y2);
}

bool MapRenderer::HitsObstacle(const GfxRect& rect) const {
  for (const ArrowRecord& arrow : arrows_) {
    if (Overlap(rect, arrow.box)) return true;
  }
  const PlacementLists& lists = scratch_->placement;
  for (const TrafficIcon& t : lists.trafficIcons) {
    if (Overlap(rect, t.icon.iconRect)) return true;
  }
  for (const PlacedIcon& named : lists.namedIcons) {
    if (Overlap(rect, named.textRect)) return true;
  }
  return false;
}

void MapRenderer::RecheckRoadNames(const GfxRect& area, const GfxRect& view, RenderFrame& frame) {
  std::vector<RoadNameLabel>& names = scratch_->placement.roadNames;
  const LabelTable& texts = scratch_->GetBlockSet()->nameLabels;
  const int limit = scratch_->GetLimits().roadNames;
  if (frame.settings.scale > kLastNameZoom || texts.GetCount() == 0 || limit == 0) {
    names.clear();
    return;
  }
  if (static_cast<int>(names.size()) > limit) names.resize(static_cast<std::size_t>(limit));
  std::size_t kept = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    RoadNameLabel& label = names[i];
    const std::int32_t cx = (label.rect.left + label.rect.right) / 2;
    const std::int32_t cy = (label.rect.top + label.rect.bottom) / 2;
    bool keep = Contains(area, cx, cy) && Within(view, label.rect) && !HitsObstacle(label.rect);
    for (std::size_t k = 0; k < kept && keep; ++k) keep = !Overlap(label.rect, names[k].rect);
    // A road whose name is no longer among the frame's texts has left the data: its name goes.
    if (keep) {
      keep = false;
      for (std::uint32_t t = 0; t < texts.GetCount() && !keep; ++t) {
        const std::uint8_t* record = texts.Get(t);
        keep = record != nullptr && record[0] == label.text.size() &&
               std::memcmp(record, label.text.data(), label.text.size()) == 0;
      }
    }
    if (!keep) continue;
    if (kept != i) names[kept] = std::move(label);
    ++kept;
  }
  names.resize(kept);
}

void MapRenderer::AddRoadNames(const IntRect& mapRect, const GfxRect& area, const GfxRect& view,
                               RenderFrame& frame) {
  std::vector<RoadNameLabel>& names = scratch_->placement.roadNames;
  const int limit = scratch_->GetLimits().roadNames;
  if (frame.settings.scale > kLastNameZoom || scratch_->GetBlockSet()->nameLabels.GetCount() == 0 || limit == 0) return;
  MapCanvas& canvas = *frame.canvas;
  canvas.SelectFont(kRoadNameFont);
  const std::vector<std::size_t> order = HeaviestFirst(nameCandidates_);
  if (order.empty() || (nameCandidates_[order[0]].total == 0 && names.empty())) return;
  for (const std::size_t i : order) {
    if (static_cast<int>(names.size()) >= limit) break;
    const NameCandidate& c = nameCandidates_[i];
    if (c.total == 0) break;
    if (c.best == 0 || Characters(c.label.text) == nullptr) continue;
    bool listed = false;
    for (const RoadNameLabel& n : names) listed = listed || SameText(n.text, c.label.text);
    if (listed) continue;
    std::int32_t px = 0, py = 0;
    if (!mapRect.ContainsPoint(c.label.anchorX, c.label.anchorY) ||
        !ProjectAnchor(frame, c.label.anchorX, c.label.anchorY, px, py) || !Contains(area, px, py)) {
      continue;
    }
    RoadNameLabel label = c.label;
    if (!NameAngle(frame, label, kTiltedNewLimit, label.angle)) continue;
    PlaceName(canvas, label, px, py);
    bool free = Within(view, label.rect) && !HitsObstacle(label.rect);
    for (const RoadNameLabel& n : names) free = free && !Overlap(label.rect, n.rect);
    if (free) names.push_back(std::move(label));
  }
}

void MapRenderer::PlaceLabels(const IntRect& mapRect, const GfxRect& screenRect, RenderFrame& frame) {
  if (scratch_ == nullptr || !scratch_->HasPools() || frame.canvas == nullptr) return;
  MapCanvas& canvas = *frame.canvas;
  canvas.SelectFont(kPlacementFont);
  scratch_->placement.specialItems.clear();
  // Nothing is placed in the upper 40 percent of the tilted view, near the horizon.
  GfxRect area = screenRect;
  if (frame.settings.perspective != 0) area.top += (frame.settings.height / 5) * 2;
  RecheckTrafficIcons(mapRect, frame);
  AddTrafficIcons(mapRect, area, frame);
  RecheckIcons(false, mapRect, area, frame);
  AddPoiIcons(mapRect, area, frame);
  canvas.SelectFont(kNamedIconFont);
  // Named icons keep their place a little further left, where their texts reach out of view.
  GfxRect namedArea = screenRect;
  namedArea.left -= 40;
  RecheckIcons(true, mapRect, namedArea, frame);
  AddNamedIcons(mapRect, area, frame);
  RecheckShields(frame);
  AddShields(mapRect, area, frame);
  canvas.SelectFont(kRoadNameFont);
  GfxRect wider = area;
  wider.left -= 10;
  wider.right += 10;
  // A road name is read as a whole: one cut off by the edge of the view is not shown at all.
  const GfxRect view{0, std::max(0, area.top), frame.settings.width, frame.settings.height};
  RecheckRoadNames(wider, view, frame);
  AddRoadNames(mapRect, area, view, frame);
}

void MapRenderer::DrawRoadNames(RenderFrame& frame) {
  if (scratch_ == nullptr || !scratch_->HasPools() || nameCandidates_.empty() || frame.canvas == nullptr) return;
  MapCanvas& canvas = *frame.canvas;
  SetLabelTools(canvas, kRoadNameLabel, kRoadNameFont);
  for (const RoadNameLabel& label : scratch_->placement.roadNames) {
    if (Characters(label.text) != nullptr) {
      canvas.DrawTextInRect(label.rect, Shown(label.text).c_str(), static_cast<int>(label.angle));
    }
  }
  // A new frame gathers its candidates from nothing.
  for (NameCandidate& c : nameCandidates_) c.total = c.best = 0;
}

void MapRenderer::SetLabelTools(MapCanvas& canvas, int kind, int font) {
  Colour text, back;
  style_->GetLabelTextColour(kind, text);
  style_->GetLabelBackColour(kind, back);
  canvas.SetPenColor(text);
  canvas.SelectFont(font);
  canvas.SetPenWidth(0);
  canvas.SetPenStyle(MapCanvas::kStyleSolid);
  canvas.SetBrushColor(back);
  canvas.SetBrushStyle(MapCanvas::kStyleSolid);
}
