#include "traffic/sources/TmcLocationResolver.h"

#include "engine/LockFactory.h"

TmcLocationResolver::~TmcLocationResolver() { Stop(); }

bool TmcLocationResolver::Start() {
  if (started_) return true;
  if (lockFactory_ == nullptr || worker_ == nullptr) return false;
  requestLock_.reset(lockFactory_->CreateLock());
  matchLock_.reset(lockFactory_->CreateLock());
  if (!requestLock_ || !matchLock_) return false;
  boundFiles_ = mapFiles_;
  boundCache_ = cache_;
  started_ = worker_->Start();
  return started_;
}

void TmcLocationResolver::Stop() {
  if (worker_ != nullptr) {
    if (started_) worker_->Stop();
    worker_.reset();
  }
  started_ = false;
  boundFiles_ = nullptr;
  boundCache_ = nullptr;
  matchLock_.reset();
  requestLock_.reset();
}
