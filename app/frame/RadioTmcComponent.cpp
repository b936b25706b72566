#include "app/frame/RadioTmcComponent.h"

#include <new>

#include "app/TmcInputAdapter.h"
#include "app/frame/AppCore.h"
#include "app/frame/standins/RdsTmcReceiver.h"

RadioTmcComponent::RadioTmcComponent() = default;

RadioTmcComponent::~RadioTmcComponent() {
  service_.SetReceiver(nullptr);
  delete receiver_;
}

bool RadioTmcComponent::Create(AppCore&) {
  if (receiver_ == nullptr) receiver_ = new (std::nothrow) RdsTmcReceiver;
  if (receiver_ != nullptr) {
    opened_ = receiver_->Open(service_.AsReceiverListener()) ? 1 : 0;
    service_.SetReceiver(receiver_);
  }
  return true;
}

bool RadioTmcComponent::Start(AppCore& core) {
  NavigationComponent* navigation = core.GetNavigation();
  if (navigation != nullptr && adapter_ == nullptr) {
    adapter_ = navigation->GetTmcInputAdapter();
    service_.AddListener(adapter_);
    service_.SetEventSink(navigation->GetTmcInputEvents());
  }
  return true;
}

void RadioTmcComponent::Destroy(AppCore&) {
  if (receiver_ != nullptr) receiver_->Close();
  if (adapter_ != nullptr) service_.RemoveListener(adapter_);
  adapter_ = nullptr;
  // The sink belongs to the navigation component, which may go first.
  service_.SetEventSink(nullptr);
}

bool RadioTmcComponent::IsReceiverOpen() { return receiver_ != nullptr ? receiver_->IsOpen() : opened_ != 0; }

std::uint32_t RadioTmcComponent::GetReceiverState() {
  if (receiver_ == nullptr) return opened_;
  return receiver_->IsOpen() ? receiver_->GetState() : 0;
}
