#include "search/SearchInput.h"

#include <algorithm>

#include "engine/LockFactory.h"
#include "engine/ScopedLock.h"
#include "routing/resolver/RoutePointResolver.h"

SearchInput::SearchInput(RoutePointResolver* resolver, LockFactory* locks)
    : resolver_(resolver), locks_(locks), baseLock_(locks != nullptr ? locks->CreateLock() : nullptr), wake_(resolver) {}

SearchInput::~SearchInput() { WithdrawFromResolver(); }

void SearchInput::WithdrawFromResolver() {
  if (resolver_ != nullptr) resolver_->WithdrawJob(this);
}

void SearchInput::Wake::OnDataReady(std::uintptr_t, std::uintptr_t, std::uintptr_t) {
  woken = true;
  if (resolver_ != nullptr) resolver_->Wake();
}

void SearchInput::AddListener(SearchInputListener* listener) {
  ScopedLock guard(baseLock_.get());
  listeners_.push_back(listener);
}

void SearchInput::RemoveListener(SearchInputListener* listener) {
  ScopedLock guard(baseLock_.get());
  const auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it != listeners_.end()) listeners_.erase(it);
}

void SearchInput::ClearBusy() { busy_ = false; }

bool SearchInput::IsBusy() const { return busy_; }

bool SearchInput::IsResultReady() const { return ready_; }

void SearchInput::BeginJob() {
  ready_ = false;
  busy_ = true;
  notice_ = kNoNotice;
  done_ = false;
  if (resolver_ != nullptr) resolver_->QueueJob(this);
}

void SearchInput::QueueNotice(int notice) { notice_ = notice; }

void SearchInput::AfterStep() {
  const int notice = notice_.exchange(kNoNotice);
  if (notice == kNoNotice) return;
  ready_ = true;
  ScopedLock guard(baseLock_.get());
  // Over a copy: a listener's call must not disturb the walk.
  const std::vector<SearchInputListener*> listeners = listeners_;
  for (SearchInputListener* listener : listeners) {
    if (notice == kResultNotice) {
      listener->OnResultReady();
    } else {
      listener->OnItemsReady();
    }
  }
}
