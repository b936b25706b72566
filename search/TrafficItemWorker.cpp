/*
 * Turns the traffic messages inside a map rectangle into map items and hands them to a listener.
 * Search calls Collect under the worker's lock, copies the list and reports the copy once the lock
 * is left. Collect walks the message store under the guidance and store locks, taken in that
 * order, and uses the event catalog to choose each message's icon and the scales it shows at.
 */
#include "search/TrafficItemWorker.h"

#include "engine/LockFactory.h"
#include "engine/ScopedLock.h"
#include "engine/TtiEventCatalog.h"
#include "guidance/GuidanceInfo.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageStore.h"

TrafficItemWorker::TrafficItemWorker(LockFactory* locks, GuidanceInfo* guidance, TtiEventCatalog* eventTypes)
    : locks_(locks), guidance_(guidance), eventTypes_(eventTypes) {}

TrafficItemWorker::~TrafficItemWorker() { Shutdown(); }

bool TrafficItemWorker::Init() {
  if (locks_ != nullptr) lock_.reset(locks_->CreateLock());
  initialised_ = true;
  return true;
}

void TrafficItemWorker::Shutdown() {
  initialised_ = false;
  lock_.reset();
}

// A cheap early test: if no event type covers the scale, both ends included, the store need not be
// locked or read. Each message is still checked against its own type later.
bool TrafficItemWorker::IsScaleShown(std::uint16_t scale) const {
  if (eventTypes_ == nullptr) return false;
  const std::int32_t count = eventTypes_->GetCount();
  for (std::int32_t i = 0; i < count; ++i) {
    const TtiEventTypeInfo* type = eventTypes_->GetEventTypeAt(i);
    if (type != nullptr && type->GetZoomMin() <= scale && scale <= type->GetZoomMax()) return true;
  }
  return false;
}

bool TrafficItemWorker::Search(const IntRect& rect, MapItemScale scale, MapItemListener* listener) {
  DynMapItemArray found;
  {
    ScopedLock hold(lock_.get());
    // On failure the listener is not called at all; an empty but successful search does call it,
    // with kNothingFound.
    if (!Collect(rect, scale)) return false;
    found = items_;
  }
  // Told with the worker's lock left, on the caller's thread.
  if (listener != nullptr) {
    listener->OnResults(this, found, found.empty() ? MapItemListener::kNothingFound : MapItemListener::kItems);
  }
  return true;
}

// Expects the worker's lock to be held, as it rebuilds the shared items_.
bool TrafficItemWorker::Collect(const IntRect& rect, MapItemScale scale) {
  if (!initialised_ || guidance_ == nullptr || eventTypes_ == nullptr) return false;
  items_.clear();
  if (!IsScaleShown(scale.metresPerPixel)) return false;
  {
    ScopedLock snapshot(guidance_->lock);
    TrafficMessageStore* store = guidance_->trafficStore;
    if (store == nullptr) return false;
    // Held through both passes, because located has only pointers to the store's messages.
    ScopedLock storeLock(store->GetLockable());
    TrafficMessageList located;
    store->GetMessagesWithDetail(located);
    // Messages on the route first, then the others.
    for (int pass = 0; pass < 2; ++pass) {
      for (const TrafficMessage* message : located) {
        const TrafficMessageDetail* detail = message->detail.get();
        if (detail == nullptr || detail->position == nullptr) continue;
        const bool onRoute = detail->onRoute != 0;
        if (onRoute != (pass == 0)) continue;
        if (!rect.ContainsPoint(detail->position->x, detail->position->y)) continue;
        const TtiEventTypeInfo* type = nullptr;
        std::int32_t iconClass = -1;
        // Takes the first event with an icon of 0 or more and keeps its type for the scale check
        // and the item's detail. Icon 0 ends the search too but yields no item: icons -1, 0, 5
        // drop the message, while -1, 5 give 5.
        for (int e = 0; e < message->events.GetSize() && iconClass < 0; ++e) {
          type = eventTypes_->FindEventType(message->events[e].code);
          iconClass = type != nullptr ? type->GetBitmap(onRoute) : -1;
        }
        if (iconClass <= 0 || type == nullptr) continue;
        if (scale.metresPerPixel < type->GetZoomMin() || scale.metresPerPixel > type->GetZoomMax()) continue;
        DynMapItem item;
        item.kind = DynMapItem::kTrafficMessage;
        item.iconId = iconClass;
        item.destination.SetName(message->GetText() != nullptr ? message->GetText() : message->name);
        item.destination.countryCode = static_cast<std::int16_t>(message->group);
        // y is stored as latitude and x as longitude, unconverted; the geocode type below marks
        // them as map units.
        item.destination.latitude = detail->position->y;
        item.destination.longitude = detail->position->x;
        item.destination.geocodeType = 1;  // map units
        item.destination.SetStreet(detail->startRoad);
        item.destination.poiSearchType = DestinationRecord::kSearchNearVehicle;
        item.SetTrafficMessage(*message);
        item.SetDetail(*type);
        items_.push_back(std::move(item));
      }
    }
  }
  return true;
}
