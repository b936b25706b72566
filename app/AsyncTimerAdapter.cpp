/*
 * Plays a connection from timer ticks: Open stores the listener and adds the tick, the first tick
 * reports connection and response, and later ticks complete a pending read. Close and the
 * destructor take the tick out of the manager again.
 */
#include "app/AsyncTimerAdapter.h"

#include "app/HttpHeadView.h"
#include "foundation/TimerManager.h"

AsyncTimerAdapter::AsyncTimerAdapter(TimerManager* timers) : timers_(timers) {}

AsyncTimerAdapter::~AsyncTimerAdapter() { Timers()->Remove(&tick_); }

TimerManager* AsyncTimerAdapter::Timers() { return timers_ != nullptr ? timers_ : TimerManager::Instance(); }

void AsyncTimerAdapter::Open(const char*, std::uint16_t, ConnectionListener* listener) {
  listener_ = listener;
  bodyListener_ = nullptr;
  fired_ = false;
  Timers()->Add(&tick_);
}

void AsyncTimerAdapter::Close() {
  Timers()->Remove(&tick_);
  // Forgotten before the call, so that IsOpen is already false inside OnClosed.
  ConnectionListener* listener = listener_;
  listener_ = nullptr;
  bodyListener_ = nullptr;
  if (listener != nullptr) listener->OnClosed();
}

bool AsyncTimerAdapter::ReadBody(void*, std::uint32_t, std::uint32_t& count, BodyReadListener* listener) {
  bodyListener_ = listener;
  count = 0;
  return true;
}

void AsyncTimerAdapter::OnTick() {
  if (!fired_) {
    fired_ = true;
    if (listener_ != nullptr) {
      listener_->OnConnected(this);
      HttpHeadView view(emptyHead_);
      // The listener may have closed in OnConnected.
      if (listener_ != nullptr) listener_->OnResponse(&view, this);
    }
    return;
  }
  // One completion per read: the listener reads again to wait for the next tick.
  BodyReadListener* listener = bodyListener_;
  // Cleared before the call, because a ReadBody from inside OnBodyData stores the listener for the
  // following tick.
  bodyListener_ = nullptr;
  if (listener != nullptr) listener->OnBodyData(this, true);
}
