/*
 * Delivers the points of interest in a rectangle, ordered by the draw level of their categories.
 * QueryType8 first asks Visibility whether any catalogue type shows at the scale, then starts the
 * cursor, whose keys go to LoadFound either at once or through OnSearchDone. When the state is
 * ready, Decode filters the loaded blocks into map items. A rectangle with nothing to show is
 * remembered as the empty state and answered as finished without a search.
 */
#include "engine/layers/MapQueryProvider5.h"

#include <algorithm>

#include "engine/LayerQueryOutput.h"
#include "engine/LockFactory.h"
#include "engine/PoiTypeCatalog.h"
#include "engine/ScopedLock.h"
#include "engine/layers/ScaleVisibility.h"
#include "engine/map/BlockCache.h"
#include "engine/map/MapFileEntry.h"
#include "engine/map/PoiRecordReader.h"

namespace {

constexpr std::uintptr_t kCursorDone = 1;
constexpr std::uint32_t kLastDrawLevel = 255;


// Holds the catalogue, so that a reload cannot delete a type while it is read.
class CatalogHold {
 public:
  // The catalogue must not be null here; GetLevels and QueryType8 test it before they reach a
  // hold.
  explicit CatalogHold(PoiTypeCatalog* catalog) : catalog_(catalog) { catalog_->Lock(); }
  ~CatalogHold() { catalog_->Unlock(); }
  CatalogHold(const CatalogHold&) = delete;
  CatalogHold& operator=(const CatalogHold&) = delete;

 private:
  PoiTypeCatalog* catalog_;
};

}  // namespace

MapQueryProvider5::MapQueryProvider5(PoiTypeCatalog* catalog) : IndexedBlockLayer({&cursor_}), catalog_(catalog) {}

// The state test keeps a provider that is already off from being deactivated again. Within a
// destructor the call reaches this class's own Deactivate, so cursorLock_ is released too.
MapQueryProvider5::~MapQueryProvider5() {
  if (state != kStateOff) Deactivate();
}

// Does nothing on an active provider, since replacing the locks would destroy them while a query
// or a delivery may hold them.
void MapQueryProvider5::Activate() {
  if (state != kStateOff && state != kStateOffCompleted) return;
  if (lockFactory_ != nullptr) {
    lock_.reset(lockFactory_->CreateLock());
    loaderLock_.reset(lockFactory_->CreateLock());
    cursorLock_.reset(lockFactory_->CreateLock());
  }
  rect_ = IntRect();
  step_ = kStepStart;
  MapQueryProvider::Activate();
}

// The lock goes last because BeginWork was given a plain pointer to it, which the work may use
// until the base has shut down.
void MapQueryProvider5::Deactivate() {
  IndexedBlockLayer::Deactivate();
  cursorLock_.reset();
}

void MapQueryProvider5::CancelLocked() {
  if (state == kStateOff || state == kStateOffCompleted || state == kStateIdle) return;
  WithdrawWork();
}

// Also reports the scale range over which the answer stays the same. Scale 80 gives false with a
// range from 51 up, so nothing changes until the scale is back at 50 or below.
bool MapQueryProvider5::Visibility(std::uint16_t scale, std::uint16_t& minScale, std::uint16_t& maxScale) {
  if (scale > kMaxScale) {
    minScale = kMaxScale + 1;
    maxScale = kScaleUnbounded;
    return false;
  }
  ScaleVisibility visibility(scale, 1, kMaxScale);
  {
    CatalogHold hold(catalog_);
    const std::int32_t count = catalog_->GetCount();
    for (std::int32_t i = 0; i < count; ++i) {
      const PoiTypeInfo* type = catalog_->GetTypeAt(i);
      if (type != nullptr) visibility.Add(type->GetZoomMin(), type->GetZoomMax());
    }
  }
  visibility.GetRange(minScale, maxScale);
  return visibility.AnyVisible();
}

void MapQueryProvider5::GetLevels(int passType, const LayerViewParams& view, std::uint16_t& minScale,
                                  std::uint16_t& maxScale, LevelList& levels) {
  minScale = 0;
  maxScale = 0;
  levels.clear();
  if (passType != 8 || state == kStateOff || catalog_ == nullptr) return;
  // An invisible result is listed too, as kNoLevel, so that the caller still gets the scale range
  // it holds for.
  levels.push_back(Visibility(view.scale, minScale, maxScale) ? static_cast<std::uint8_t>(kLevelCode) : kNoLevel);
}

int MapQueryProvider5::QueryType8(const IntRect& rect, const LayerViewParams& view, std::uint16_t level,
                                  LayerQueryOutput* output) {
  ScopedLock hold(lock_.get());
  SetChanged(8, false);
  if (state == kStateOff || state == kStateOffCompleted) return kQueryOff;
  if (cache_ == nullptr || files_ == nullptr || !files_->IsUsable() || level != kLevelCode || output == nullptr ||
      catalog_ == nullptr) {
    return kQueryFinished;
  }
  if (state != kStateIdle && rect != rect_) CancelLocked();
  if (state == kStateIdle) {
    std::uint16_t minScale = 0, maxScale = 0;
    if (!Visibility(view.scale, minScale, maxScale)) {
      // Kept until the view moves: nothing to draw for this rectangle.
      rect_ = rect;
      state = kStateEmpty;
      return kQueryFinished;
    }
    scale_ = view.scale;
    BeginWork(rect, cursorLock_.get());
  }
  // Only the first query of a piece of work starts the cursor; later ones find another step. Zero
  // means that keys_ is already complete, so loading begins without waiting for OnSearchDone.
  if (state == kStateLoading && step_ == kStepStart) {
    if (cursor_.Start(rect_, &keys_, kCursorDone, Listener()) != 0) {
      step_ = kStepSearching;
    } else {
      LoadFound(keys_);
    }
  }
  if (state != kStateReady) return state == kStateEmpty ? kQueryFinished : state.load();

  Decode(*output);
  EndDelivery();
  return kQueryFinished;
}

bool MapQueryProvider5::OnSearchDone(std::uintptr_t what) {
  return what == kCursorDone && step_ == kStepSearching && LoadFound(keys_);
}

void MapQueryProvider5::Decode(LayerQueryOutput& output) {
  std::vector<PoiBlock> blocks;
  for (const BlockLoadEntry& e : entries_) {
    if (e.data == nullptr) continue;
    const PoiBlock block(e.data, cache_->GetDataSize(e.data));
    if (block.IsValid()) blocks.push_back(block);
  }
  // One hold spans all passes: if draw levels changed between two passes, a category could be
  // drawn twice or not at all.
  CatalogHold hold(catalog_);
  // One pass per draw level, lowest first; each pass finds the next level that occurs.
  std::uint32_t level = 0;
  // With draw levels 3 and 7 the passes run at 0, 3, 7 and 255. The first and last draw nothing
  // here, and next stays at 255 once no higher level is found, which ends the loop.
  for (;;) {
    std::uint32_t next = kLastDrawLevel;
    for (const PoiBlock& block : blocks) {
      std::uint32_t first = 0;
      for (std::uint32_t c = 0; c < block.CategoryCount(); ++c) {
        const std::uint32_t count = block.CategoryRecordCount(c);
        const std::uint32_t from = first;
        // Advanced before any category is skipped, because records are numbered across the whole
        // block: with counts 4, 2 and 5, the third category starts at record 6.
        first += count;
        const std::uint32_t code = block.CategoryCode(c);
        const PoiTypeInfo* type = catalog_->FindByCode(MapItem::kPoiKeyBase + code, 0);
        if (type == nullptr) continue;
        const std::uint32_t drawLevel = type->GetPriority();
        if (drawLevel < level) continue;
        if (drawLevel > level) {
          next = std::min(next, drawLevel);
          continue;
        }
        if (scale_ < type->GetZoomMin() || scale_ > type->GetZoomMax()) continue;
        for (std::uint32_t r = from; r < from + count; ++r) {
          const std::uint8_t* record = block.GetRecord(r);
          if (record == nullptr || record + 6 > block.Data() + block.Size()) continue;
          if ((record[0] & PoiRecordReader::kFlagHidden) != 0) continue;
          PoiRecordReader reader;
          reader.SetRecord(record, block);
          const std::int32_t x = reader.GetX(), y = reader.GetY();
          if (!rect_.ContainsPoint(x, y)) continue;
          MapItem* item = output.items.Next();
          // A full output ends all passes. Since low draw levels come first, the items left out
          // are those of the current and higher levels.
          if (item == nullptr) return;
          item->label = -1;  // the render engine labels POIs from the catalogue
          item->key = MapItem::kPoiKeyBase + code;
          item->secondKey = 0;
          item->x = x;
          item->y = y;
        }
      }
    }
    if (level == kLastDrawLevel) return;
    level = next;
  }
}
