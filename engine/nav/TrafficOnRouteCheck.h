// Watches for traffic messages that leave the store while a reroute around them was asked for
// (the store tells it), and lets the guidance snapshot's listeners know on the user-interface
// thread that the route must be recalculated.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/Observer.h"
#include "engine/UiCallQueue.h"
#include "traffic/model/TrafficRemovalListener.h"

class GuidanceInfo;

class TrafficOnRouteCheck : public Observer, public TrafficRemovalListener, public UiCallTarget {
 public:
  static constexpr std::uint32_t kReroutePendingCall = 1;

  explicit TrafficOnRouteCheck(UiCallQueue* uiCalls) : uiCalls_(uiCalls) {}
  ~TrafficOnRouteCheck() override;

  // Becomes a listener of the snapshot and remembers it.
  void Attach(GuidanceInfo* guidance);
  // Forgets the snapshot and leaves its listeners.
  void Detach(GuidanceInfo* guidance);
  GuidanceInfo* GetGuidanceInfo() const { return guidance_; }

  // TrafficRemovalListener: called by the store under its lock; only a flag is set here.
  void SetReroutePending() override;
  // Returns and clears the flag.
  bool TakeReroutePending() { return reroutePending_.exchange(0) != 0; }

  void Update(GuidanceInfo*, GuidanceChangeSet*) override {}
  void OnUiCall(std::uint32_t, std::uintptr_t, std::uintptr_t, void*) override {}

 private:
  UiCallQueue* uiCalls_;
  GuidanceInfo* guidance_ = nullptr;
  std::atomic<std::uint8_t> reroutePending_{0};
};
