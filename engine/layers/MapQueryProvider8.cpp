/*
 * Draws a small set of items that callers place through the Editor, with no index search or
 * loading, so a query delivers at once. Edits mark pass 8 as changed, and QueryType8 clears the
 * mark before it copies the visible items. lock_ guards items_ and count_. Visibility expects it
 * to be held and takes the catalogue's lock inside it, so the order is lock_ first, then the
 * catalogue.
 */
#include "engine/layers/MapQueryProvider8.h"

#include "engine/LayerQueryOutput.h"
#include "engine/LockFactory.h"
#include "engine/PoiTypeCatalog.h"
#include "engine/ScopedLock.h"
#include "engine/layers/ScaleVisibility.h"

MapQueryProvider8::MapQueryProvider8(LockFactory* lockFactory, PoiTypeCatalog* catalog)
    : lockFactory_(lockFactory), catalog_(catalog) {
  // Edits may come before the first activation and after a deactivation: the lock lives as long
  // as the provider.
  if (lockFactory_ != nullptr) lock_.reset(lockFactory_->CreateLock());
}

MapQueryProvider8::~MapQueryProvider8() = default;

void MapQueryProvider8::Activate() {
  ScopedLock hold(lock_.get());
  MapQueryProvider::Activate();
}

// The items are dropped here and not in Activate, so those added while the provider is off are
// kept for the next activation.
void MapQueryProvider8::Deactivate() {
  ScopedLock hold(lock_.get());
  count_ = 0;
  MapQueryProvider::Deactivate();
}

bool MapQueryProvider8::Visibility(std::uint16_t scale, std::uint16_t& minScale, std::uint16_t& maxScale,
                                   std::array<bool, kCapacity>* shown) {
  ScaleVisibility visibility(scale, 1, kScaleUnbounded);
  catalog_->Lock();
  for (std::uint32_t i = 0; i < count_; ++i) {
    // An item whose type the catalogue does not know is hidden and has no effect on the scale
    // range. shown runs parallel to items_, so the lock must stay held until the caller has used
    // it.
    const PoiTypeInfo* type = catalog_->FindByCode(items_[i].key, items_[i].secondKey);
    const bool visible = type != nullptr && visibility.Add(type->GetZoomMin(), type->GetZoomMax());
    if (shown != nullptr) (*shown)[i] = visible;
  }
  catalog_->Unlock();
  visibility.GetRange(minScale, maxScale);
  return visibility.AnyVisible();
}

void MapQueryProvider8::GetLevels(int passType, const LayerViewParams& view, std::uint16_t& minScale,
                                  std::uint16_t& maxScale, LevelList& levels) {
  minScale = 0;
  maxScale = 0;
  levels.clear();
  if (passType != 8 || state == kStateOff || catalog_ == nullptr) return;
  ScopedLock hold(lock_.get());
  levels.push_back(Visibility(view.scale, minScale, maxScale, nullptr) ? 0 : kNoLevel);
}

int MapQueryProvider8::QueryType8(const IntRect& rect, const LayerViewParams& view, std::uint16_t level,
                                  LayerQueryOutput* output) {
  ScopedLock hold(lock_.get());
  SetChanged(8, false);
  if (state == kStateOff) return kQueryOff;
  if (catalog_ == nullptr || level != 0 || state != kStateIdle || output == nullptr) return kQueryFinished;
  std::array<bool, kCapacity> shown{};
  std::uint16_t minScale = 0, maxScale = 0;
  if (!Visibility(view.scale, minScale, maxScale, &shown)) return kQueryFinished;
  for (std::uint32_t i = 0; i < count_; ++i) {
    // An item whose own type is not shown at this scale stays off the map.
    if (!shown[i] || !rect.ContainsPoint(items_[i].x, items_[i].y)) continue;
    // When the output is full, the items copied so far stay and the query still counts as
    // finished.
    MapItem* slot = output->items.Next();
    if (slot == nullptr) break;
    *slot = items_[i];
  }
  return kQueryFinished;
}

// Lets a caller group several edits. The edit methods take the same lock again, so such grouping
// relies on a lock that its own thread can re-enter.
void MapQueryProvider8::Editor::Lock() {
  if (owner_->lock_ != nullptr) owner_->lock_->Lock();
}

void MapQueryProvider8::Editor::Unlock() {
  if (owner_->lock_ != nullptr) owner_->lock_->Unlock();
}

// Items are appended, so they are drawn in the order they were added. Beyond kCapacity a further
// item is not stored; the result is -1 either way.
int MapQueryProvider8::Editor::AddItem(const MapItem& item) {
  ScopedLock hold(owner_->lock_.get());
  if (owner_->count_ < kCapacity) owner_->items_[owner_->count_++] = item;
  owner_->SetChanged(8, true);
  return -1;
}

void MapQueryProvider8::Editor::RemoveAll() {
  ScopedLock hold(owner_->lock_.get());
  owner_->count_ = 0;
  owner_->SetChanged(8, true);
}

// Removes every item with the key, whatever its secondKey, and keeps the order of the rest. Going
// backwards, the items moved down have already been checked: from keys 7, 9, 7, removing 7 drops
// index 2, then index 0, and leaves 9 at index 0.
void MapQueryProvider8::Editor::RemoveByKey(std::uint32_t key) {
  ScopedLock hold(owner_->lock_.get());
  bool removed = false;
  for (std::uint32_t i = owner_->count_; i-- > 0;) {
    if (owner_->items_[i].key != key) continue;
    for (std::uint32_t k = i; k + 1 < owner_->count_; ++k) owner_->items_[k] = owner_->items_[k + 1];
    --owner_->count_;
    removed = true;
  }
  if (removed) owner_->SetChanged(8, true);
}
