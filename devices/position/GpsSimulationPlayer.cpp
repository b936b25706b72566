/*
 * Drives the replay from a worker thread, passing on what each read yields and then waiting out
 * the interval.
 */
#include "devices/position/GpsSimulationPlayer.h"

#include "foundation/Thread.h"

// The worker must end here, before the base class deletes the file it reads.
GpsSimulationPlayer::~GpsSimulationPlayer() { Stop(); }

void GpsSimulationPlayer::Start(PositionListener* listener) {
  if (thread_ != nullptr) return;
  listener_ = listener;
  thread_ = new Thread(this);
  thread_->Start();
}

int GpsSimulationPlayer::Stop() {
  if (thread_ == nullptr) return 0;
  thread_->Stop();
  delete thread_;
  thread_ = nullptr;
  listener_ = nullptr;
  return 0;
}

void GpsSimulationPlayer::Step(Thread* thread) {
  PositionRecord record;
  if (ReadNextFix(record) && listener_ != nullptr) listener_->OnPosition(record);
  const int interval = GetInterval();
  // A negative interval would turn into a huge unsigned wait.
  thread->WaitForWake(static_cast<ce::DWORD>(interval > 0 ? interval : 0));
}
