// Automatic traffic avoidance: on every 20th guidance update, when the next route-relevant message
// lies ahead within the look-ahead window, it flags the route-relevant on-route messages around the
// vehicle and posts to the user-interface thread a reroute request to the route request manager
// (event 3 with the id of the next relevant message). The store tells it when a message for which a
// reroute was asked leaves the store: the next working check then posts even without new flags.
//
// It works only while the driven route's request manager (the snapshot's lastSuccessfulRequest) has
// the traffic option set (useTrafficInfo), automatic jam avoidance (trafficJamAvoidanceMode 0), and a
// motor vehicle unless the traffic option also holds on foot and by bicycle.
//
// Locks: the snapshot's lock (the store's) around the check; the request manager is called from the
// posted call after that lock was released.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/Observer.h"
#include "engine/UiCallQueue.h"
#include "traffic/model/TrafficRemovalListener.h"

class GuidanceInfo;

class TrafficOnRouteCheck : public Observer, public TrafficRemovalListener, public UiCallTarget {
 public:
  static constexpr std::uint32_t kRerouteCall = 1;
  // A check works on the 1st, 21st, 41st ... guidance update.
  static constexpr std::uint32_t kUpdatesPerCheck = 20;
  // The request manager's event that avoids a traffic message.
  static constexpr std::int32_t kAvoidTrafficEvent = 3;

  explicit TrafficOnRouteCheck(UiCallQueue* uiCalls) : uiCalls_(uiCalls) {}
  // Withdraws its queued calls.
  ~TrafficOnRouteCheck() override;

  // Becomes a listener of the snapshot and remembers it.
  void Attach(GuidanceInfo* guidance);
  // Forgets the snapshot, then leaves its listeners.
  void Detach(GuidanceInfo* guidance);
  GuidanceInfo* GetGuidanceInfo() const { return guidance_.load(); }

  // TrafficRemovalListener: called by the store under its lock.
  void SetReroutePending() override { reroutePending_.store(1); }
  bool IsReroutePending() const { return reroutePending_.load() != 0; }

  // Observer: the check (see above).
  void Update(GuidanceInfo* guidance, GuidanceChangeSet* changes) override;
  // UiCallTarget: the reroute request.
  void OnUiCall(std::uint32_t code, std::uintptr_t, std::uintptr_t, void*) override;
  // The reroute request: the driven route's request manager gets (3, id of the store's next
  // relevant message or 0), read under the snapshot's lock and called after it; the pending
  // removal is forgotten.
  void RequestReroute();

  std::uint32_t GetUpdateCount() const { return updateCount_.load(); }

 private:
  UiCallQueue* uiCalls_;
  std::atomic<GuidanceInfo*> guidance_{nullptr};
  std::atomic<std::uint8_t> reroutePending_{0};
  std::atomic<std::uint32_t> updateCount_{0};
};
