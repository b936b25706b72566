#include "engine/nav/TrafficOnRouteCheck.h"

#include "guidance/GuidanceInfo.h"

TrafficOnRouteCheck::~TrafficOnRouteCheck() {
  if (uiCalls_ != nullptr) uiCalls_->CancelCalls(this);
}

void TrafficOnRouteCheck::Attach(GuidanceInfo* guidance) {
  if (guidance == nullptr) return;
  guidance_ = guidance;
  guidance->AddListener(this);
}

void TrafficOnRouteCheck::Detach(GuidanceInfo* guidance) {
  if (guidance == nullptr) return;
  guidance->RemoveListener(this);
  if (guidance_ == guidance) guidance_ = nullptr;
}

void TrafficOnRouteCheck::SetReroutePending() {
  reroutePending_.store(1);
  // The store calls with its lock held: the screens hear of it later, on their own thread.
  if (uiCalls_ != nullptr) uiCalls_->Post(this, kReroutePendingCall, 0, 0, nullptr);
}
