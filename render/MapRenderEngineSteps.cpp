// One step of a running render request: which data kinds must be prepared again, their levels,
// one level per kind and step, resuming the layers that waited, and the hand-over to the renderer.
#include <algorithm>
#include <cstdlib>

#include "engine/ScopedLock.h"
#include "engine/map/LabelPool.h"
#include "render/MapCanvas.h"
#include "render/MapRenderEngine.h"
#include "render/PerspectiveView.h"
#include "render/RenderRequest.h"
#include "render/RenderScratchBuffers.h"

namespace {

// Kind indexes are the buffer groups; the bits are the kinds as the layers receive them.
constexpr int kRoadIndex = RenderScratchBuffers::kGroupRoad;
constexpr int kRouteIndex = RenderScratchBuffers::kGroupRoute;
constexpr int kAreaIndex = RenderScratchBuffers::kGroupArea;
constexpr int kItemIndex = RenderScratchBuffers::kGroupItem;
constexpr int kTrafficIndex = RenderScratchBuffers::kGroupTraffic;

constexpr int KindBit(int index) {
  constexpr int kBits[] = {MapRenderEngine::kRoad, MapRenderEngine::kRoute, MapRenderEngine::kArea,
                           MapRenderEngine::kItem, MapRenderEngine::kTraffic};
  return kBits[index];
}

// The buffer group whose area a layer operation receives.
int GroupOfType(int type) {
  switch (type) {
    case MapRenderEngine::kRoute: return kRouteIndex;
    case MapRenderEngine::kArea: return kAreaIndex;
    case MapRenderEngine::kItem: return kItemIndex;
    case MapRenderEngine::kTraffic: return kTrafficIndex;
    default: return kRoadIndex;  // roads and the overlay pass
  }
}

// A zoom value (metres per pixel) as a level's zoom word: the scale its map units at the centre.
LayerViewParams ZoomWordOf(int zoom, int centreY) {
  const std::uint32_t units = MetersToMapUnits(static_cast<std::uint32_t>(zoom), centreY);
  return LayerViewParams{static_cast<std::uint16_t>(std::min<std::uint32_t>(units, 65535)),
                         static_cast<std::uint16_t>(zoom)};
}

}  // namespace

bool MapRenderEngine::AnyLayerHasKind(int kind, const std::vector<MapQueryProvider*>& layers) {
  for (MapQueryProvider* layer : layers) {
    if (layer->HasChanged(kind) != 0) return true;
  }
  return false;
}

void MapRenderEngine::CollectLevels(int kind, const LayerViewParams& word, const std::vector<MapQueryProvider*>& layers,
                                    std::uint16_t& lower, std::uint16_t& upper, LevelList& levels) {
  levels.clear();
  lower = 0;
  upper = 65535;
  bool any = false;
  LevelList own;
  for (MapQueryProvider* layer : layers) {
    std::uint16_t low = 0, high = 0;
    own.clear();
    layer->GetLevels(kind, word, low, high, own);
    if (low == 0 && high == 0) continue;
    levels.insert(levels.end(), own.begin(), own.end());
    lower = std::max(lower, low);
    upper = std::min(upper, high);
    any = true;
  }
  if (!any) lower = upper = 0;
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
}

void MapRenderEngine::Rebuild(int kindIndex, RenderRequest& request, const LayerViewParams& word, const IntRect& area) {
  Kind& kind = kinds_[static_cast<std::size_t>(kindIndex)];
  request.rebuiltKinds |= 1 << kindIndex;
  kind.index = -1;
  kind.pending.clear();
  if (kindIndex == kRoadIndex) overlayPending_.clear();
  scratch_->ClearGroup(kindIndex);
  std::uint16_t lower = 0, upper = 0;
  CollectLevels(KindBit(kindIndex), word, request.layers, lower, upper, kind.levels);
  if (kindIndex == kRoadIndex) {
    // The road kind also steps through the area kind's levels (rebuilt just before it).
    const LevelList& areaLevels = kinds_[kAreaIndex].levels;
    kind.levels.insert(kind.levels.end(), areaLevels.begin(), areaLevels.end());
    std::sort(kind.levels.begin(), kind.levels.end());
    kind.levels.erase(std::unique(kind.levels.begin(), kind.levels.end()), kind.levels.end());
  }
  const BitSet& levelSet = request.frame.settings.extraLayers;
  if (!levelSet.IsEmpty()) {
    std::erase_if(kind.levels, [&](std::uint8_t level) { return !levelSet.Get(level); });
  }
  RenderScratchBuffers::GroupState& group = scratch_->Group(kindIndex);
  group.area = area;
  group.lowerZoom = lower;
  group.upperZoom = upper;
}

int MapRenderEngine::CallLayer(MapQueryProvider* layer, int type, std::uint8_t level, const LayerViewParams& word) {
  const IntRect area = scratch_->Group(GroupOfType(type)).area;
  LayerQueryOutput* output = scratch_->GetOutput();
  layer->SetListener(this);
  switch (type) {
    case kRoad: return layer->QueryType1(area, word, level, output);
    case kRoute: return layer->QueryType2(area, word, level, output);
    case kArea: return layer->QueryType4(area, word, level, output);
    case kItem: return layer->QueryType8(area, word, level, output);
    case kTraffic: return layer->QueryType16(area, word, level, output);
    default: return layer->QueryType32(area, word, level, output);
  }
}

void MapRenderEngine::PrepareLevel(int kindIndex, std::uint8_t level, const LayerViewParams& word,
                                   const std::vector<MapQueryProvider*>& layers) {
  std::vector<MapQueryProvider*>& pending = kinds_[static_cast<std::size_t>(kindIndex)].pending;
  pending.clear();
  for (MapQueryProvider* layer : layers) {
    if (CallLayer(layer, KindBit(kindIndex), level, word) == MapQueryProvider::kQueryLoading) pending.push_back(layer);
  }
}

void MapRenderEngine::PrepareRoadLevel(std::uint8_t level, const LayerViewParams& word,
                                       const std::vector<MapQueryProvider*>& layers) {
  std::vector<MapQueryProvider*>& roads = kinds_[kRoadIndex].pending;
  roads.clear();
  overlayPending_.clear();
  const LayerQueryOutput& output = *scratch_->GetOutput();
  for (MapQueryProvider* layer : layers) {
    const std::uint32_t lines = output.features.GetCount();
    const std::uint32_t items = output.items.GetCount();
    const int overlay = CallLayer(layer, kOverlay, level, word);
    if (overlay == MapQueryProvider::kQueryLoading) {
      overlayPending_.push_back(layer);
      continue;
    }
    if (overlay != MapQueryProvider::kQueryFinished) continue;
    // A layer that drew its lines in the overlay pass is not asked for roads, one that placed
    // items there not for items. Each operation that waits puts the layer in its own list, so
    // that the data it waits for is asked for again.
    if (output.features.GetCount() == lines &&
        CallLayer(layer, kRoad, level, word) == MapQueryProvider::kQueryLoading) {
      roads.push_back(layer);
    }
    if (output.items.GetCount() == items &&
        CallLayer(layer, kItem, level, word) == MapQueryProvider::kQueryLoading) {
      kinds_[kItemIndex].pending.push_back(layer);
    }
  }
}

LayerViewParams MapRenderEngine::LevelWord(const RenderFrame& frame) const {
  return ZoomWordOf(scratch_->Group(kRoadIndex).lowerZoom, frame.settings.centreY);
}

bool MapRenderEngine::RunLayerPass(int type, const RenderFrame& frame, std::uint8_t level,
                                   std::vector<MapQueryProvider*>& pending) {
  // A layer in state 4 has its data; it must leave that state or answer 5 in every call. The
  // bound keeps one that does not from holding the worker.
  constexpr int kMaxCallsPerLayer = 64;
  const LayerViewParams word = LevelWord(frame);
  bool finished = false;
  for (auto it = pending.begin(); it != pending.end();) {
    MapQueryProvider* layer = *it;
    // A layer switched off while it waited will not report: it has nothing more to deliver.
    const int state = layer->GetState();
    bool removed = state == MapQueryProvider::kStateOff || state == MapQueryProvider::kStateOffCompleted;
    for (int call = 0; !removed && call < kMaxCallsPerLayer && layer->GetState() == MapQueryProvider::kStateReady;
         ++call) {
      if (CallLayer(layer, type, level, word) == MapQueryProvider::kQueryFinished) {
        removed = true;
        break;
      }
    }
    if (removed) {
      it = pending.erase(it);
      finished = true;
    } else {
      ++it;
    }
  }
  return finished;
}

bool MapRenderEngine::AllPendingEmpty() const {
  if (!overlayPending_.empty()) return false;
  for (const Kind& kind : kinds_) {
    if (!kind.pending.empty()) return false;
  }
  return true;
}

void MapRenderEngine::StepRequest(RenderRequest& request) {
  if (scratch_ == nullptr || !scratch_->HasPools()) {
    // A view too large for any buffer set: nothing can be prepared or drawn.
    ResetFrame(request.frame);
    request.done = true;
    return;
  }
  std::uint64_t wakesAtStart = 0;
  {
    ScopedLock wait(waitLock_.get());
    wakesAtStart = wakes_;
  }
  const MapViewSettings& s = request.frame.settings;
  const int zoom = s.scale;
  IntRect view = ViewArea(std::abs(s.width), std::abs(s.height), s.centreX, s.centreY, s.resolution);
  const LayerViewParams word{s.resolution, s.scale};

  // 1.-2. The kinds to prepare again.
  bool flagged[kKinds] = {};
  if (scratch_->layerListCopy == request.layers && scratch_->levelSetCopy.Equals(s.extraLayers)) {
    // A layer clears its change only when it is asked at one of its levels; one whose levels the
    // level set leaves out is never asked and would rebuild the kind at every step, so that the
    // frame were never drawn: a change rebuilds a kind once per request, and the next request
    // sees what changed meanwhile.
    for (int k = 0; k < kKinds; ++k) {
      flagged[k] = (request.rebuiltKinds & (1 << k)) == 0 && AnyLayerHasKind(KindBit(k), request.layers);
    }
  } else {
    flagged[kRoadIndex] = flagged[kRouteIndex] = flagged[kItemIndex] = flagged[kTrafficIndex] = true;
  }
  for (int k = 0; k < kKinds; ++k) {
    if (flagged[k]) continue;
    const RenderScratchBuffers::GroupState& group = scratch_->Group(k);
    // A range that does not hold the zoom after a rebuild for this request would rebuild the kind
    // at every step, and the frame would never be drawn: the zoom is checked once per request.
    const bool zoomLimited = group.lowerZoom != 0 && group.upperZoom != 0 && (request.rebuiltKinds & (1 << k)) == 0;
    flagged[k] = !group.area.ContainsRect(view) || (zoomLimited && (zoom < group.lowerZoom || zoom > group.upperZoom));
  }

  bool progress = !request.started;
  request.started = true;
  // 3. Rebuild over the larger preparation area, so that small pans reuse the data.
  if (std::any_of(std::begin(flagged), std::end(flagged), [](bool f) { return f; })) {
    view = ViewArea(scratch_->GetRect().Width(), scratch_->GetRect().Height(), s.centreX, s.centreY, s.resolution);
    scratch_->layerListCopy = request.layers;
    scratch_->levelSetCopy.Assign(s.extraLayers);
    if (flagged[kItemIndex]) Rebuild(kItemIndex, request, word, view);
    if (flagged[kTrafficIndex]) Rebuild(kTrafficIndex, request, word, view);
    if (flagged[kRoadIndex] || flagged[kAreaIndex] || flagged[kRouteIndex]) {
      scratch_->detailSetCopy.Assign(s.detailLayers);
      if (flagged[kAreaIndex] || flagged[kRoadIndex]) Rebuild(kAreaIndex, request, word, view);
      if (flagged[kRoadIndex] || flagged[kAreaIndex]) Rebuild(kRoadIndex, request, word, view);
      if (flagged[kRouteIndex]) Rebuild(kRouteIndex, request, word, view);
    }
    progress = true;
  }

  // 4. One level per kind whose layers are not waiting.
  for (const int k : {kAreaIndex, kRouteIndex, kRoadIndex, kItemIndex, kTrafficIndex}) {
    Kind& kind = kinds_[static_cast<std::size_t>(k)];
    const bool waiting = !kind.pending.empty() || (k == kRoadIndex && !overlayPending_.empty());
    if (waiting || kind.index >= static_cast<int>(kind.levels.size()) - 1) continue;
    ++kind.index;
    const std::uint8_t level = kind.levels[static_cast<std::size_t>(kind.index)];
    const LayerViewParams levelWord = ZoomWordOf(scratch_->Group(k).lowerZoom, s.centreY);
    if (k == kRoadIndex) {
      PrepareRoadLevel(level, levelWord, request.layers);
    } else {
      // The item kind asks for items only: its levels are not road levels, and asking for roads
      // there would deliver roads twice.
      PrepareLevel(k, level, levelWord, request.layers);
    }
    progress = true;
  }

  // 5. Resume the layers whose data arrived.
  auto currentLevel = [&](int k) -> std::uint8_t {
    const Kind& kind = kinds_[static_cast<std::size_t>(k)];
    if (kind.index < 0 || kind.index >= static_cast<int>(kind.levels.size())) {
      // Items left waiting by a road level before the item kind has a level of its own.
      const Kind& roads = kinds_[kRoadIndex];
      return roads.index >= 0 && roads.index < static_cast<int>(roads.levels.size())
                 ? roads.levels[static_cast<std::size_t>(roads.index)]
                 : 0;
    }
    return kind.levels[static_cast<std::size_t>(kind.index)];
  };
  if (!overlayPending_.empty() && RunLayerPass(kOverlay, request.frame, currentLevel(kRoadIndex), overlayPending_)) progress = true;
  for (const int k : {kRoadIndex, kRouteIndex, kAreaIndex, kItemIndex, kTrafficIndex}) {
    std::vector<MapQueryProvider*>& pending = kinds_[static_cast<std::size_t>(k)].pending;
    if (!pending.empty() && RunLayerPass(KindBit(k), request.frame, currentLevel(k), pending)) progress = true;
  }

  // 6.
  if (progress) ResetFrame(request.frame);

  // 7. Draw once every kind is through its levels; otherwise wait for the layers' reports.
  bool allLevels = true;
  for (const Kind& kind : kinds_) allLevels = allLevels && kind.index >= static_cast<int>(kind.levels.size()) - 1;
  if (AllPendingEmpty()) {
    if (!allLevels) return;
    if (!request.frame.PassesDone()) drawer_->DrawFrame(request.frame, kPercentPerStep);
    if (request.frame.PassesDone()) request.done = true;
    return;
  }
  if (request.done || IsCancelled(request)) return;
  // A report that came in during this step must not be lost: the flag is set only when no wake
  // arrived since the step began.
  ScopedLock wait(waitLock_.get());
  if (wakes_ == wakesAtStart) waiting_ = true;
}

void MapRenderEngine::ResetFrame(RenderFrame& frame) {
  frame.areaPassDone = false;
  frame.roadsStartedFirst = false;
  frame.routeStartedFirst = false;
  RenderProgress& p = frame.progress;
  p = RenderProgress{};
  if (scratch_ != nullptr && scratch_->HasPools()) {
    p.lineItems = static_cast<int>(2 * scratch_->GetLineRecords()->GetCount());
    p.areaItems = static_cast<int>(scratch_->GetAreaRecords()->GetCount());
  }
  if (frame.canvas == nullptr) return;
  const MapViewSettings& s = frame.settings;
  if (PerspectiveView* view = frame.canvas->GetViewGeometry()) {
    const std::int16_t tilt = s.width > s.height ? 45 : 35;
    view->SetCamera(MapIntPair{s.centreX, s.centreY}, MapIntPair{s.anchorX, s.anchorY}, MapIntPair{s.vehicleX, s.vehicleY},
                    tilt, s.heading, s.width, s.height, 1, 200, static_cast<float>(s.resolution));
  }
  frame.canvas->PrepareFrame();
}

void MapRenderEngine::DiscardPreparedData(RenderRequest* request) {
  if (request != nullptr) {
    for (MapQueryProvider* layer : request->layers) layer->Cancel();
  }
  if (scratch_ != nullptr) {
    for (const int group : {kItemIndex, kTrafficIndex, kRouteIndex, kRoadIndex, kAreaIndex}) scratch_->ClearGroup(group);
  }
  SetWaiting(false);
}
