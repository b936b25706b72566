#include "devices/tmc/TmcService.h"

#include <algorithm>

#include "app/frame/TmcReceiver.h"

void TmcService::SetReceiver(TmcReceiver* receiver) {
  receiver_ = receiver;
  if (receiver != nullptr) receiver->SetStateObserver(observer_);
}

void TmcService::SetStateObserver(TmcInputEvents* observer) {
  observer_ = observer;
  if (receiver_ != nullptr) receiver_->SetStateObserver(observer);
}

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
  LockGuard guard(&lock_);
  for (TmcInputListener* listener : listeners_) listener->OnData(records);
}

void TmcService::OnStationInfo(const TmcNotification& notification) {
  LockGuard guard(&lock_);
  for (TmcInputListener* listener : listeners_) listener->OnStationInfo(notification);
}
