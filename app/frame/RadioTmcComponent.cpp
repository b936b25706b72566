/*
 * Ties the receiver's lifetime to the service that borrows it, since the component deletes both.
 * The null checks in Create and Start keep a repeated call from making a second receiver or adding
 * the adapter twice, though a repeated Create opens the receiver again. Destroy nulls both
 * pointers, so the component can be created and started anew.
 */
#include "app/frame/RadioTmcComponent.h"

#include <utility>

#include "app/TmcInputAdapter.h"
#include "app/frame/AppCore.h"
#include "app/frame/TmcReceiver.h"

RadioTmcComponent::RadioTmcComponent(std::unique_ptr<ITmcService> service, ReceiverMaker makeReceiver)
    : service_(std::move(service)), makeReceiver_(std::move(makeReceiver)) {}

RadioTmcComponent::~RadioTmcComponent() {
  // The service member outlives this body, so it must let go of the receiver before the delete.
  if (service_ != nullptr) service_->SetReceiver(nullptr);
  delete receiver_;
}

bool RadioTmcComponent::Create(AppCore& core) {
  if (receiver_ == nullptr && makeReceiver_) receiver_ = makeReceiver_(core);
  if (receiver_ != nullptr && service_ != nullptr) {
    receiver_->Open(service_->AsReceiverListener());
    service_->SetReceiver(receiver_);
  }
  return true;
}

bool RadioTmcComponent::Start(AppCore& core) {
  NavigationComponent* navigation = core.GetNavigation();
  if (navigation != nullptr && adapter_ == nullptr && service_ != nullptr) {
    adapter_ = navigation->GetTmcInputAdapter();
    service_->AddListener(adapter_);
    service_->SetStateObserver(navigation->GetTmcInputEvents());
  }
  return true;
}

void RadioTmcComponent::Destroy(AppCore&) {
  if (receiver_ != nullptr) receiver_->Close();
  if (service_ != nullptr) {
    if (adapter_ != nullptr) service_->RemoveListener(adapter_);
    // The observer belongs to the navigation component, which may go first.
    service_->SetStateObserver(nullptr);
    service_->SetReceiver(nullptr);
  }
  adapter_ = nullptr;
  delete receiver_;
  receiver_ = nullptr;
}

bool RadioTmcComponent::IsReceiverOpen() { return receiver_ != nullptr && receiver_->IsOpen(); }

std::uint32_t RadioTmcComponent::GetReceiverState() {
  // The && binds tighter than ?:, so a missing receiver also gives 0.
  return receiver_ != nullptr && receiver_->IsStationFound() ? 1 : 0;
}
