/*
 * Collects the road blocks of a view, loads their parts and turns them into line runs that share
 * node points and carry labels. QueryType1 starts or continues the work through RunSteps, which
 * moves step_ from the index search over one object lookup per block to the load. A step that must
 * wait returns, and OnSearchDone takes the work up again. Once the state is ready, a query hands
 * parts_ to DecodeBlock, where an ElementLabel supplies the labels. refs_, ids_, locators_ and
 * found_ run parallel by block, and parts_ holds indexes into entries_.
 */
#include "engine/layers/MapQueryProvider3.h"

#include <algorithm>
#include <cstring>

#include "engine/LayerQueryOutput.h"
#include "engine/LockFactory.h"
#include "engine/NameCodec.h"
#include "engine/ScopedLock.h"
#include "engine/layers/FeatureRunBuilder.h"
#include "engine/layers/MapLevelTable.h"
#include "engine/map/BlockCache.h"
#include "engine/map/LabelPool.h"
#include "engine/map/MapAttributePart.h"
#include "engine/map/MapBlock.h"
#include "engine/map/MapFileEntry.h"
#include "engine/map/MapNameRecord.h"

namespace {

// What a search's completion reports (the user value handed to it).
constexpr std::uintptr_t kSearchDone = 1;
constexpr std::uintptr_t kLookupDone = 2;

// The detail levels by scale: level n is drawn below its bound.
constexpr std::uint16_t kLevelBelow[6] = {10000, 300, 100, 40, 20, 10};
constexpr std::uint32_t kMaxLevels = 6;

// Texts of road numbers fit this buffer; longer preferred names are not shown as numbers.
constexpr std::uint32_t kNumberTextSize = 8;
// A name label holds at most this many characters (its length byte counts two more).
constexpr std::size_t kMaxNameLabel = 253;

// The label of one element, made when its first run opens and shared by all its runs.
class ElementLabel {
 public:
  // hasRecord_ becomes true only when there is a pool, so the label functions use pool_ without
  // testing it.
  ElementLabel(const std::uint8_t* namePart, std::uint32_t namePartSize, std::uint32_t element, std::uint8_t kind,
               LabelPool* pool)
      : kind_(kind), pool_(pool) {
    if (pool_ != nullptr && namePart != nullptr) hasRecord_ = record_.InitFromElement(namePart, namePartSize, element) == 1;
  }

  // A number label wins. The name is tried only when there is no number text, the kind is neither
  // 0 nor 12 and the polyline's 0x04 bit is clear. Both results are kept, kNone included, so later
  // runs of the element do not repeat the lookup.
  void Apply(MapFeature& run, const MapPolyline& polyline) {
    if (!hasRecord_) return;
    const bool listD = record_.HasPart3Field();
    if (numberIndex_ == kUnknown) numberIndex_ = NumberLabel();
    if (numberIndex_ != kNone) {
      run.SetBit2(listD);
      run.SetKind32(numberIndex_);
      return;
    }
    if (kind_ == 0 || kind_ == 12 || (polyline.Byte1() & 0x04) != 0) return;
    if (nameIndex_ == kUnknown) nameIndex_ = NameLabel();
    if (nameIndex_ == kNone) return;
    run.SetBit2(listD);
    run.SetKind16(nameIndex_ == kTableFull ? -1 : nameIndex_);
  }

 private:
  static constexpr int kUnknown = -3;
  static constexpr int kNone = -2;       // no text of this kind
  static constexpr int kTableFull = -1;  // a text, but no room in its table

  int NumberLabel() {
    char text[kNumberTextSize];
    std::uint8_t nameKind = 255;
    if (record_.GetPreferredNameText(&nameKind, text, sizeof text) != 1 || text[0] == 0) return kNone;
    PascalName label;
    if (!label.AssignWithCodes(record_.GetCategory(), nameKind, text)) return kNone;
    return pool_->numberLabels.FindOrAdd(label.Data());
  }

  // Works on a copy because the title casing changes the text in place. A name of 300 bytes is cut
  // to 253, and the buffer's extra byte takes the terminator.
  int NameLabel() {
    std::uint8_t code = 0;
    const char* primary = record_.GetPrimaryName(&code);
    if (primary == nullptr || *primary == 0) return kNone;
    char text[kMaxNameLabel + 1];
    const std::size_t length = std::min(std::strlen(primary), kMaxNameLabel);
    std::memcpy(text, primary, length);
    text[length] = 0;
    TitleCaseName(text);
    PascalString label;
    if (!label.Assign(text)) return kNone;
    return pool_->nameLabels.FindOrAdd(label.Data());
  }

  std::uint8_t kind_;
  LabelPool* pool_;
  MapNameRecord record_;
  bool hasRecord_ = false;
  int numberIndex_ = kUnknown;
  int nameIndex_ = kUnknown;
};


}  // namespace

MapQueryProvider3::MapQueryProvider3() : IndexedBlockLayer({&search_, &lookup_}) { nodeMap_.fill(-1); }

MapQueryProvider3::~MapQueryProvider3() {
  if (state != kStateOff) Deactivate();
}

void MapQueryProvider3::Activate() {
  if (state != kStateOff && state != kStateOffCompleted) return;
  if (lockFactory_ != nullptr) {
    lock_.reset(lockFactory_->CreateLock());
    loaderLock_.reset(lockFactory_->CreateLock());
  }
  rect_ = IntRect();
  nodeMap_.fill(-1);
  step_ = kStepStart;
  MapQueryProvider::Activate();
}

void MapQueryProvider3::CancelLocked() {
  // Off stays off: only work of an active provider is withdrawn.
  if (state == kStateOff || state == kStateIdle) return;
  WithdrawWork();
}

// parts_ indexes entries_ and the lookup arrays follow refs_, so they are dropped together.
// Clearing lookupsStarted_ makes the next round of lookups size its arrays afresh.
void MapQueryProvider3::FreeWork() {
  refs_.clear();
  ids_.clear();
  locators_.clear();
  found_.clear();
  entries_.clear();
  parts_.clear();
  nextLookup_ = 0;
  lookupsStarted_ = false;
}

// The bounds fall from level to level, so the first one reached ends the list. Scale 35 gives
// levels 0 to 3, minScale 35 and maxScale 39, since level 3 drops out at 40. Level 5 also needs a
// sixth level in the files: at scale 8 with only five, the list ends at level 4 and maxScale is
// 19.
void MapQueryProvider3::GetLevels(int passType, const LayerViewParams& view, std::uint16_t& minScale,
                                  std::uint16_t& maxScale, LevelList& levels) {
  minScale = 0;
  maxScale = 0;
  levels.clear();
  if (passType != 1 || state == kStateOff || files_ == nullptr) return;
  const std::uint16_t s = view.scale;
  if (s > MapLevelTable::FromFiles(files_).RoadScaleLimit()) return;
  if (files_->levelCount == 0 || files_->levelCount > kMaxLevels) return;
  for (std::uint32_t level = 0; level < kMaxLevels; ++level) {
    if (s >= kLevelBelow[level]) break;
    if (level == 5 && files_->levelCount <= 5) break;
    levels.push_back(static_cast<std::uint8_t>(level));
    maxScale = static_cast<std::uint16_t>(kLevelBelow[level] - 1);
  }
  if (!levels.empty()) minScale = s;
}

int MapQueryProvider3::QueryType1(const IntRect& rect, const LayerViewParams& view, std::uint16_t level,
                                  LayerQueryOutput* output) {
  ScopedLock hold(lock_.get());
  if (state == kStateOff) return kQueryOff;
  if (cache_ == nullptr || files_ == nullptr || !files_->IsUsable() || output == nullptr) return kQueryFinished;
  LevelList levels;
  std::uint16_t minScale = 0, maxScale = 0;
  GetLevels(1, view, minScale, maxScale, levels);
  if (std::find(levels.begin(), levels.end(), level) == levels.end()) return kQueryFinished;

  // unitsPerPixel counts as part of the view because the run builder works with it; a result
  // prepared for another value must not be reused.
  const bool sameView = rect == rect_ && view.scale == view_.scale && view.unitsPerPixel == view_.unitsPerPixel &&
                        level == level_;
  if (state != kStateIdle && !sameView) CancelLocked();
  if (state == kStateIdle) {
    level_ = level;
    view_ = view;
    // The searches' page deliveries run under the provider's lock, like its own operations.
    BeginWork(rect, lock_.get());
  }
  // Runs on every query. While a search or load is pending, the default case returns at once, so
  // nothing is started twice.
  RunSteps();
  if (state != kStateReady) return state;

  // A block that fills the output ends only its own decoding; a shorter line of a later block may
  // still fit.
  for (const BlockParts& p : parts_) DecodeBlock(p, *output);
  EndDelivery();
  return kQueryFinished;
}

bool MapQueryProvider3::RunSteps() {
  if (state == kStateOff) {
    state = kStateOffCompleted;
    return false;
  }
  for (;;) {
    switch (step_) {
      case kStepStart: {
        refs_.clear();
        const int r = search_.StartInRect(level_, rect_, &refs_, kSearchDone, Listener());
        if (r != 0) {
          step_ = kStepSearching;
          return false;
        }
        step_ = kStepLookups;
        break;
      }
      case kStepLookups: {
        // This step is entered again after each lookup that had to wait. Setting up the arrays a
        // second time would lose the locators found so far.
        if (!lookupsStarted_) {
          ids_.clear();
          for (const BlockRef& ref : refs_) ids_.push_back(ref.blockId);
          // Sized in full before the first lookup, because lookups get pointers to the elements
          // and later growth could move them.
          locators_.assign(ids_.size(), ObjectLocator());
          found_.assign(ids_.size(), 0);
          nextLookup_ = 0;
          lookupsStarted_ = true;
        }
        while (nextLookup_ < ids_.size()) {
          const int r = lookup_.Start(ids_[nextLookup_], &locators_[nextLookup_], &found_[nextLookup_], kLookupDone,
                                      Listener());
          if (r != 0) {
            step_ = kStepLookupWaiting;
            return false;
          }
          ++nextLookup_;
        }
        step_ = kStepLoad;
        break;
      }
      case kStepLoad: {
        entries_.clear();
        parts_.clear();
        for (std::size_t i = 0; i < refs_.size(); ++i) {
          // Indexes are kept instead of pointers because entries_ grows in this loop. A first
          // block with names takes entries 0, 1 and 2, so the next starts at 3; without names the
          // next starts at 2.
          BlockParts p{static_cast<int>(entries_.size()), static_cast<int>(entries_.size() + 1), -1};
          entries_.emplace_back(refs_[i].geometryKey);
          entries_.emplace_back(refs_[i].attributeKey);
          // A block that the object index does not know is drawn without labels.
          if (found_[i] != 0 && locators_[i].partC.storedSize != 0) {
            p.names = static_cast<int>(entries_.size());
            entries_.emplace_back(locators_[i].partC);
          }
          parts_.push_back(p);
        }
        return LoadEntries();
      }
      case kStepReady:
        state = kStateReady;
        return true;
      default:  // waiting for a search, a lookup or the blocks
        return false;
    }
  }
}

// A completion counts only if the step is waiting for that very search. A lookup that waited left
// the loop before its increment, so it is counted here: with nextLookup_ at 1, the loop goes on
// with 2.
bool MapQueryProvider3::OnSearchDone(std::uintptr_t what) {
  if (what == kSearchDone && step_ == kStepSearching) {
    step_ = kStepLookups;
  } else if (what == kLookupDone && step_ == kStepLookupWaiting) {
    ++nextLookup_;
    step_ = kStepLookups;
  } else {
    return false;
  }
  return RunSteps();
}

// Geometry and attributes are both required, names are optional. Element j of the geometry goes
// with attribute entry j and name element j.
void MapQueryProvider3::DecodeBlock(const BlockParts& parts, LayerQueryOutput& output) {
  const std::uint8_t* geometry = entries_[static_cast<std::size_t>(parts.geometry)].data;
  const std::uint8_t* attributes = entries_[static_cast<std::size_t>(parts.attributes)].data;
  if (geometry == nullptr || attributes == nullptr) return;
  const MapBlock block(geometry, cache_->GetDataSize(geometry));
  const MapAttributePart attributePart(attributes, cache_->GetDataSize(attributes));
  if (!block.IsValid() || !attributePart.IsValid()) return;
  const std::uint8_t* names = parts.names >= 0 ? entries_[static_cast<std::size_t>(parts.names)].data : nullptr;
  const std::uint32_t namesSize = names != nullptr ? cache_->GetDataSize(names) : 0;

  FeatureRunBuilder builder(output.points, output.features, rect_, view_.unitsPerPixel);
  std::vector<MapPoint> points;
  for (std::uint32_t j = 0; j < block.Head().elementCount; ++j) {
    const MapElement element = block.GetElementView(j);
    const std::optional<MapAttributeEntry> entry = attributePart.GetEntry(j);
    if (!element.IsValid() || !entry) continue;
    const std::uint8_t kind = element.Kind() != 0 ? element.Kind() : entry->KindForKindZero();
    // Nodes are shared only among the polylines of one element, so no point index of the previous
    // element may remain.
    nodeMap_.fill(-1);
    ElementLabel label(names, namesSize, j, kind, output.labels);
    const bool cullFirst = element.PolylineCount() > 1;
    MapPolyline polyline;
    for (std::uint32_t k = 0; k < element.PolylineCount(); ++k) {
      // Each further polyline is located from the one before it, so polyline must be updated even
      // when the rest of the pass is skipped.
      polyline = k == 0 ? element.GetPayload(nullptr) : element.GetPayload(&polyline);
      if (polyline.Data() == nullptr) break;
      if (output.features.GetCount() >= output.features.GetCapacity()) return;
      if (!block.GetPolylinePoints(polyline, entry->firstNode, entry->lastNode, points)) continue;

      // A long element is passed over at once when no point of it can reach the view: all its
      // points lie within its length of its first point.
      if (k == 0 && (cullFirst || polyline.DeltaCount() > 1)) {
        // The edges are computed in 64 bits and then clamped: with x at -2147483000 and r at 1000,
        // the left edge would fall below INT32_MIN.
        const std::int64_t r = MetersToMapUnits(entry->Length(), points[0].y);
        const IntRect reach(static_cast<int>(std::max<std::int64_t>(points[0].x - r, INT32_MIN)),
                            static_cast<int>(std::min<std::int64_t>(points[0].y + r, INT32_MAX)),
                            static_cast<int>(std::min<std::int64_t>(points[0].x + r, INT32_MAX)),
                            static_cast<int>(std::max<std::int64_t>(points[0].y - r, INT32_MIN)));
        if (!reach.Intersects(rect_)) continue;
      }

      std::uint8_t firstNode = entry->firstNode, lastNode = entry->lastNode;
      if (polyline.SwapsNodes()) std::swap(firstNode, lastNode);
      const std::uint32_t savedPoints = output.points.GetCount();
      const std::uint32_t savedFeatures = output.features.GetCount();
      // If an earlier polyline already stored the start node, its point index is passed on so that
      // both lines use one point; -1 means there is none yet.
      builder.Start(points[0], polyline.FirstIsNode() ? nodeMap_[firstNode] : -1);

      MapFeature prototype;
      prototype.kind = kind;
      prototype.SetBit1(entry->ElementFlag());
      prototype.lineAttribute = polyline.LineAttribute();
      bool full = false;
      for (std::size_t i = 1; i < points.size() && !full; ++i) {
        MapFeature* opened = nullptr;
        const FeatureRunBuilder::Step step = builder.Next(points[i], prototype, &opened);
        if (step == FeatureRunBuilder::Step::kFull) full = true;
        if (opened != nullptr) label.Apply(*opened, polyline);
      }
      if (full) {
        // Nothing of a line that does not fit stays; node points stored for it go with it.
        output.points.RollBack(savedPoints);
        output.features.RollBack(savedFeatures);
        return;
      }
      // The map is filled only after the test for a full output, so it never takes an index that
      // was rolled back.
      if (polyline.FirstIsNode() && nodeMap_[firstNode] < 0) nodeMap_[firstNode] = builder.StartIndex();
      // When the builder did not keep the last point, PreviousIndex belongs to a different point,
      // and later polylines would be joined at the wrong place.
      const bool lastKept = builder.Previous() == points.back();
      if (polyline.LastIsNode() && lastKept && nodeMap_[lastNode] < 0) nodeMap_[lastNode] = builder.PreviousIndex();
    }
  }
}
