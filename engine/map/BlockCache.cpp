#include "engine/map/BlockCache.h"

#include <algorithm>
#include <new>
#include <thread>

#include "engine/ScopedLock.h"
#include "engine/map/LzmaBlock.h"
#include "engine/map/MapDataResult.h"
#include "engine/map/MapFileReader.h"

struct BlockCache::Entry {
  bool live = false;                       // known to the cache (not in the free pool)
  bool loading = false;                    // the block's read is under way
  int references = 0;                      // holders plus waiters of a load
  std::vector<Waiter> waiters;             // in the order the waiters came
  std::unique_ptr<std::uint8_t[]> stored;  // compressed bytes while a compressed block loads
  BlockKey key;
  std::uint8_t* data = nullptr;            // the block's content, from the budget cache
  std::uint32_t size = 0;                  // bytes of data
  std::uint32_t budgetId = 0;              // the budget cache's id of data
  MapReadRequest* request = nullptr;       // the read while loading
  int status = kMapDataPending;            // see GetStatus
  int dueCalls = 0;                        // booked successful calls not begun (their references)
  int openCalls = 0;                       // booked calls not ended
  bool returnAfterCalls = false;           // failed: back to the pool once its calls have ended
  bool reportDue = false;                  // withdrawn after its read finished: back to the pool
                                           // once that read's report has come
};

namespace {

// Names the calling thread to the cache's call bookkeeping.
thread_local const char tThreadMark = 0;
const void* ThisThread() { return &tThreadMark; }

// The calls that one report of a finished read (or one cancel, during which the reader may finish
// further reads on this thread) books form a frame of this thread; each frame's calls are made
// by that report or cancel once it has left the lock, and by nobody else, so a waiter that calls
// the cache from its call is never interrupted by the calls of an earlier report.
thread_local std::uint64_t tLastFrame = 0;
// The frame of the cancel under way on this thread; 0 when none.
thread_local std::uint64_t tCancelFrame = 0;

constexpr int kNoCall = 0;
constexpr int kCallWithdrawn = 1;
constexpr int kCallRunningElsewhere = 2;

}  // namespace

void BlockCache::ReadListener::OnDataReady(std::uintptr_t request, std::uintptr_t block, std::uintptr_t result) {
  cache_->OnBlockLoaded(reinterpret_cast<MapReadRequest*>(request), block, static_cast<int>(result));
}

BlockCache::BlockCache(MapFileReader* reader, MemoryBudgetCache* budget, Lockable* mainLock, Lockable* releaseLock)
    : reader_(reader), budget_(budget), mainLock_(mainLock), releaseLock_(releaseLock) {}

BlockCache::~BlockCache() = default;

void BlockCache::Init() {
  ScopedLock guard(mainLock_);
  reader_->SetListener(&readListener_);
  keyMap_.rehash(kKeyMapBuckets);
  dataMap_.rehash(kKeyMapBuckets);
}

void BlockCache::QueueRelease(const BudgetHandle& evicted) {
  ScopedLock guard(releaseLock_);
  deferredReleases_.push_back(evicted);
  deferredCount_.store(deferredReleases_.size(), std::memory_order_release);
}

void BlockCache::ProcessDeferredReleases() {
  // An eviction queued by this thread (inside Allocate) is seen here; one queued by another
  // thread just now is taken by the next operation, as it would be had it come a moment later.
  if (deferredCount_.load(std::memory_order_acquire) == 0) return;
  std::vector<BudgetHandle> evicted;
  {
    ScopedLock guard(releaseLock_);
    evicted.swap(deferredReleases_);
    deferredCount_.store(0, std::memory_order_relaxed);
  }
  for (const BudgetHandle& h : evicted) {
    const auto it = budgetIdMap_.find(h.id);
    if (it == budgetIdMap_.end()) continue;  // a buffer no entry owns any more (failed or cancelled load)
    Entry* entry = it->second;
    ForgetEntry(entry);
    ReturnEntry(entry);
  }
}

BlockCache::Entry* BlockCache::NewEntry(const BlockKey& key) {
  if (freeEntries_.empty()) {
    for (int i = 0; i < 10; ++i) {
      entryPool_.push_back(std::make_unique<Entry>());
      freeEntries_.push_back(entryPool_.back().get());
    }
  }
  Entry* entry = freeEntries_.back();
  freeEntries_.pop_back();
  entry->live = true;
  entry->loading = false;
  entry->references = 1;
  entry->key = key;
  entry->data = nullptr;
  entry->size = 0;
  entry->budgetId = 0;
  entry->request = nullptr;
  entry->status = kMapDataPending;
  keyMap_[key] = entry;
  return entry;
}

// Removes the entry from every map; the entry object itself stays until ReturnEntry.
void BlockCache::ForgetEntry(Entry* entry) {
  const auto it = keyMap_.find(entry->key);
  if (it != keyMap_.end() && it->second == entry) keyMap_.erase(it);
  if (entry->data != nullptr) dataMap_.erase(entry->data);
  if (entry->budgetId != 0) budgetIdMap_.erase(entry->budgetId);
}

void BlockCache::ReturnEntry(Entry* entry) {
  entry->live = false;
  entry->loading = false;
  entry->references = 0;
  entry->waiters.clear();
  entry->stored.reset();
  entry->data = nullptr;
  entry->size = 0;
  entry->budgetId = 0;
  entry->request = nullptr;
  entry->dueCalls = 0;
  entry->openCalls = 0;
  entry->returnAfterCalls = false;
  entry->reportDue = false;
  freeEntries_.push_back(entry);
}

// Hands the entry's buffer to the budget cache as released.
void BlockCache::Park(Entry* entry) {
  if (entry->data != nullptr) budget_->MakeEvictable(BudgetHandle{entry->data, entry->budgetId});
}

// A load that failed: the entry leaves the maps (the next GetBlock reads again), its buffer is
// parked until the budget cache evicts it, and it keeps the failure code for GetStatus.
void BlockCache::FailEntry(Entry* entry, int result) {
  ForgetEntry(entry);
  Park(entry);
  entry->stored.reset();
  entry->loading = false;
  entry->status = result;
}

int BlockCache::GetBlock(const BlockKey& key, const std::uint8_t** data, BlockHandle* handle,
                         std::uintptr_t userValue, NavJobCallback* waiter, const BlockLoadTag& tag,
                         std::uint32_t* size) {
  ScopedLock guard(mainLock_);
  ProcessDeferredReleases();
  *data = nullptr;
  if (key.storedSize > kMaxBlockBytes) {
    if (handle != nullptr) *handle = 0;
    return kMapDataDamaged;
  }
  const auto it = keyMap_.find(key);
  if (it != keyMap_.end()) {
    Entry* entry = it->second;
    if (entry->loading) {
      entry->waiters.push_back({userValue, data, waiter});
      ++entry->references;
      if (handle != nullptr) *handle = reinterpret_cast<BlockHandle>(entry);
      if (!entry->key.IsCompressed()) *data = entry->data;
      return kMapDataPending;
    }
    if (entry->references > 0 || budget_->Reclaim(BudgetHandle{entry->data, entry->budgetId})) {
      ++entry->references;
      *data = entry->data;
      if (size != nullptr) *size = entry->size;
      return kMapDataReady;
    }
    ForgetEntry(entry);  // evicted meanwhile: read it again
    ReturnEntry(entry);
  }
  Entry* entry = NewEntry(key);
  if (handle != nullptr) *handle = reinterpret_cast<BlockHandle>(entry);
  const int result = key.IsCompressed() ? StartCompressedLoad(entry, data, userValue, waiter, tag)
                                        : StartLoad(entry, data, userValue, waiter, tag);
  if (IsMapDataFailure(result)) {
    FailEntry(entry, result);
    ReturnEntry(entry);
    *data = nullptr;
    if (handle != nullptr) *handle = 0;
  } else if (result == kMapDataReady && size != nullptr) {
    *size = entry->size;
  }
  return result;
}

int BlockCache::StartLoad(Entry* entry, const std::uint8_t** data, std::uintptr_t userValue,
                          NavJobCallback* waiter, const BlockLoadTag& tag) {
  const BudgetHandle buffer = budget_->Allocate(entry->key.storedSize, this);
  ProcessDeferredReleases();
  if (buffer.data == nullptr) return kMapDataNoMemory;
  entry->data = buffer.data;
  entry->size = entry->key.storedSize;
  entry->budgetId = buffer.id;
  dataMap_[buffer.data] = entry;
  budgetIdMap_[buffer.id] = entry;
  *data = buffer.data;
  MapReadRequest* request = nullptr;
  const int result =
      reader_->Read(entry->key, buffer.data, &request, reinterpret_cast<std::uintptr_t>(entry), tag.order);
  if (result == kMapDataPending) {
    entry->loading = true;
    entry->request = request;
    entry->waiters.push_back({userValue, data, waiter});
  } else if (result == kMapDataReady) {
    entry->status = kMapDataReady;
  }
  return result;
}

int BlockCache::StartCompressedLoad(Entry* entry, const std::uint8_t** data, std::uintptr_t userValue,
                                    NavJobCallback* waiter, const BlockLoadTag& tag) {
  entry->stored.reset(new (std::nothrow) std::uint8_t[std::max<std::uint32_t>(entry->key.storedSize, 1)]);
  if (!entry->stored) return kMapDataNoMemory;
  MapReadRequest* request = nullptr;
  int result = reader_->Read(entry->key, entry->stored.get(), &request, reinterpret_cast<std::uintptr_t>(entry),
                             tag.order);
  if (result == kMapDataPending) {
    entry->loading = true;
    entry->request = request;
    entry->waiters.push_back({userValue, data, waiter});
    return result;
  }
  if (result == kMapDataReady) {
    result = DecompressBlock(entry);
    if (result == kMapDataReady) *data = entry->data;
  }
  return result;
}

int BlockCache::DecompressBlock(Entry* entry) {
  std::uint32_t size = 0;
  if (!LzmaUncompressedSize(entry->stored.get(), entry->key.storedSize, size)) return kMapDataDamaged;
  const BudgetHandle buffer = budget_->Allocate(size, this);
  ProcessDeferredReleases();
  if (buffer.data == nullptr) return kMapDataNoMemory;
  entry->data = buffer.data;
  entry->size = size;
  entry->budgetId = buffer.id;
  dataMap_[buffer.data] = entry;
  budgetIdMap_[buffer.id] = entry;
  const bool decoded = DecodeLzmaBlock(entry->stored.get(), entry->key.storedSize, buffer.data, size);
  entry->stored.reset();
  if (!decoded) return kMapDataDamaged;
  entry->status = kMapDataReady;
  return kMapDataReady;
}

void BlockCache::OnBlockLoaded(MapReadRequest* request, BlockHandle handle, int result) {
  // Within a cancel of this thread the cancel makes the calls.
  const std::uint64_t frame = tCancelFrame != 0 ? tCancelFrame : ++tLastFrame;
  {
    ScopedLock guard(mainLock_);
    ProcessDeferredReleases();
    Entry* entry = reinterpret_cast<Entry*>(handle);
    if (entry != nullptr && entry->reportDue && entry->request == request) {
      // The report of a read withdrawn after it had finished: only now may the entry (and with
      // it the request) serve another load, or this report would finish that load.
      ReturnEntry(entry);
      return;
    }
    // A report for a load that was withdrawn meanwhile is ignored.
    if (entry == nullptr || !entry->live || !entry->loading || entry->request != request) return;
    entry->loading = false;
    entry->request = nullptr;
    if (result == kMapDataReady && entry->key.IsCompressed()) result = DecompressBlock(entry);
    std::vector<Waiter> waiters;
    waiters.swap(entry->waiters);
    if (IsMapDataFailure(result)) {
      FailEntry(entry, result);
      BookCalls(entry, waiters, result, frame);
      // The entry keeps its failure code for GetStatus until its waiters have been told.
      if (entry->openCalls > 0) {
        entry->returnAfterCalls = true;
      } else {
        ReturnEntry(entry);
        entry->status = result;
      }
    } else if (entry->references == 0) {
      Park(entry);
      return;
    } else {
      BookCalls(entry, waiters, kMapDataReady, frame);
    }
  }
  if (frame != tCancelFrame) MakeCalls(frame);
}

void BlockCache::BookCalls(Entry* entry, std::vector<Waiter>& waiters, int result, std::uint64_t frame) {
  for (const Waiter& w : waiters) {
    if (entry->key.IsCompressed() && w.dataOut != nullptr && result != kMapDataReady) *w.dataOut = nullptr;
    if (w.waiter == nullptr) continue;  // nobody to tell: its reference stays with the caller
    calls_.push_back(Call{ThisThread(), frame, nullptr, entry, w.userValue, w.dataOut, w.waiter, result});
    ++entry->openCalls;
    if (result == kMapDataReady) ++entry->dueCalls;
  }
}

void BlockCache::MakeCalls(std::uint64_t frame) {
  for (;;) {
    NavJobCallback* waiter = nullptr;
    BlockHandle handle = 0;
    std::uintptr_t userValue = 0;
    int result = 0;
    std::list<Call>::iterator call;
    {
      ScopedLock guard(mainLock_);
      call = std::find_if(calls_.begin(), calls_.end(), [frame](const Call& c) {
        return c.caller == ThisThread() && c.frame == frame && c.runningOn == nullptr;
      });
      if (call == calls_.end()) return;
      call->runningOn = ThisThread();
      Entry* entry = call->entry;
      if (call->result == kMapDataReady) {
        --entry->dueCalls;
        // A compressed block's data pointer is written only for a call that is made: a withdrawn
        // waiter's pointer may be gone.
        if (entry->key.IsCompressed() && call->dataOut != nullptr) *call->dataOut = entry->data;
      }
      waiter = call->waiter;
      handle = reinterpret_cast<BlockHandle>(entry);
      userValue = call->userValue;
      result = call->result;
    }
    waiter->OnDataReady(handle, userValue, static_cast<std::uintptr_t>(result));
    ScopedLock guard(mainLock_);
    EndCall(call);
  }
}

// Under the main lock: the call is over (made or withdrawn before it began).
void BlockCache::EndCall(std::list<Call>::iterator call) {
  Entry* entry = call->entry;
  const bool dropReference = call->result == kMapDataReady && (call->givenBack || call->runningOn == nullptr);
  if (call->result == kMapDataReady && call->runningOn == nullptr) --entry->dueCalls;
  calls_.erase(call);
  --entry->openCalls;
  if (dropReference) ReleaseEntry(entry);
  if (entry->returnAfterCalls && entry->openCalls == 0) {
    const int status = entry->status;
    ReturnEntry(entry);
    entry->status = status;
  }
}

// Under the main lock: withdraws the waiter's call of that block. A call on this thread that has
// begun is its waiter giving the block back; a call that has not begun is dropped.
int BlockCache::WithdrawCall(BlockHandle handle, NavJobCallback* waiter) {
  const auto mine = [&](const Call& c) {
    return reinterpret_cast<BlockHandle>(c.entry) == handle && c.waiter == waiter;
  };
  for (auto it = calls_.begin(); it != calls_.end(); ++it) {
    if (mine(*it) && it->runningOn == ThisThread() && !it->givenBack) {
      it->givenBack = true;
      return kCallWithdrawn;
    }
  }
  for (auto it = calls_.begin(); it != calls_.end(); ++it) {
    if (mine(*it) && it->runningOn == nullptr) {
      EndCall(it);
      return kCallWithdrawn;
    }
  }
  const bool elsewhere = std::any_of(calls_.begin(), calls_.end(), mine);
  return elsewhere ? kCallRunningElsewhere : kNoCall;
}

void BlockCache::WaitForCalls(const NavJobCallback* waiter) {
  for (;;) {
    {
      ScopedLock guard(mainLock_);
      const bool running = std::any_of(calls_.begin(), calls_.end(), [waiter](const Call& c) {
        return c.waiter == waiter && c.runningOn != nullptr && c.runningOn != ThisThread();
      });
      if (!running) return;
    }
    std::this_thread::yield();
  }
}

bool BlockCache::CancelWait(BlockHandle handle, NavJobCallback* waiter) {
  std::uint64_t frame = 0;
  {
    ScopedLock guard(mainLock_);
    ProcessDeferredReleases();
    const int call = WithdrawCall(handle, waiter);
    if (call != kNoCall) return call == kCallRunningElsewhere;
    Entry* entry = reinterpret_cast<Entry*>(handle);
    if (entry == nullptr || !entry->live || !entry->loading || entry->waiters.empty()) return false;
    const auto it = std::find_if(entry->waiters.begin(), entry->waiters.end(),
                                 [waiter](const Waiter& w) { return w.waiter == waiter; });
    if (it == entry->waiters.end()) return false;
    if (entry->waiters.size() > 1) {
      entry->waiters.erase(it);
      --entry->references;
      return false;
    }
    // The last waiter leaves: the read is withdrawn and the block forgotten. The entry is gone
    // before the reader is asked, since cancelling may finish other reads that report back here.
    // The reader is asked under the main lock: once it is left, the read's request may be reused
    // by another read.
    MapReadRequest* request = entry->request;
    ForgetEntry(entry);
    if (!entry->key.IsCompressed()) Park(entry);
    entry->live = false;
    entry->loading = false;
    entry->waiters.clear();
    const std::uint64_t outer = tCancelFrame;
    frame = ++tLastFrame;
    tCancelFrame = frame;
    // A read that is no longer queued has finished, and its report is on its way (on another
    // thread, or later in this one's): the entry waits for it before it is used again.
    if (reader_->Cancel(request) == 1) {
      ReturnEntry(entry);
    } else {
      entry->reportDue = true;
    }
    tCancelFrame = outer;
  }
  // Reads that the cancel finished meanwhile have their waiters told now, outside the lock.
  MakeCalls(frame);
  return false;
}

int BlockCache::TryGetLoaded(const BlockKey& key, const std::uint8_t** data) {
  ScopedLock guard(mainLock_);
  ProcessDeferredReleases();
  const auto it = keyMap_.find(key);
  if (it == keyMap_.end() || it->second->loading) return 0;
  Entry* entry = it->second;
  if (entry->references > 0 || budget_->Reclaim(BudgetHandle{entry->data, entry->budgetId})) {
    ++entry->references;
    *data = entry->data;
    return 1;
  }
  ForgetEntry(entry);
  ReturnEntry(entry);
  return 0;
}

void BlockCache::ReleaseEntry(Entry* entry) {
  ProcessDeferredReleases();
  if (entry->references <= 0) return;
  // While a block loads, and until its waiters' calls begin, every reference beyond the holders
  // belongs to a waiter, which must leave through CancelWait: a release that would take a
  // waiter's reference is ignored, so that every waiter is still called with its block.
  const int reserved = (entry->loading ? static_cast<int>(entry->waiters.size()) : 0) + entry->dueCalls;
  if (entry->references <= reserved) return;
  if (--entry->references == 0 && !entry->loading) Park(entry);
}

void BlockCache::Release(const BlockKey& key) {
  ScopedLock guard(mainLock_);
  ProcessDeferredReleases();
  const auto it = keyMap_.find(key);
  if (it != keyMap_.end()) ReleaseEntry(it->second);
}

void BlockCache::ReleaseByData(const std::uint8_t*& data) {
  ScopedLock guard(mainLock_);
  ProcessDeferredReleases();
  const auto it = dataMap_.find(data);
  if (it == dataMap_.end()) return;
  ReleaseEntry(it->second);
  data = nullptr;
}

void BlockCache::ReleaseByData(std::vector<const std::uint8_t*>& data) {
  if (data.empty()) return;
  ScopedLock guard(mainLock_);
  ProcessDeferredReleases();
  for (const std::uint8_t* d : data) {
    const auto it = dataMap_.find(d);
    if (it != dataMap_.end()) ReleaseEntry(it->second);
  }
  data.clear();
}

int BlockCache::GetStatus(BlockHandle handle) const {
  ScopedLock guard(mainLock_);
  const Entry* entry = reinterpret_cast<const Entry*>(handle);
  return entry != nullptr ? entry->status : kMapDataReadFailed;
}

std::uint32_t BlockCache::GetDataSize(const std::uint8_t* data) const {
  ScopedLock guard(mainLock_);
  const auto it = dataMap_.find(data);
  return it != dataMap_.end() ? it->second->size : 0;
}

std::size_t BlockCache::GetEntryCount() const {
  ScopedLock guard(mainLock_);
  return keyMap_.size();
}

int BlockCache::GetReferenceCount(const BlockKey& key) const {
  ScopedLock guard(mainLock_);
  const auto it = keyMap_.find(key);
  return it != keyMap_.end() ? it->second->references : 0;
}
