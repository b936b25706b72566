/*
 * Carries traffic between the TMC receiver and the rest of the program. Commands go down to the
 * receiver and do nothing while none is set; batches and station reports come up through OnData
 * and OnStationInfo, which both broadcast through Tell. The listener list is read and changed
 * under the lock, while the receiver and observer pointers are used without it.
 */
#include "devices/tmc/TmcService.h"

#include <algorithm>

#include "app/frame/TmcReceiver.h"

// Receiver and observer may be set in either order: whichever comes second joins the two.
void TmcService::SetReceiver(TmcReceiver* receiver) {
  receiver_ = receiver;
  if (receiver != nullptr) receiver->SetStateObserver(observer_);
}

void TmcService::SetStateObserver(TmcInputEvents* observer) {
  observer_ = observer;
  if (receiver_ != nullptr) receiver_->SetStateObserver(observer);
}

// A listener registered twice is kept once, so it hears each broadcast once.
void TmcService::AddListener(TmcInputListener* listener) {
  if (listener == nullptr) return;
  LockGuard guard(&lock_);
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void TmcService::RemoveListener(TmcInputListener* listener) {
  LockGuard guard(&lock_);
  auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it != listeners_.end()) listeners_.erase(it);
}

int TmcService::GetListenerCount() {
  LockGuard guard(&lock_);
  return static_cast<int>(listeners_.size());
}

void TmcService::Command(std::int32_t code) {
  if (receiver_ == nullptr) return;
  switch (code) {
    case kReopen:
      // Closed before it is opened again, with this service as its listener.
      receiver_->Close();
      receiver_->Open(this);
      break;
    case kReInit:
      receiver_->ReInitIfFound();
      break;
    case kTuneUp:
      receiver_->TuneUp();
      break;
    case kTuneDown:
      receiver_->TuneDown();
      break;
    default:
      break;
  }
}

void TmcService::SetReceiverMark(std::uint8_t mark) {
  if (receiver_ != nullptr) receiver_->SetMark(mark);
}

void TmcService::SetKindValidity(std::uint32_t kind, std::uint32_t value) {
  if (observer_ != nullptr) observer_->OnEventWithParam(kind, value);
}

void TmcService::OnData(TmcRecordList* records) {
  Tell([records](TmcInputListener* listener) { listener->OnData(records); });
}

void TmcService::OnStationInfo(const TmcNotification& notification) {
  Tell([&notification](TmcInputListener* listener) { listener->OnStationInfo(notification); });
}

void TmcService::Tell(const std::function<void(TmcInputListener*)>& call) {
  LockGuard guard(&lock_);
  // A listener may add or remove listeners while it is told (the lock is recursive): the broadcast
  // goes through a copy of the list, to those still registered.
  const std::vector<TmcInputListener*> listeners = listeners_;
  // The live list is searched again before each call: if the first listener removes the second,
  // the copy still holds the second's pointer, which may already be deleted.
  for (TmcInputListener* listener : listeners) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) call(listener);
  }
}
