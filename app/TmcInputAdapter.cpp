#include "app/TmcInputAdapter.h"

void TmcInputAdapter::SetTarget(TmcInput* target) {
  LockGuard guard(&lock_);
  target_ = target;
}

TmcInput* TmcInputAdapter::GetTarget() {
  LockGuard guard(&lock_);
  return target_;
}

void TmcInputAdapter::OnData(TmcRecordList* records) {
  LockGuard guard(&lock_);
  if (target_ != nullptr) target_->OnData(records);
}

void TmcInputAdapter::OnEvent(std::uint32_t value) {
  LockGuard guard(&lock_);
  if (target_ != nullptr) target_->OnEvent(value);
}

void TmcInputAdapter::OnEventWithParam(std::uint32_t value, std::uint32_t param) {
  LockGuard guard(&lock_);
  if (target_ != nullptr) target_->OnEventWithParam(value, param);
}
