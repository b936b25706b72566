/*
 * Turns the messages of the snapshot's traffic store into symbol items for pass 16. Activate
 * creates the provider's lock, SetGuidanceInfo attaches the provider to a snapshot, and Update
 * raises the changed mark that a query clears. The query walks the store in one go and writes
 * straight into the output, while the catalogue decides symbol and scale range.
 */
#include "navengine/MapQueryProvider6.h"

#include "engine/LayerQueryOutput.h"
#include "engine/LockFactory.h"
#include "engine/ScopedLock.h"
#include "engine/TtiEventCatalog.h"
#include "engine/layers/ScaleVisibility.h"
#include "guidance/GuidanceChangeSet.h"
#include "guidance/GuidanceInfo.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageStore.h"

MapQueryProvider6::MapQueryProvider6(LockFactory* lockFactory, TtiEventCatalog* catalog)
    : lockFactory_(lockFactory), catalog_(catalog) {}

MapQueryProvider6::~MapQueryProvider6() { SetGuidanceInfo(nullptr); }

// Both listener calls are made without lock_ held, because the snapshot's lock must come before
// it. Setting the same snapshot again does nothing, so the listener is not added twice.
void MapQueryProvider6::SetGuidanceInfo(GuidanceInfo* guidance) {
  if (guidance_ == guidance) return;
  if (guidance_ != nullptr) guidance_->RemoveListener(&guidanceEvents_);
  {
    ScopedLock hold(lock_.get());
    guidance_ = guidance;
    SetChanged(16, true);
  }
  if (guidance_ != nullptr) guidance_->AddListener(&guidanceEvents_);
}

void MapQueryProvider6::Activate() {
  if (state == kStateIdle) return;
  if (lock_ == nullptr && lockFactory_ != nullptr) lock_.reset(lockFactory_->CreateLock());
  rect_ = IntRect();
  MapQueryProvider::Activate();
}

void MapQueryProvider6::Deactivate() {
  GuidanceInfo* guidance = guidance_;
  // The snapshot's lock first, as its listener calls take it.
  ScopedLock holdSnapshot(guidance != nullptr ? guidance->lock : nullptr);
  if (guidance != nullptr) guidance->RemoveListener(&guidanceEvents_);
  {
    ScopedLock hold(lock_.get());
    guidance_ = nullptr;
    rect_ = IntRect();
    state = kStateOff;
  }
  // Freed only after the inner block has released it; the next Activate creates a new one.
  lock_.reset();
}

void MapQueryProvider6::GuidanceEvents::Update(GuidanceInfo* source, GuidanceChangeSet* changes) {
  ScopedLock hold(owner_->lock_.get());
  if (source == nullptr && changes == nullptr) {
    // The snapshot is going away.
    owner_->guidance_ = nullptr;
    return;
  }
  if (changes != nullptr && changes->trafficStoreValue != 0) owner_->SetChanged(16, true);
}

// Turns counter-clockwise from east into clockwise from north: 0 gives 90, 90 gives 0, and 180
// gives -90, which wraps to 270. A direction of 450 gives 360, not 0.
std::int16_t MapQueryProvider6::SymbolHeading(int direction) {
  if (direction < 0) return -1;
  int h = 90 - direction;
  if (h < 0) h = h % 360 + 360;
  if (h > 360) h %= 360;
  return static_cast<std::int16_t>(h);
}

bool MapQueryProvider6::Visibility(std::uint16_t scale, std::uint16_t& minScale, std::uint16_t& maxScale) {
  ScaleVisibility visibility(scale, 1, kScaleUnbounded);
  // By position, each look-up under the catalogue's lock: the catalogue's one walk takes no lock
  // and other threads use it too, so this worker must not walk it.
  const std::int32_t count = catalog_->GetCount();
  for (std::int32_t i = 0; i < count; ++i) {
    const TtiEventTypeInfo* type = catalog_->GetEventTypeAt(i);
    if (type != nullptr) visibility.Add(type->GetZoomMin(), type->GetZoomMax());
  }
  visibility.GetRange(minScale, maxScale);
  return visibility.AnyVisible();
}

void MapQueryProvider6::GetLevels(int passType, const LayerViewParams& view, std::uint16_t& minScale,
                                  std::uint16_t& maxScale, LevelList& levels) {
  minScale = 0;
  maxScale = 0;
  levels.clear();
  if (passType != 16 || state == kStateOff || catalog_ == nullptr) return;
  levels.push_back(static_cast<std::uint8_t>(kLevelCode));
  // The answer is not used here: the level is listed even when no type shows at this scale, and
  // QueryType16 makes the check again.
  Visibility(view.scale, minScale, maxScale);
}

int MapQueryProvider6::QueryType16(const IntRect& rect, const LayerViewParams& view, std::uint16_t level,
                                   LayerQueryOutput* output) {
  GuidanceInfo* guidance = guidance_;
  if (level != kLevelCode || guidance == nullptr || output == nullptr) return kQueryFinished;
  ScopedLock holdSnapshot(guidance->lock);
  TrafficMessageStore* store = guidance->trafficStore;
  if (store == nullptr) return kQueryFinished;
  ScopedLock holdStore(store->GetLockable());
  ScopedLock hold(lock_.get());
  // Cleared with the snapshot's lock held. Updates arrive under that lock, so one that follows
  // this query sets the mark again and is not lost.
  SetChanged(16, false);
  if (state == kStateOff) return kQueryOff;
  if (state != kStateIdle) {
    // When the state is not idle, an unchanged rectangle only returns it to idle and finishes
    // without items; a different one goes on as a new query.
    if (rect != rect_) state = kStateIdle;
    if (state != kStateIdle) {
      state = kStateIdle;
      return kQueryFinished;
    }
  }
  scale_ = view.scale;
  rect_ = rect;
  std::uint16_t minScale = 0, maxScale = 0;
  if (catalog_ == nullptr || !Visibility(scale_, minScale, maxScale)) return kQueryFinished;

  TrafficMessageMap& messages = store->messages;
  if (!messages.BeginIteration()) return kQueryFinished;
  bool more = true;
  while (more) {
    std::int32_t id = 0;
    TrafficMessage* message = nullptr;
    // The result tells whether another message follows, so the last message is still handled in
    // the pass where it turns false.
    more = messages.GetNext(id, message);
    if (message == nullptr || message->detail == nullptr || message->detail->position == nullptr) continue;
    const TrafficMessageDetail& location = *message->detail;
    const MapPoint& at = *location.position;
    if (!rect_.ContainsPoint(at.x, at.y)) continue;
    // Checked before Next() so that a full list ends the query with the items gathered so far.
    if (output->trafficItems.GetCount() >= output->trafficItems.GetCapacity()) return kQueryFinished;
    // The first event whose type has a symbol form for this message decides.
    const TtiEventTypeInfo* type = nullptr;
    std::int32_t code = 0;
    std::int32_t display = -1;
    for (int e = 0; e < message->events.GetSize(); ++e) {
      const TtiEventTypeInfo* candidate = catalog_->FindEventType(message->events[e].code);
      if (candidate == nullptr) continue;
      display = candidate->GetBitmap(location.onRoute != 0);
      // A negative form moves on to the next event, but 0 ends the search and hides the message:
      // with forms -1, 0, 5 the second event decides and nothing is drawn.
      if (display < 0) continue;
      type = candidate;
      code = message->events[e].code;
      break;
    }
    if (type == nullptr || display == 0 || code == 0) continue;
    // Both limits are inclusive, and only the deciding event's type counts; a later event that is
    // visible at this scale does not bring the message back.
    if (scale_ < type->GetZoomMin() || scale_ > type->GetZoomMax()) continue;
    TrafficItem* item = output->trafficItems.Next();
    item->heading = SymbolHeading(location.heading);
    item->flag = location.onRoute;
    item->x = at.x;
    item->y = at.y;
    item->eventCode = static_cast<std::uint32_t>(code);
  }
  return kQueryFinished;
}
