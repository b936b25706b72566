/*
 * Keeps the slot values and one record per observer, holding its masks and the top value it was
 * last told. SetSlot drives the notifications: it stores the value, then compares each observer's
 * recomputed top with the recorded one. Callbacks run with the lock held and may call back into
 * the table, so the lock must allow the same thread to enter again.
 */
#include "skin/PriorityStateTable.h"

#include <algorithm>

std::atomic<PriorityStateTable*> PriorityStateTable::instance_{nullptr};

// slots_ is sized from the clamped slotCount_, which must therefore stay declared before it; a
// count of -1 gives a table without slots.
PriorityStateTable::PriorityStateTable(int slotCount)
    : slotCount_(std::clamp(slotCount, 0, 0xFFFF)), slots_(static_cast<std::size_t>(slotCount_), 0) {}

PriorityStateTable::~PriorityStateTable() {
  // A table that goes while published leaves no dangling program-wide pointer behind.
  PriorityStateTable* self = this;
  // The exchange succeeds only if this table is still the published one, so another table set in
  // the meantime stays.
  instance_.compare_exchange_strong(self, nullptr);
}

std::uint16_t PriorityStateTable::TopValueOf(const ObserverRecord& record) const {
  for (int slot = 0; slot < slotCount_; ++slot) {
    const std::size_t index = static_cast<std::size_t>(slot);
    // With slots 0, 7, 3 the result is 7, or 3 for an observer that masks slot 1.
    if (record.masks[index] == 0 && slots_[index] != 0) return slots_[index];
  }
  return 0;
}

void PriorityStateTable::AddObserver(PriorityStateObserver* observer) {
  if (observer == nullptr) return;
  LockGuard hold(&lock_);
  auto record = std::make_unique<ObserverRecord>();
  record->masks.assign(static_cast<std::size_t>(slotCount_), 0);
  // Starting from the present top keeps the next SetSlot from reporting a value that was already
  // active at registration.
  record->lastTop = TopValueOf(*record);
  observers_[observer] = std::move(record);
}

void PriorityStateTable::RemoveObserver(PriorityStateObserver* observer) {
  LockGuard hold(&lock_);
  observers_.erase(observer);
}

void PriorityStateTable::SetSlot(int slot, std::uint16_t value) {
  LockGuard hold(&lock_);
  if (slot < 0 || slot >= slotCount_) return;
  std::uint16_t& current = slots_[static_cast<std::size_t>(slot)];
  if (current == value) return;
  current = value;
  // An observer may add or remove observers (itself included) from its notification: walk a
  // snapshot and skip whoever is no longer registered when their turn comes.
  std::vector<PriorityStateObserver*> snapshot;
  snapshot.reserve(observers_.size());
  for (const auto& entry : observers_) snapshot.push_back(entry.first);
  for (PriorityStateObserver* observer : snapshot) {
    auto found = observers_.find(observer);
    if (found == observers_.end()) continue;
    if (found->second->masks[static_cast<std::size_t>(slot)] == 0) {
      observer->OnSlotChanged(slot);
      // The callback may have removed or re-added this observer, which invalidates the iterator
      // and the record, so both are looked up anew.
      found = observers_.find(observer);
      if (found == observers_.end()) continue;
    }
    ObserverRecord& record = *found->second;
    const std::uint16_t top = TopValueOf(record);
    if (top != record.lastTop) {
      // Recorded before the call, so that a SetSlot made inside OnTopChanged compares against the
      // new top and does not report it twice.
      record.lastTop = top;
      observer->OnTopChanged();
    }
  }
}

std::uint16_t PriorityStateTable::GetSlot(int slot) {
  LockGuard hold(&lock_);
  return slot >= 0 && slot < slotCount_ ? slots_[static_cast<std::size_t>(slot)] : 0;
}

void PriorityStateTable::SetMask(PriorityStateObserver* observer, int slot, bool masked) {
  LockGuard hold(&lock_);
  const auto found = observers_.find(observer);
  if (found == observers_.end() || slot < 0 || slot >= slotCount_) return;
  // lastTop is left alone; a top altered by the mask is reported at the next SetSlot that changes
  // a value.
  found->second->masks[static_cast<std::size_t>(slot)] = masked ? 1 : 0;
}

std::uint16_t PriorityStateTable::GetTopValue(PriorityStateObserver* observer) {
  LockGuard hold(&lock_);
  const auto found = observers_.find(observer);
  return found == observers_.end() ? 0 : TopValueOf(*found->second);
}

PriorityStateTable* PriorityStateTable::GetInstance() { return instance_.load(); }

void PriorityStateTable::SetInstance(PriorityStateTable* table) { instance_.store(table); }
