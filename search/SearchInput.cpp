#include "search/SearchInput.h"

#include <algorithm>

#include "engine/LockFactory.h"
#include "engine/ScopedLock.h"
#include "routing/resolver/RoutePointResolver.h"

SearchInput::SearchInput(RoutePointResolver* resolver, LockFactory* locks)
    : resolver_(resolver), locks_(locks), baseLock_(locks != nullptr ? locks->CreateLock() : nullptr), wake_(resolver) {}

SearchInput::~SearchInput() = default;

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

void SearchInput::ClearBusy() {
  ScopedLock guard(baseLock_.get());
  busy_ = false;
}

bool SearchInput::IsBusy() const {
  ScopedLock guard(baseLock_.get());
  return busy_;
}

bool SearchInput::IsResultReady() const {
  ScopedLock guard(baseLock_.get());
  return ready_;
}

void SearchInput::BeginJob() {
  {
    ScopedLock guard(baseLock_.get());
    ready_ = false;
    busy_ = true;
    notice_ = kNoNotice;
  }
  done_ = false;
  if (resolver_ != nullptr) resolver_->QueueJob(this);
}

void SearchInput::QueueNotice(int notice) {
  ScopedLock guard(baseLock_.get());
  notice_ = notice;
}

void SearchInput::AfterStep() {
  ScopedLock guard(baseLock_.get());
  const int notice = notice_;
  notice_ = kNoNotice;
  if (notice == kNoNotice) return;
  ready_ = true;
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
