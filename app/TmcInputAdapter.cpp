/*
 * Each forward runs entirely under the lock that also guards the target, so the target cannot be
 * exchanged from another thread halfway through a call.
 */
#include "app/TmcInputAdapter.h"

#include "traffic/tmc/TmcMessageRecord.h"

void TmcInputAdapter::SetTarget(TmcInput* target) {
  LockGuard guard(&lock_);
  target_ = target;
}

// The lock covers only the read; the caller has to know that the target stays alive while it uses
// the pointer.
TmcInput* TmcInputAdapter::GetTarget() {
  LockGuard guard(&lock_);
  return target_;
}

// With a target, the records become its responsibility. Otherwise the records are deleted but not
// the list, whose pointers must not be followed afterwards.
void TmcInputAdapter::OnData(TmcRecordList* records) {
  LockGuard guard(&lock_);
  if (target_ != nullptr) {
    target_->OnData(records);
  } else if (records != nullptr) {
    // The receiver has handed the records over: without an engine they go here.
    for (TmcMessageRecord* record : *records) delete record;
  }
}

void TmcInputAdapter::OnEvent(std::uint32_t value) {
  LockGuard guard(&lock_);
  if (target_ != nullptr) target_->OnEvent(value);
}

void TmcInputAdapter::OnEventWithParam(std::uint32_t value, std::uint32_t param) {
  LockGuard guard(&lock_);
  if (target_ != nullptr) target_->OnEventWithParam(value, param);
}
