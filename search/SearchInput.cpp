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

bool SearchInput::IsResultReady() const {
  const std::uint32_t operation = operation_;
  return operation != 0 && delivered_ == operation;
}

bool SearchInput::IsResultOf(std::uint32_t operation) const {
  return operation != 0 && operation_ == operation && delivered_ == operation;
}

std::uint32_t SearchInput::NextOperation() {
  // Shared by every input of the process: a notice of an input that was replaced meanwhile can
  // never pass for one of its successor.
  static std::atomic<std::uint32_t> last{0};
  std::uint32_t operation = ++last;
  if (operation == 0) operation = ++last;
  operation_ = operation;
  return operation;
}

void SearchInput::BeginJob() {
  // A notice still queued for an earlier operation stays: it carries that operation's serial, which
  // makes it stale for its listeners. Clearing it here could drop the notice of the new operation
  // itself, which the worker may already have finished and queued.
  busy_ = true;
  done_ = false;
  if (resolver_ != nullptr) resolver_->QueueJob(this);
}

void SearchInput::QueueNotice(int notice, std::uint32_t operation) {
  notice_ = (static_cast<std::uint64_t>(operation) << 8) | static_cast<std::uint64_t>(notice);
}

void SearchInput::AfterStep() {
  const std::uint64_t queued = notice_.exchange(kNoNotice);
  const int notice = static_cast<int>(queued & 0xFF);
  if (notice == kNoNotice) return;
  const auto operation = static_cast<std::uint32_t>(queued >> 8);
  delivered_ = operation;
  ScopedLock guard(baseLock_.get());
  noticed_ = operation;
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
