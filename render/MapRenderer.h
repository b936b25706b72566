// The drawing core of one map render engine. The engine's worker calls DrawFrame repeatedly for
// the request it works on; each call draws one bounded step into the request's canvas, in the
// colours and widths of the renderer's own copy of a drawing style, from the records that the
// layers left in the scratch buffers: areas as filled rings, roads as capsules whose outlines are
// all drawn before any fill, the route above the roads (below them in drawing mode 1), then the
// sky of the 3D view.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/IntRect.h"
#include "engine/layers/FlaggedPoint.h"
#include "render/ArrowRecord.h"
#include "render/ChunkedPool.h"
#include "render/DrawingView.h"
#include "render/FrameDrawer.h"
#include "render/PlacedLabels.h"
#include "render/PointBuffer.h"
#include "render/ScreenPoint.h"

class IconRegistry;
class MapCanvas;
class MapDrawStyle;
class MemoryPoolAdapter;
class PoiTypeCatalog;
class RoadIconSet;
class RoadIconDef;
struct RoadIconVariant;
class TtiEventCatalog;
struct MapViewSettings;
struct RenderProgress;

class MapRenderer : public FrameDrawer {
 public:
  static constexpr int kInitialPointBuffer = 256;
  static constexpr int kArrowPointsPerChunk = 10;
  static constexpr int kKeptSegmentsPerChunk = 512;
  static constexpr int kKeptSegmentChunksPerStep = 16;

  // styleSource: a MapDrawStyle whose copy the renderer keeps; null for the basic style.
  explicit MapRenderer(const void* styleSource = nullptr);
  ~MapRenderer() override;
  MapRenderer(const MapRenderer&) = delete;
  MapRenderer& operator=(const MapRenderer&) = delete;

  // Replaces the style by a copy of the source's (the basic style without one).
  void SetStyleSource(const void* source);
  // The renderer's own style (its night flag may be set between frames).
  MapDrawStyle* GetStyle() const { return style_.get(); }

  // The memory pool of the navigation library for both chunked pools (only before they allocate).
  void SetPoolAllocator(MemoryPoolAdapter* pool);
  // The host's objects the label and icon passes look up; not owned.
  void SetResources(RoadIconSet* roadIcons, IconRegistry* icons, PoiTypeCatalog* poiTypes, TtiEventCatalog* ttiTypes);

  void SetScratchBuffers(RenderScratchBuffers* buffers) override { scratch_ = buffers; }
  RenderScratchBuffers* GetScratchBuffers() const { return scratch_; }
  // One step of the frame; true when the frame was finished in this call.
  bool DrawFrame(RenderFrame& frame, int percent) override;
  // Fills the canvas with the style's background colour.
  void ClearCanvas(MapCanvas* canvas) override;

  // Builds the capsule polygon of a thick segment between two map points (width in 24.8 pixels)
  // in point buffer A and projects it. Returns the number of screen points to fill there, 0 when
  // nothing is to be drawn.
  int DrawThickSegment(const DrawingView& view, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                       int width);

  // The passes (one step each for areas and roads, the whole route).
  void DrawAreaStep(const IntRect& mapRect, RenderFrame& frame, int percent);
  void DrawRoadStep(const IntRect& mapRect, RenderFrame& frame, int percent);
  void DrawRoute(const IntRect& mapRect, RenderFrame& frame);

  // Manoeuvre arrows, at the end of the route pass: built along the route records from a length
  // behind each manoeuvre to a length ahead of it, drawn when the first is of kind 1 and in view.
  void DrawManoeuvreArrows(const IntRect& mapRect, RenderFrame& frame);
  // The point `length` map units along the route from the first point of a route record
  // (backwards: from its last point towards the start), skipping records flagged not to be
  // measured along when asked; with the record it lies in and the index of the near point of its
  // step. The route's last (first) point when the route ends first; false for a bad record.
  bool WalkForward(int record, int length, bool skipFlagged, MapListPoint& point, int& outRecord, int& outIndex) const;
  bool WalkBackward(int record, int length, bool skipFlagged, MapListPoint& point, int& outRecord,
                    int& outIndex) const;
  // Body, head and joint of one arrow whose points start at `first` in the arrow point pool.
  void DrawArrow(RenderFrame& frame, int first, const ArrowRecord& arrow);
  // The triangle of a head from its base to its apex (map points), half base size + 2 pixels;
  // an inset (pixels) moves both ends towards each other by half of it.
  void DrawArrowHead(const DrawingView& view, MapCanvas& canvas, const MapListPoint& base, const MapListPoint& apex,
                     int size, int inset);
  // The arrows of the last frame, with their screen rectangles.
  const std::vector<ArrowRecord>& Arrows() const { return arrows_; }

  // Road names. The road step asks PrepareRoadNames before it gathers name candidates (false: no
  // new candidates; the kept names are re-measured and re-centred there); PlaceLabels places the
  // frame's labels after the geometry; DrawRoadNames draws them and clears the candidates.
  bool PrepareRoadNames(const IntRect& mapRect, RenderFrame& frame);
  void PlaceLabels(const IntRect& mapRect, const GfxRect& screenRect, RenderFrame& frame);
  // `area` bounds the names' centres, `view` the whole of each name.
  void RecheckRoadNames(const GfxRect& area, const GfxRect& view, RenderFrame& frame);
  void AddRoadNames(const IntRect& mapRect, const GfxRect& area, const GfxRect& view, RenderFrame& frame);
  void DrawRoadNames(RenderFrame& frame);
  const std::vector<NameCandidate>& NameCandidates() const { return nameCandidates_; }

  // Road number shields: the road step asks PrepareShields before it gathers shield candidates.
  bool PrepareShields(const IntRect& mapRect, RenderFrame& frame);
  void RecheckShields(RenderFrame& frame);
  void AddShields(const IntRect& mapRect, const GfxRect& area, RenderFrame& frame);
  void DrawShields(RenderFrame& frame);
  // The size of a shield text's image (false without one); the variant of a text (null without a
  // road icon set, a text or a definition).
  bool ShieldIconSize(const TextRecord& text, int& width, int& height);
  // The definition comes back through `def` when asked for.
  const RoadIconVariant* ShieldIconVariant(const TextRecord& text, const RoadIconDef** def = nullptr);
  const std::vector<ShieldCandidate>& ShieldCandidates() const { return shieldCandidates_; }

  // Traffic, POI, named and special icons.
  void RecheckTrafficIcons(const IntRect& mapRect, RenderFrame& frame);
  void AddTrafficIcons(const IntRect& mapRect, const GfxRect& area, RenderFrame& frame);
  void RecheckIcons(bool withNames, const IntRect& mapRect, const GfxRect& area, RenderFrame& frame);
  void AddPoiIcons(const IntRect& mapRect, const GfxRect& area, RenderFrame& frame);
  void AddNamedIcons(const IntRect& mapRect, const GfxRect& area, RenderFrame& frame);
  void DrawNamedIcons(RenderFrame& frame, bool icons, bool texts);
  void DrawPoiIcons(RenderFrame& frame);
  void DrawTrafficIcons(RenderFrame& frame);
  void DrawSpecialItems(RenderFrame& frame);
  // Draws nothing: the hook of the overlay flag.
  void DrawOverlay(RenderFrame&) {}

  // The items of one step for n items at percent: trunc(n p / 100 + 1).
  static int StepBudget(int items, int percent);
  // The visible map rectangle of a view (rotated views: the box around the turned corners),
  // without the margin.
  static IntRect VisibleMapRect(const RenderFrame& frame, bool rotate);

  PointBuffer<ScreenPoint>& PointBufferA() { return pointsA_; }
  PointBuffer<FlaggedPoint>& PointBufferB() { return pointsB_; }
  ChunkedPointPool& ArrowPoints() { return arrowPoints_; }
  ChunkedSegmentPool& KeptSegments() { return keptSegments_; }

 private:
  DrawingView ViewOf(const RenderFrame& frame) const;
  // Fills the polygon of a thick segment with the current brush.
  void FillThickSegment(MapCanvas& canvas, const DrawingView& view, int x1, int y1, int x2, int y2, int width);
  void DrawArea(MapCanvas& canvas, const DrawingView& view, const FlaggedPoint* points, int count);
  // Draws a segment clipped to the map rectangle and keeps it; false when nothing is visible.
  // The clipped ends go to `clipped` (x1, y1, x2, y2) when given.
  bool DrawAndKeep(MapCanvas& canvas, const DrawingView& view, const IntRect& mapRect, int x1, int y1, int x2, int y2,
                   int width, int segmentClass, int kind, RenderProgress& progress, int* clipped = nullptr);
  void DrawSky(MapCanvas& canvas, const RenderFrame& frame);

  // Builds the arrows into the list and the pool; false when a pool point could not be had.
  bool BuildArrows(const IntRect& mapRect, const MapViewSettings& settings, int behind, int ahead);
  bool AddArrowPoint(const MapListPoint& p, GfxRect& box);
  bool Walk(int record, int length, bool skipFlagged, bool forward, MapListPoint& point, int& outRecord,
            int& outIndex) const;
  // A map point in whole screen pixels; false when the tilted view does not show it.
  bool ProjectAnchor(const RenderFrame& frame, std::int32_t x, std::int32_t y, std::int32_t& px,
                     std::int32_t& py) const;
  // The screen angle of a name along its segment: in the tilted view 0 (names lie flat) when the
  // road's own angle is within the limit, else false.
  bool NameAngle(const RenderFrame& frame, const RoadNameLabel& label, float tiltedLimit, float& angle) const;
  // Measures the name at its angle and centres its rectangle on the projected anchor.
  void PlaceName(MapCanvas& canvas, RoadNameLabel& label, std::int32_t px, std::int32_t py);
  // Adds a drawn road segment (clipped ends for the weight, unclipped for the midpoint) to the
  // candidate of its road's name.
  void GatherName(const MapFeature& record, const int clipped[4], int x1, int y1, int x2, int y2);
  void GatherShield(const MapFeature& record, const int clipped[4], int x1, int y1, int x2, int y2);
  // Pen, brush and font of a label kind: text colour on a solid back colour.
  void SetLabelTools(MapCanvas& canvas, int kind, int font);
  // Whether a rectangle overlaps an arrow, a traffic icon or a named icon's text.
  bool HitsObstacle(const GfxRect& rect) const;

  ChunkedPointPool arrowPoints_;
  std::vector<ArrowRecord> arrows_;
  std::vector<NameCandidate> nameCandidates_;
  std::vector<ShieldCandidate> shieldCandidates_;
  bool gatherNames_ = false;  // in the current road step
  bool gatherShields_ = false;
  IntRect anchorRect_;        // where candidate anchors may lie (the road step's)
  PointBuffer<ScreenPoint> pointsA_;
  PointBuffer<FlaggedPoint> pointsB_;
  RenderScratchBuffers* scratch_ = nullptr;  // not owned
  ChunkedSegmentPool keptSegments_;
  RoadIconSet* roadIcons_ = nullptr;
  IconRegistry* icons_ = nullptr;
  std::unique_ptr<MapDrawStyle> style_;
  PoiTypeCatalog* poiTypes_ = nullptr;
  TtiEventCatalog* ttiTypes_ = nullptr;
};
