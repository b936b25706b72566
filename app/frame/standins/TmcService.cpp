/*
 * Relays received data to the listeners under one mutex, and brings sink and receiver together in
 * whichever order they are set, calling the receiver only after unlocking.
 */
#include "app/frame/standins/TmcService.h"

#include <algorithm>

#include "app/TmcInputAdapter.h"

void TmcService::SetReceiver(RdsTmcReceiver* receiver) {
  TmcInputEvents* sink = nullptr;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    receiver_ = receiver;
    sink = sink_;
  }
  // A null sink is passed on too, when none has been set yet.
  if (receiver != nullptr) receiver->SetEventSink(sink);
}

void TmcService::SetEventSink(TmcInputEvents* sink) {
  RdsTmcReceiver* receiver = nullptr;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    sink_ = sink;
    receiver = receiver_;
  }
  if (receiver != nullptr) receiver->SetEventSink(sink);
}

void TmcService::AddListener(TmcInputListener* listener) {
  if (listener == nullptr) return;
  std::lock_guard<std::mutex> guard(mutex_);
  listeners_.push_back(listener);
}

void TmcService::RemoveListener(TmcInputListener* listener) {
  std::lock_guard<std::mutex> guard(mutex_);
  auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  // Drops one entry only: a listener added twice still gets data once.
  if (it != listeners_.end()) listeners_.erase(it);
}

int TmcService::GetListenerCount() {
  std::lock_guard<std::mutex> guard(mutex_);
  return static_cast<int>(listeners_.size());
}

void TmcService::OnReceiverData(TmcRecordList* records) {
  std::lock_guard<std::mutex> guard(mutex_);
  // The lock is held throughout, so OnData must not call back into this service: the mutex is not
  // recursive.
  for (TmcInputListener* listener : listeners_) listener->OnData(records);
}
