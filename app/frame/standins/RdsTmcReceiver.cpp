/*
 * Holds the receiver library loaded between Open and Close, and passes records to the listener and
 * events to the sink only during that time.
 */
#include "app/frame/standins/RdsTmcReceiver.h"

#include "app/TmcInputAdapter.h"
#include "platform/Device.h"

bool RdsTmcReceiver::Open(TmcReceiverListener* listener) {
  std::lock_guard<std::mutex> guard(mutex_);
  // A repeated Open reuses the loaded library and just replaces the listener, so the single
  // FreeLibrary in Close balances it.
  if (library_ == nullptr) library_ = ce::LoadLibrary(u"gpstmc.dll");
  if (library_ == nullptr) return false;
  listener_ = listener;
  return true;
}

void RdsTmcReceiver::Close() {
  std::lock_guard<std::mutex> guard(mutex_);
  if (library_ != nullptr) ce::FreeLibrary(library_);
  // The null handle marks the receiver closed, which stops Deliver and Raise. The event sink stays
  // set for a later Open.
  library_ = nullptr;
  listener_ = nullptr;
}

bool RdsTmcReceiver::IsOpen() {
  std::lock_guard<std::mutex> guard(mutex_);
  return library_ != nullptr;
}

void RdsTmcReceiver::SetEventSink(TmcInputEvents* sink) {
  std::lock_guard<std::mutex> guard(mutex_);
  sink_ = sink;
}

// Both are handed on under the receiver's lock, so a Close or a new sink waits for them.
void RdsTmcReceiver::Deliver(TmcRecordList* records) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (library_ != nullptr && listener_ != nullptr) listener_->OnReceiverData(records);
}

void RdsTmcReceiver::Raise(std::uint32_t event, std::uint32_t param) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (library_ == nullptr || sink_ == nullptr) return;
  // A zero parameter counts as none, so the sink gets the plain event.
  if (param != 0) {
    sink_->OnEventWithParam(event, param);
  } else {
    sink_->OnEvent(event);
  }
}
