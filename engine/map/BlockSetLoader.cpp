/*
 * Fills the data pointers of a caller's entry array and counts each entry once, whether its block
 * was cached, read later or failed. Load counts what it gets at once; the cache's calls to
 * OnDataReady count the rest, and the call that completes the set tells the listener. Both change
 * the same state under lock_. Release a set before the next Load, which does not do so itself.
 */
#include "engine/map/BlockSetLoader.h"

#include <ostream>

#include "engine/ScopedLock.h"
#include "engine/map/MapDataResult.h"

std::ostream& operator<<(std::ostream& os, const BlockLoadEntry& e) {
  return os << "BlockLoadEntry{" << e.key << (e.data != nullptr ? " present}" : " absent}");
}

BlockSetLoader::~BlockSetLoader() {
  if (running_) ReleaseOrCancel();
  // A block call that began before the withdrawal ends before the loader goes.
  AwaitWithdrawnCalls();
}

void BlockSetLoader::AwaitWithdrawnCalls() {
  if (withdrawn_ && cache_ != nullptr) cache_->WaitForCalls(this);
  withdrawn_ = false;
}

int BlockSetLoader::Load(BlockLoadEntry* entries, std::uint32_t count, std::uintptr_t userValue,
                         NavJobCallback* listener, std::uint32_t order) {
  ScopedLock guard(lock_);
  running_ = true;
  entries_ = entries;
  count_ = entries != nullptr ? count : 0;
  userValue_ = userValue;
  listener_ = listener;
  present_ = 0;
  firstFailure_ = kMapDataReady;
  states_.assign(count_, EntryState());
  for (std::uint32_t i = 0; i < count_; ++i) {
    entries_[i].data = nullptr;
    if (cache_->TryGetLoaded(entries_[i].key, &entries_[i].data) == 1) {
      states_[i].present = 1;
      ++present_;
    }
  }
  for (std::uint32_t i = 0; i < count_; ++i) {
    if (states_[i].present) continue;
    const int result = cache_->GetBlock(entries_[i].key, &entries_[i].data, &states_[i].handle, i, this,
                                        BlockLoadTag{order, kPriority});
    if (result == kMapDataPending) continue;
    if (IsMapDataFailure(result)) {
      entries_[i].data = nullptr;
      if (firstFailure_ == kMapDataReady) firstFailure_ = result;
    }
    states_[i].present = 1;
    ++present_;
  }
  // Failed blocks count too, so a 0 may come with null data pointers. running_ stays true until
  // the release, as the blocks are still held.
  if (present_ == count_) {
    states_.clear();
    return 0;
  }
  return 1;
}

void BlockSetLoader::OnDataReady(std::uintptr_t handle, std::uintptr_t entryIndex, std::uintptr_t result) {
  NavJobCallback* listener = nullptr;
  std::uintptr_t userValue = 0;
  std::uintptr_t outcome = 0;
  {
    ScopedLock guard(lock_);
    // The handle check turns away a late call from an earlier set whose index also exists in this
    // one.
    if (!running_ || entryIndex >= states_.size() || states_[entryIndex].present ||
        states_[entryIndex].handle != handle) {
      // A block of a set that was released meanwhile: given back.
      if (cache_ != nullptr) cache_->CancelWait(handle, this);
      return;
    }
    states_[entryIndex].present = 1;
    if (result != kMapDataReady) {
      entries_[entryIndex].data = nullptr;
      if (firstFailure_ == kMapDataReady) firstFailure_ = static_cast<int>(result);
    }
    // With 3 entries of which 1 was cached, present_ goes from 1 to 2 to 3, and only the second
    // call gets past this line.
    if (++present_ != count_) return;
    states_.clear();
    listener = listener_;
    userValue = userValue_;
    outcome = static_cast<std::uintptr_t>(firstFailure_);
  }
  // Uses the copies made under the lock, because another thread may release the set from here on.
  if (listener != nullptr) listener->OnDataReady(1, userValue, outcome);
}

void BlockSetLoader::ReleasePresent() {
  for (std::uint32_t i = 0; i < count_; ++i) {
    // states_ is empty once the set is complete, so entries then count as arrived.
    const bool pending = i < states_.size() && !states_[i].present;
    if (pending) {
      // The call that has begun may need lock_, which is held here, so waiting for it now could
      // deadlock; it is noted for AwaitWithdrawnCalls.
      if (cache_->CancelWait(states_[i].handle, this)) withdrawn_ = true;
      entries_[i].data = nullptr;
    } else if (entries_[i].data != nullptr) {
      cache_->ReleaseByData(entries_[i].data);
      entries_[i].data = nullptr;
    }
  }
  states_.clear();
  present_ = 0;
  running_ = false;
  // The entries belong to the caller, who may destroy them once they are released: a later
  // release must not walk them again.
  entries_ = nullptr;
  count_ = 0;
}

void BlockSetLoader::ReleaseAll() {
  ScopedLock guard(lock_);
  ReleasePresent();
}

void BlockSetLoader::ReleaseOrCancel() {
  ScopedLock guard(lock_);
  ReleasePresent();
}
