/*
 * Splits the work in two halves joined by the user-interface queue: Update decides under the
 * snapshot's lock and merely posts, and the posted call later runs RequestReroute, which reads
 * manager and message id afresh. The remembered snapshot, the update count and the pending flag
 * are atomics, as they are used outside that lock. Marks on each message's detail keep an
 * unchanged message from asking again at every check.
 */
#include "navengine/TrafficOnRouteCheck.h"

#include "engine/MapPoint.h"
#include "engine/ScopedLock.h"
#include "guidance/GuidanceInfo.h"
#include "routing/RouteOptions.h"
#include "routing/request/RouteRequestManager.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/model/TrafficMessageStore.h"
#include "traffic/sources/MakeRectAroundPoint.h"

TrafficOnRouteCheck::~TrafficOnRouteCheck() {
  if (uiCalls_ != nullptr) uiCalls_->CancelCalls(this);
}

void TrafficOnRouteCheck::Attach(GuidanceInfo* guidance) {
  if (guidance == nullptr) return;
  guidance_.store(guidance);
  guidance->AddListener(this);
}

void TrafficOnRouteCheck::Detach(GuidanceInfo* guidance) {
  if (guidance == nullptr) return;
  // Only the remembered snapshot is forgotten; detaching another one just ends the listening
  // there.
  if (guidance_.load() == guidance) guidance_.store(nullptr);
  guidance->RemoveListener(this);
}

void TrafficOnRouteCheck::Update(GuidanceInfo* guidance, GuidanceChangeSet*) {
  // fetch_add gives the count before the increment, so counts 0, 20, 40 pass. An update that fails
  // a later condition has still used its turn, and the next attempt comes 20 updates on.
  const std::uint32_t count = updateCount_.fetch_add(1);
  if (count % kUpdatesPerCheck != 0 || guidance == nullptr) return;
  ScopedLock hold(guidance->lock);
  TrafficMessageStore* store = guidance->trafficStore;
  if (store == nullptr) return;
  const RouteRequestManager* manager = guidance->lastSuccessfulRequest;
  if (manager == nullptr) return;
  const RouteOptions& options = manager->GetOptions();
  if (!options.useTrafficInfo) return;
  if (!options.IsMotorVehicle() && !options.useTrafficInfoIfPedestrianOrCyclist) return;
  if (options.trafficJamAvoidanceMode != 0) return;

  bool flag = false;
  // An unknown remaining distance (-1) cannot place the next message ahead.
  if (guidance->remainingDistance >= 0 &&
      store->IsNextMessageWithin(static_cast<std::uint32_t>(guidance->remainingDistance))) {
    MapPoint at;
    if (guidance->position.latitudeValid != 0 && guidance->position.longitudeValid != 0) {
      at = MapPoint(guidance->position.mercatorX, guidance->position.mercatorY);
    }
    // A negative radius is taken as 0, because the unsigned cast below would turn it into an
    // enormous one.
    const std::int32_t radius = options.dynamicRoutingRadius > 0 ? options.dynamicRoutingRadius : 0;
    TrafficMessageList around;
    store->FindInRect(MakeRectAroundPoint(at, static_cast<std::uint32_t>(radius)), around);
    // The next relevant message may lie outside the rectangle, so it is added by hand. If it is in
    // the list twice, the second visit finds its marks already handled and changes nothing.
    if (store->nextRelevant != nullptr) around.push_back(store->nextRelevant);
    for (TrafficMessage* message : around) {
      if (message == nullptr || !message->IsRouteRelevant()) continue;
      TrafficMessageDetail& detail = *message->detail;
      // Setting rerouteRequested makes this a one-time trigger per message; a later change to the
      // message can trigger again through changedSinceReroute, which is reset as it is consumed.
      if (detail.onRoute != 0 && detail.rerouteRequested == 0) {
        detail.rerouteRequested = 1;
        flag = true;
      }
      if (detail.changedSinceReroute != 0) {
        detail.changedSinceReroute = 0;
        flag = true;
      }
    }
  }
  // The pending flag is only read here. It stays set until the posted call runs RequestReroute, so
  // a check that returned early above does not lose it.
  if ((flag || reroutePending_.load() != 0) && uiCalls_ != nullptr) {
    uiCalls_->Post(this, kRerouteCall, 0, 0, nullptr);
  }
}

void TrafficOnRouteCheck::OnUiCall(std::uint32_t code, std::uintptr_t, std::uintptr_t, void*) {
  if (code == kRerouteCall) RequestReroute();
}

void TrafficOnRouteCheck::RequestReroute() {
  GuidanceInfo* guidance = guidance_.load();
  if (guidance != nullptr) {
    RouteRequestManager* manager = nullptr;
    std::int32_t id = 0;
    {
      ScopedLock hold(guidance->lock);
      manager = guidance->lastSuccessfulRequest;
      const TrafficMessageStore* store = guidance->trafficStore;
      if (store != nullptr && store->nextRelevant != nullptr) id = store->nextRelevant->id;
    }
    if (manager != nullptr) manager->OnEvent(kAvoidTrafficEvent, id);
  }
  reroutePending_.store(0);
}
